// basic.h - the interpreter's internal contract: the prepared statement
// (Quill_stmt), the state of one Quill_BASIC call (Quill_run), and the
// preparation, resolution and execution steps that the files of this
// directory provide to each other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basic_words.h"
#include "char_classes.h"
#include "compiled/binding.h"
#include "compiled/expression.h"
#include "name_table.h"
#include "quill.h"
#include "result_codes.h"

namespace quill::basic {

// Statement kinds; the numbers are part of the record's meaning.
enum StmtKind : uint8_t {
    STMT_EMPTY = 0,
    STMT_LABEL = 1,
    STMT_DATA = 2,
    STMT_ASSIGN = 3,
    STMT_DIM = 4,
    STMT_END = 5,
    STMT_IF = 6,
    STMT_ELSE = 7,
    STMT_ENDIF = 8,
    STMT_FOR = 9,
    STMT_LOOP_HEAD = 10,
    STMT_NEXT = 11,
    STMT_CONTINUE = 12,
    STMT_BREAK = 13,
    STMT_GOTO = 14,
    STMT_GOSUB = 15,
    STMT_ON_GOTO = 16,
    STMT_ON_GOSUB = 17,
    STMT_RETURN = 18,
    STMT_READ = 19,
    STMT_RESTORE = 20,
    STMT_USER = 21,
    STMT_SKIP = 22,
    STMT_KIND_COUNT = 23,
};

inline constexpr intptr_t UNSET = -1;

// What the kinds with more to keep than a text hold, each in a block of its
// own taken from the run's memory.

// Loop head: the step text and the loop's state while it runs.
struct LoopState {
    char* step_text;  // null without "step"
    CompiledExpression* limit_compiled;
    CompiledExpression* step_compiled;
    double limit;
    double step;
    uintptr_t attr;      // the variable's attribute bits when the for ran
    intptr_t element;    // i + dim1 * j of an array element, -1 for a scalar
    HintedName variable;  // an empty name until the for has run
};

// User statement: the table entry's handler, copied at preparation.
struct UserCall {
    Quill_statement_handler handler;
    void* handler_data;
    uintptr_t length;  // of the argument text
};

// On goto / on gosub: the label list (white space removed) and, once
// resolved, the index of each label's first statement.
struct OnList {
    char* labels;
    CompiledExpression* compiled;  // of the index expression
    intptr_t* targets;
    intptr_t count;
};

// One prepared statement, 40 bytes: what only some kinds need lives in the
// block that detail points to. A record's index is its position in the
// prepared array; jump targets are such indices.
struct Quill_stmt {
    uint8_t kind;
    uint8_t chained;  // if: the statement after its "then" is itself an if
    intptr_t line;
    // Condition, assignment, label name, limit, arguments, read list, dim
    // declarations: a text in the run's memory, or null.
    char* text;
    // if: false target; else, break: past the endif / next; loop head: exit
    // target; next, continue: the loop head; goto, gosub: the statement
    // after the label; restore: data pointer to set; label: the first data
    // item at or after it. While the program is prepared, a loop head's
    // target starts the chain of its breaks and each break's target goes on
    // with the next, and goto, gosub, on and restore records are chained
    // through their targets for the resolution pass.
    intptr_t target;
    union {
        // The compiled form of text (assignment, if, end, return, break,
        // continue, skip), when the statement may run more than once and the
        // text has one.
        CompiledExpression* compiled;
        LoopState* loop;
        UserCall* user;
        OnList* on;
        // read: the one scalar of a read list of one name (the usual case),
        // found again through its hint; null for any other list.
        HintedName* read_variable;
    } detail;
};
// Long programs hold one record per statement: keep it at five words.
static_assert(sizeof(Quill_stmt) == 5 * sizeof(void*));

// Open-addressing table from label name (compared by same_name) to the index of
// its first definition, so duplicate checks and resolution stay linear. A
// slot keeps the hash and the name, so a probe reads no statement record.
struct Quill_label_slot {
    size_t hash;
    const char* name;  // the label record's name; nullptr when the slot is free
    intptr_t index;
};

struct Quill_label_table {
    Quill_label_slot* slots;
    size_t capacity;  // a power of two, or 0
    size_t count;
};

// The run's memory for everything that lives as long as the prepared
// program: texts, the blocks of the kinds above and compiled forms. A few
// large blocks, each twice the size of the one before, released together.
struct Quill_memory_block;

struct Quill_run_memory {
    Quill_memory_block* last;  // the block being filled; it links to the ones before
    char* free;
    char* end;
    size_t first_block;  // the size of the first block, planned from the source
};

struct Stream;

struct DataItem {
    char* text;
    CompiledExpression* compiled;  // null when the item is read as text
    // An item whose compiled form is one constant (constant_of): read
    // without a run while paren_limit is at least constant_depth. -1 for
    // any other item (no limit is too small for a real depth, INTPTR_MAX
    // included, so the sign tells).
    intptr_t constant_depth;
    double constant;
    intptr_t text_length;
};

// Everything one Quill_BASIC call builds; it lives on that call's stack.
struct Quill_run {
    Quill_context* context;
    const char* source;
    const char* cursor;   // preparation: where the next step starts
    intptr_t line;        // preparation: current line; after a failure: the line to report
    intptr_t inner;       // code of the last checked evaluation

