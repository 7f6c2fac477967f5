// basic.h - the interpreter's internal contract: the prepared statement
// (Quill_stmt), the state of one Quill_BASIC call (Quill_run), and the
// preparation, resolution and execution steps that the files of this
// directory provide to each other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "char_classes.h"
#include "compiled_expression.h"
#include "name_table.h"
#include "quill.h"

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

// What a record owns and whether the resolution pass must visit it.
enum StmtForm : uint8_t {
    FORM_NONE = 0,
    FORM_TEXT = 1,     // owns text
    FORM_SECOND = 2,   // owns second (work buffer, step text or label list)
    FORM_TARGETS = 4,  // owns the resolved target list of an on statement
    FORM_RESOLVE = 8,  // names a label that the resolution pass turns into an index
};

inline constexpr intptr_t UNSET = -1;

// One prepared statement. Jump targets are indices into the prepared array.
struct Quill_stmt {
    uintptr_t index;
    intptr_t line;
    uint8_t kind;
    uint8_t form;
    uint8_t chained;  // if: the statement after its "then" is itself an if
    char* text;       // condition, assignment, label name, limit, arguments, list
    char* second;     // work buffer (assignment, user statement), step text, label list
    uintptr_t length; // length of text (assignment, user statement)
    // if: false target; else, break: past the endif / next; loop head: exit
    // target; next, continue: the loop head; goto, gosub: the label record;
    // data: first item of the data list; restore: data pointer to set.
    intptr_t target;
    // Preparation only: the chain of breaks still waiting for their next
    // (loop head: first, break: following). Label records: the first data
    // record at or after the label, filled before resolution.
    intptr_t link;
    // The compiled forms of text and second, when they have one (null
    // otherwise); the record owns them.
    CompiledExpression* compiled;
    CompiledExpression* compiled_second;
    union {
        struct {
            Quill_statement_handler handler;
            void* handler_data;
        } user;
        struct {
            double limit;
            double step;
            uintptr_t attr;      // the variable's attribute bits when the for ran
            intptr_t element;    // i + dim1 * j of an array element, -1 for a scalar
            HintedName variable;  // an empty name until the for has run
        } loop;
        struct {
            intptr_t* targets;
            intptr_t count;
        } on;
        struct {
            // A read of one scalar (the usual case): its name, found again
            // through the hint. An empty name for any other read list.
            HintedName variable;
        } read;
    } u;
};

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

    Quill_stmt* stmts;
    intptr_t stmt_count;
    intptr_t stmt_capacity;

    intptr_t* if_stack;   // preparation only: one block, the if stack first
    intptr_t if_top;
    intptr_t* for_stack;
    intptr_t for_top;

    Quill_label_table labels;

    char** data_items;
    CompiledExpression** data_compiled;  // one per item, null when it has no compiled form
    intptr_t data_count;
    intptr_t data_capacity;
    intptr_t data_pointer;

    intptr_t* gosub_stack;
    intptr_t gosub_top;
};

// ---- scanning (prepare.cpp) -------------------------------------------------

inline bool is_statement_end(char c) { return has_class(c, CC_STATEMENT_END); }
inline bool is_blank_or_end(char c) { return has_class(c, CC_BLANK | CC_STATEMENT_END); }

// Steps over one character: a lead byte and the byte after it (never the NUL).
inline const char* step_char(const char* p) {
    return (has_class(*p, CC_LEAD_BYTE) && p[1] != 0) ? p + 2 : p + 1;
}

// p on a single quote: the position after the character constant (always
// at least one byte on, never past a line end).
const char* skip_constant(const char* p);

// p on a double quote: the position after the string (after its closing
// quote, or at the NUL when it has none).
const char* skip_string(const char* p);

// True when p starts with word (lower case, length bytes) ignoring ASCII case
// and the byte after it is a blank or a statement end.
bool word_at(const char* p, const char* word, size_t length);

// The first match of word at parenthesis depth 0, outside character
// constants, preceded by a blank or standing at from; otherwise the
// statement end.
const char* find_word(const char* from, const char* word, size_t length);

// The first statement end outside character constants, double-quoted strings
// and double-byte characters. Line feeds inside double quotes are added to
// *lines when lines is not null.
const char* find_statement_end(const char* from, intptr_t* lines);

// The first colon, line end or NUL, stepping by whole characters only.
const char* find_plain_end(const char* from);

// Copies [from, to) as an expression text (stripped of white space outside
// quoted items when the program asks for it). nullptr when memory runs out.
char* copy_expression(const Quill_run& run, const char* from, const char* to);

// Copies [from, to) unchanged. nullptr when memory runs out.
char* copy_text(const char* from, const char* to);

// Copies a label name without its white space into *out. Returns 0, -104 for
// a byte that no label may hold, or -100.
intptr_t copy_label_name(const char* from, const char* to, char** out);

// Appends a zeroed record of the given kind on the current line. Returns its
// index, or UNSET when memory runs out.
intptr_t append_statement(Quill_run& run, StmtKind kind);

// ---- labels (labels.cpp) ----------------------------------------------------

intptr_t prepare_label(Quill_run& run, const char* after_dollar);
// Index of the first label record of that name, or UNSET.
intptr_t find_label(const Quill_run& run, const char* name);
// Links every label record to the first data record at or after it and
// returns the first data record of the program (UNSET when there is none).
intptr_t link_labels_to_data(Quill_run& run);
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

// Prepares the whole source. On failure run.line holds the line to report.
// The if and for stacks are released either way.
intptr_t prepare_program(Quill_run& run);

// The resolution pass over goto, gosub, on and restore.
intptr_t resolve_references(Quill_run& run);

// Compiles the expressions and assignments that execution evaluates. Returns
// 0 or -100 with run.line on the statement.
intptr_t compile_statements(Quill_run& run);

// Releases the prepared array, the data list, the label table and the stacks.
void release_run(Quill_run& run);

// ---- execution ---------------------------------------------------------------
// Each statement's work: returns a result code and sets *next to the index
// at which execution goes on.

// Evaluates text as Quill does, through its compiled form when it has one;
// the code becomes the run's inner code. *table_kept (when asked) tells
// whether the compiled form gave the value: then nothing can have changed
// the name table.
intptr_t checked_evaluation(Quill_run& run, const char* text, CompiledExpression* compiled, double* value,
                            bool* table_kept = nullptr);

intptr_t execute_if(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_for(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_loop_head(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_next(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_continue(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_break(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_gosub(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_on(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_return(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_end(Quill_run& run, const Quill_stmt& stmt, intptr_t* next);
intptr_t execute_read(Quill_run& run, const Quill_stmt& stmt);
intptr_t execute_skip(Quill_run& run, const Quill_stmt& stmt);
intptr_t execute_dim(Quill_run& run, const Quill_stmt& stmt);

}  // namespace quill::basic