    intptr_t if_stack_size;
    intptr_t for_stack_size;
    intptr_t gosub_stack_size;
    intptr_t temporary_variables;
    bool comment_colon_ends;
    bool comment_quotes_protect;
    bool check_duplicate_labels;
    bool bare_user_statements;
    bool strip_expression_spaces;
    Quill_run_callback on_poll;
    void* host_data;
    Quill_assign_hook on_assign;
    void* assign_data;
    Quill_user_statement* statements;
    intptr_t statement_count;

    Quill_run_memory memory;

    Quill_stmt* stmts;
    intptr_t stmt_count;
    intptr_t stmt_capacity;

    intptr_t* if_stack;   // preparation only: one block, the if stack first
    intptr_t if_top;
    intptr_t* for_stack;
    intptr_t for_top;

    Quill_label_table labels;
    // Preparation: label records not yet followed by a data statement,
    // chained through their targets.
    intptr_t labels_before_data;
    // Preparation: goto, gosub, on and restore records in program order,
    // chained through their targets, for the resolution pass.
    intptr_t first_reference;
    intptr_t last_reference;
    bool has_data_statement;
    // A restore or skip can move the data pointer back, so an item may be
    // read more than once: only then are data items compiled.
    bool moves_data_pointer;
    // Whether any statement may run more than once (one inside a loop or
    // after a label); a program without one runs straight through once and
    // has no stream.
    bool repeats;

    // The copy that an assignment hook or a handler receives, one per run
    // (a nested run has its own), as long as the longest text it copies.
    char* work;
    uintptr_t work_size;

    DataItem* data_items;
    intptr_t data_count;
    intptr_t data_capacity;
    intptr_t data_pointer;

    intptr_t* gosub_stack;
    intptr_t gosub_top;

    // The statements laid out as one instruction stream (stream.h), in the
    // run's memory; null when every statement runs as a record.
    Stream* stream;
};

// ---- the run's memory (run_memory.cpp) -----------------------------------------

// Sizes the first block for a source of that length.
void plan_memory(Quill_run& run, size_t source_length);
// size bytes aligned for any record, or nullptr when memory runs out.
void* take_memory(Quill_run& run, size_t size);
// A copy of [from, from + length) and a NUL. nullptr when memory runs out.
char* take_text(Quill_run& run, const char* from, size_t length);
void release_memory(Quill_run& run);

template <typename T>
T* take_record(Quill_run& run) {
    return static_cast<T*>(take_memory(run, sizeof(T)));
}

// ---- scanning ----------------------------------------------------------------
// Statement ends, words and quoted items: statement_scan.h and basic_words.h,
// shared with the hosts.

// Copies [from, to) as an expression text (stripped of white space outside
// quoted items when the program asks for it) into the run's memory. nullptr
// when memory runs out.
char* copy_expression(Quill_run& run, const char* from, const char* to);

// Copies [from, to) unchanged into the run's memory. nullptr when memory runs out.
char* copy_text(Quill_run& run, const char* from, const char* to);

// Gives back the bytes after end, where the text taken last from the run's
// memory now ends (after its NUL): a filtered copy is taken at the length of
// what it copies and is often shorter.
void give_back_after(Quill_run& run, char* end);

// Copies a label name without its white space into *out (the run's memory).
// Returns 0, -104 for a byte that no label may hold, or -100.
intptr_t copy_label_name(Quill_run& run, const char* from, const char* to, char** out);

// Appends a record of the given kind on the current line, with no text,
// target or detail. Returns its index, or UNSET when memory runs out.
intptr_t append_statement(Quill_run& run, StmtKind kind);

// Position of a record in the prepared array.
inline intptr_t index_of(const Quill_run& run, const Quill_stmt& stmt) { return &stmt - run.stmts; }

// ---- labels (labels.cpp) ----------------------------------------------------

intptr_t prepare_label(Quill_run& run, const char* after_dollar);
// Index of the first label record of that name, or UNSET.
intptr_t find_label(const Quill_run& run, const char* name);
// A data statement whose first item will be item: the labels since the
// last data statement lead to it.
void link_labels_to_data(Quill_run& run, intptr_t item);
void release_labels(Quill_run& run);

// ---- statement steps of preparation -----------------------------------------
// Each receives the cursor just after its keyword, returns a result code and
// leaves run.cursor at the end of its statement.

intptr_t prepare_if(Quill_run& run, const char* p);
intptr_t prepare_else(Quill_run& run, const char* p);
intptr_t prepare_endif(Quill_run& run, const char* p);
intptr_t prepare_for(Quill_run& run, const char* p);
intptr_t prepare_next(Quill_run& run, const char* p);
intptr_t prepare_continue(Quill_run& run, const char* p);
intptr_t prepare_break(Quill_run& run, const char* p);
intptr_t prepare_goto(Quill_run& run, const char* p);
intptr_t prepare_gosub(Quill_run& run, const char* p);
intptr_t prepare_on(Quill_run& run, const char* p);
intptr_t prepare_return(Quill_run& run, const char* p);
intptr_t prepare_end(Quill_run& run, const char* p);
intptr_t prepare_data(Quill_run& run, const char* p);
intptr_t prepare_read(Quill_run& run, const char* p);
intptr_t prepare_restore(Quill_run& run, const char* p);
intptr_t prepare_skip(Quill_run& run, const char* p);
intptr_t prepare_dim(Quill_run& run, const char* p);

// The optional condition of end, return, break and continue: the statement
// text after the blanks, or none when the statement ends there.
intptr_t prepare_optional_condition(Quill_run& run, intptr_t index, const char* p);

// Prepares the whole source, compiling what may run more than once. On
// failure run.line holds the line to report. The if and for stacks are
// released either way.
intptr_t prepare_program(Quill_run& run);

// The resolution pass over goto, gosub, on and restore.
intptr_t resolve_references(Quill_run& run);

// Compiles the expressions of one record into the run's memory. Returns 0
// or -100.
intptr_t compile_statement(Quill_run& run, Quill_stmt& stmt);

// Compiles the data items (when they may be read more than once). Returns 0
// or -100 with run.line on the data statement of the item.
intptr_t compile_data_items(Quill_run& run);

// Releases the prepared array, the data list, the label table, the stacks
// and the run's memory.
void release_run(Quill_run& run);

// ---- execution ---------------------------------------------------------------
// Each statement's work: returns a result code and sets *next to the index
// at which execution goes on.

// The reading half of checked_evaluation: evaluates text as Quill does.
intptr_t evaluate_as_text(Quill_run& run, const char* text, double* value);

// Evaluates text as Quill does, through its compiled form when it has one;
// the code becomes the run's inner code. *table_kept (when asked) tells
// whether the compiled form gave the value: then nothing can have changed
// the name table. Inline: conditions run it once per pass of a loop.
inline intptr_t checked_evaluation(Quill_run& run, const char* text, CompiledExpression* compiled, double* value,
                                   bool* table_kept = nullptr) {
    if (compiled != nullptr && evaluate_compiled(run.context, *compiled, text, value)) {
        run.inner = 0;
        if (table_kept != nullptr) *table_kept = true;
        return 0;
    }
    if (table_kept != nullptr) *table_kept = false;
    return evaluate_as_text(run, text, value);
}

intptr_t execute_for(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
// The rest of a for once its variable is assigned (entry, and element for
// an array element, else UNSET): the loop's state, its limit and its step.
intptr_t start_loop(Quill_run& run, const Quill_stmt& stmt, const Quill_entry& entry, intptr_t element);
intptr_t execute_loop_head(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);

// The loop variable's entry under the name the for assigned, or nullptr
// when the for has never run or the name is gone.
[[gnu::always_inline]] inline Quill_entry* find_loop_name(Quill_run& run, const LoopState& loop) {
    if (loop.variable.name[0] == 0) return nullptr;
    return find_hinted(run.context, loop.variable);
}

// Where the loop variable's value is in entry (found under its name), as
// the for left it; nullptr when it has changed its kind or its marks since,
// or the for has never run. scalars_only: the stream's, which leaves a loop
// over an element to the records.
template <bool scalars_only = false>
[[gnu::always_inline]] inline double* loop_variable(Quill_entry& entry, const LoopState& loop) {
    if (loop.variable.name[0] == 0 || entry.attr != loop.attr) return nullptr;
    if (entry.attr & ATTR_SCALAR) return &entry.payload.value;
    if (!scalars_only && (entry.attr & (ATTR_ARRAY1 | ATTR_ARRAY2)) != 0) return element_at(entry, loop.element);
    return nullptr;
}

// The same for a name that may be gone (nullptr).
template <bool scalars_only = false>
[[gnu::always_inline]] inline double* loop_variable(Quill_entry* entry, const LoopState& loop) {
    return entry == nullptr ? nullptr : loop_variable<scalars_only>(*entry, loop);
}

// The step of next and continue: the loop variable (see loop_variable)
// moved on by the step, or nullptr with nothing changed.
template <bool scalars_only = false, typename Entry>
[[gnu::always_inline]] inline double* step_loop(Entry&& entry, const LoopState& loop) {
    double* variable = loop_variable<scalars_only>(entry, loop);
    if (variable != nullptr) *variable += loop.step;
    return variable;
}

// The loop head's test: whether the variable has passed the limit.
inline bool loop_finished(const LoopState& loop, double value) {
    return loop.step >= 0.0 ? value > loop.limit : value < loop.limit;
}

// The host's poll before a loop head that a next goes on with, and the
// variable found again after it if the host may have changed the table.
// entry is where the variable was found before the poll.
[[gnu::always_inline]] inline intptr_t poll_before_head(Quill_run& run, const LoopState& loop,
                                                        const Quill_entry& entry, double** variable) {
    const NameBinding before = binding_now(run.context->buckets[loop.variable.bucket]);
    intptr_t result = run.on_poll(run.context, run.host_data);
    if (result != 0) return result;
    // A poll that changed no table's shape left a scalar where it was; its
    // bits may still have changed in place.
    if (still_bound(before) && (loop.attr & ATTR_SCALAR) != 0 && entry.attr == loop.attr) return 0;
    *variable = loop_variable(find_loop_name(run, loop), loop);
    return *variable == nullptr ? code::for_never_run : 0;
}

// next goes on with its loop head's work at once: the host's poll before
// the head, then the head's test. *at becomes the head's index when that
// part begins, so that a failure there is the head's, as it always was.
// Inline: it runs once per pass of every loop.
inline intptr_t execute_next(Quill_run& run, const Quill_stmt& stmt, intptr_t* next, intptr_t* at) {
    const intptr_t head_index = stmt.target;
    const Quill_stmt& head = run.stmts[head_index];
    const LoopState& loop = *head.detail.loop;
    Quill_entry* entry = find_loop_name(run, loop);
    double* variable = step_loop(entry, loop);
    if (variable == nullptr) return code::for_never_run;
    *at = head_index;
    if (run.on_poll != nullptr) {
        intptr_t result = poll_before_head(run, loop, *entry, &variable);
        if (result != 0) return result;
    }
    *next = loop_finished(loop, *variable) ? head.target : head_index + 1;
    return 0;
}

// The gosub stack's push of the statement to return to; false when it is full.
[[gnu::always_inline]] inline bool push_return(Quill_run& run, intptr_t return_to) {
    if (run.gosub_top + 1 >= run.gosub_stack_size) return false;
    run.gosub_stack[++run.gosub_top] = return_to;
    return true;
}

// The optional condition of end, return, break and continue: 0 with *holds
// (true without a condition), or failure when the condition fails.
intptr_t optional_condition(Quill_run& run, const Quill_stmt& stmt, intptr_t failure, bool* holds);

// End and break: execution goes on at target when the condition holds.
intptr_t jump_on_condition(Quill_run& run, const Quill_stmt& stmt, intptr_t failure, intptr_t target,
                           intptr_t* next);

intptr_t execute_continue(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_break(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_gosub(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_on(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_return(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_end(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_read(Quill_run& run, const Quill_stmt& stmt);

// The usual read, of one scalar that exists (entry) from an item that is
// one constant (DataItem::constant_depth).
// True when it is done as execute_read does it; false, with nothing
// changed, when execute_read must do it.
[[gnu::always_inline]] inline bool read_constant(Quill_run& run, Quill_entry* entry) {
    if (run.data_pointer >= run.data_count) return false;
    const DataItem& item = run.data_items[run.data_pointer];
    Quill_context* context = run.context;
    if (item.constant_depth < 0 || context->paren_limit < item.constant_depth ||
        (entry->attr & (ATTR_ARRAY1 | ATTR_ARRAY2)) != 0 || (entry->attr & ATTR_SCALAR) == 0)
        return false;
    ++run.data_pointer;
    leave_constant(context, item.text, item.text_length, item.constant);
    run.inner = 0;
    entry->payload.value = item.constant;
    return true;
}

// read_constant for a record: the read list's one scalar, found by name.
[[gnu::always_inline]] inline bool quick_read(Quill_run& run, const Quill_stmt& stmt) {
    const HintedName* single = stmt.detail.read_variable;
    if (single == nullptr) return false;
    Quill_entry* entry = find_hinted(run.context, *single);
    return entry != nullptr && read_constant(run, entry);
}
intptr_t execute_skip(Quill_run& run, const Quill_stmt& stmt);
intptr_t execute_dim(Quill_run& run, const Quill_stmt& stmt);

}  // namespace quill::basic
