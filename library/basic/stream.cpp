// stream.cpp - laying a prepared program out as one instruction stream,
// finding its names, and running it (stream.h).

#include "basic/stream.h"

#include <cstring>
#include <iterator>

#include "compiled_expression.h"
#include "instruction_cases.h"
#include "name_table.h"
#include "result_codes.h"
#include "rounding.h"

namespace quill::basic {
namespace {

thread_local bool stream_enabled = true;

// The kinds whose text is an expression or an assignment that the stream
// runs from its compiled form (a for's: its start).
bool text_is_expression(uint8_t kind) {
    switch (kind) {
    case STMT_ASSIGN:
    case STMT_IF:
    case STMT_BREAK:
    case STMT_RETURN:
    case STMT_END:
    case STMT_FOR: return true;
    default: return false;
    }
}

// The compiled form of such a text, or null.
const CompiledExpression* form_of(const Quill_stmt& stmt) {
    return text_is_expression(stmt.kind) ? stmt.detail.compiled : nullptr;
}

// The compiled start of the for of a loop: the name it assigns is the loop
// variable. Null when the for has no compiled form (compile_loop_starts).
const CompiledExpression* loop_start(const Quill_run& run, const Quill_stmt& next) {
    return run.stmts[next.target - 1].detail.compiled;  // the loop head follows its for
}

// A for outside every loop and before every label was not compiled: its
// next needs the name it assigns. False when memory runs out.
bool compile_loop_starts(Quill_run& run) {
    for (intptr_t i = 0; i < run.stmt_count; ++i) {
        const Quill_stmt& stmt = run.stmts[i];
        if (stmt.kind != STMT_NEXT || loop_start(run, stmt) != nullptr) continue;
        // Null again for a loop variable that is not a scalar.
        if (compile_statement(run, run.stmts[stmt.target - 1]) != 0) return false;
    }
    return true;
}

// A remainder by a whole constant within 32 bits: the stream keeps the
// divisor's inverse beside it.
bool takes_inverse(const Instruction& in) {
    return (in.code == Code::remainder_whole || in.code == Code::remainder_value_whole) &&
           std::fabs(in.constant) < whole32_limit;
}

// How one statement is laid out: its instructions and names, or none of
// them when it runs as a record.
struct Layout {
    intptr_t ops;
    intptr_t names;
    const CompiledExpression* form;  // whose instructions (all but stop) come first, or null
    bool record;
};

Layout lay_out(const Quill_run& run, const Quill_stmt& stmt) {
    Layout layout{0, 0, nullptr, false};
    if (stmt.kind <= STMT_DATA) return layout;  // passed over without a poll
    const intptr_t poll = run.on_poll != nullptr ? 1 : 0;  // each statement's poll comes first
    const CompiledExpression* form = form_of(stmt);
    // An expression without a compiled form is read each time: a record.
    if (stmt.text != nullptr && form == nullptr && text_is_expression(stmt.kind)) layout.record = true;
    if (form != nullptr) {
        layout.form = form;
        layout.names = form->name_count;
        layout.ops = form->instruction_count - 1;  // all but stop
        for (intptr_t k = 0; k < form->instruction_count; ++k)
            if (takes_inverse(form->instructions[k])) ++layout.ops;
    }
    switch (stmt.kind) {
    case STMT_ASSIGN:
        if (run.on_assign != nullptr) layout.record = true;
        layout.ops += poll + 1;
        break;
    case STMT_IF:
    case STMT_ELSE:
    case STMT_GOTO:
    case STMT_GOSUB:
    case STMT_BREAK:
    case STMT_END:
    case STMT_RESTORE:
        layout.ops += poll + 1;
        break;
    case STMT_READ:
        // The usual read of one scalar (quick_read); any other list is the
        // record's.
        if (stmt.detail.read_variable == nullptr) layout.record = true;
        layout.ops += poll + 1;
        layout.names = 1;
        break;
    case STMT_ENDIF:
        layout.ops += poll;
        break;
    case STMT_RETURN:
        layout.ops += poll + (form != nullptr ? 2 : 1);
        break;
    case STMT_FOR: {
        // The limit and the step are evaluated as the record does (the
        // compiled forms the record uses).
        const LoopState& loop = *(&stmt)[1].detail.loop;
        if (loop.limit_compiled == nullptr || (loop.step_text != nullptr && loop.step_compiled == nullptr))
            layout.record = true;
        layout.ops += poll + 2;
        break;
    }
    case STMT_NEXT:
        // The next polls for its loop head itself, between its step and the
        // head's test, as the record does.
        if (loop_start(run, stmt) == nullptr) {
            layout.record = true;
        } else {
            layout.ops = poll + 2;
            layout.names = 1;
        }
        break;
    default:
        layout.record = true;
        break;
    }
    if (layout.record) layout = Layout{1, 0, nullptr, true};
    return layout;
}

// The statement's names as its compiled form or its loop's for writes them;
// a read's scalar gets a reference of its own in the run's memory (null
// when memory runs out).
NameReference* name_of(Quill_run& run, const Quill_stmt& stmt, intptr_t k) {
    if (stmt.kind == STMT_NEXT) {
        const CompiledExpression& start = *run.stmts[stmt.target - 1].detail.compiled;
        return &start.names[start.target];
    }
    if (stmt.kind == STMT_READ) {
        auto* reference = take_record<NameReference>(run);
        if (reference == nullptr) return nullptr;
        reference->hinted = *stmt.detail.read_variable;
        reference->checked = nullptr;
        reference->uses = use_none;  // found, and its kind tested as quick_read tests it
        return reference;
    }
    return &form_of(stmt)->names[k];
}

Instruction op(Code code, intptr_t statement, intptr_t target = 0) {
    Instruction in{};
    in.code = code;
    in.at.target = static_cast<int32_t>(target);
    in.at.statement = static_cast<int32_t>(statement);
    return in;
}

// The comparisons' fives and the fused jumps' fours follow each other in
// the same order.
static_assert(static_cast<int>(Code::not_equal) == static_cast<int>(Code::less) + 25 &&
              static_cast<int>(Code::not_equal_values_jump) == static_cast<int>(Code::less_jump) + 23);

// An if's jump, with the comparison that ends its condition when there is
// one: ops[pc - 1] was the condition's last instruction.
void fuse_if(Instruction* ops, intptr_t first, intptr_t& pc, intptr_t index, intptr_t target) {
    const int offset = static_cast<int>(ops[pc - 1].code) - static_cast<int>(Code::less);
    if (pc - 1 < first || offset < 0 || offset >= 30 || offset % 5 == on_value_constant) {
        ops[pc++] = op(Code::jump_if_zero, index, target);
        return;
    }
    Instruction& test = ops[pc - 1];
    test.code = static_cast<Code>(static_cast<int>(Code::less_jump) + offset / 5 * 4 + offset % 5);
    if (offset % 5 == on_constant) {
        Instruction data = op(Code::data, index, target);
        data.detail = 1;  // at.target is a statement until link_targets
        ops[pc++] = data;
    } else {
        test.at.target = static_cast<int32_t>(target);
        test.at.statement = static_cast<int32_t>(index);
    }
}

// Writes the statement's instructions from *pc on. Jump targets are
// statement indexes for now; the caller turns them into instructions.
void emit(Quill_run& run, Stream& stream, intptr_t index, const Layout& layout, intptr_t& pc) {
    const Quill_stmt& stmt = run.stmts[index];
    Instruction* ops = stream.ops;
    const intptr_t first = pc;
    if (layout.record) {
        ops[pc++] = op(Code::record, index);
        stream.first_code[index] = Code::record;
        return;
    }
    if (layout.ops == 0) {
        stream.first_code[index] = Code::stop;  // no instruction of its own to turn off
        return;
    }
    const bool polls = run.on_poll != nullptr;
    if (polls) ops[pc++] = op(Code::poll, index);
    if (stmt.kind == STMT_RETURN && layout.form != nullptr) ops[pc++] = op(Code::check_gosub_open, index);
    const auto base = static_cast<uint16_t>(stream.first_name[index]);
    if (layout.form != nullptr) {
        const Instruction* code = layout.form->instructions;
        const intptr_t count = layout.form->instruction_count - 1;  // all but stop
        for (intptr_t k = 0; k < count; ++k) {
            Instruction in = code[k];
            // A form that has not run holds the codes as compiled; a routine
            // is what a run made of an apply.
            if (in.code == Code::routine || in.code == Code::routine_of_two) in.code = Code::apply;
            if (in.code == Code::routine_value) in.code = Code::apply_value;
            in.name = static_cast<uint16_t>(in.name + base);
            in.operand = static_cast<uint16_t>(in.operand + base);
            if (in.code == Code::value && k + 2 < count && code[k + 1].code == Code::value &&
                (code[k + 2].code == Code::apply || code[k + 2].code == Code::routine_of_two) &&
                code[k + 2].detail == 2) {
                // Two names' values and the element (or built-in) of both.
                const uint16_t first = in.name;
                in = Instruction{};
                in.code = Code::apply_values;
                in.name = static_cast<uint16_t>(code[k + 2].name + base);
                in.operand = first;
                in.at.target = code[k + 1].name + base;
                k += 2;
            }
            if (takes_inverse(in)) {
                in.code = in.code == Code::remainder_whole ? Code::remainder_whole_inverse
                                                           : Code::remainder_value_whole_inverse;
                ops[pc++] = in;
                Instruction inverse{};
                inverse.code = Code::data;
                inverse.constant = 1.0 / in.constant;
                ops[pc++] = inverse;
                continue;
            }
            ops[pc++] = in;
        }
    }
    switch (stmt.kind) {
    case STMT_ASSIGN: {
        const CompiledExpression& form = *layout.form;
        if (form.index_count == 0 && pc - 2 >= first && ops[pc - 2].code == Code::remainder_whole_inverse) {
            // A running total's usual last step: the remainder and the store.
            ops[pc - 2].code = Code::remainder_whole_store;
            ops[pc - 2].name = static_cast<uint16_t>(base + form.target);
            ops[pc++] = op(Code::data, index);
            break;
        }
        Instruction in = op(form.index_count == 0 ? Code::store_scalar : Code::store_element, index);
        in.name = static_cast<uint16_t>(base + form.target);
        in.detail = static_cast<uint8_t>(form.index_count);
        ops[pc++] = in;
        break;
    }
    case STMT_IF: fuse_if(ops, first, pc, index, stmt.target); break;
    case STMT_ELSE:
    case STMT_GOTO: ops[pc++] = op(Code::jump, index, stmt.target); break;
    case STMT_ENDIF: break;
    case STMT_BREAK:
        ops[pc++] = op(layout.form != nullptr ? Code::jump_unless_zero : Code::jump, index, stmt.target);
        break;
    case STMT_GOSUB: ops[pc++] = op(Code::gosub, index, stmt.target); break;
    case STMT_RETURN:
        ops[pc++] = op(layout.form != nullptr ? Code::return_unless_zero : Code::return_from_gosub, index);
        break;
    case STMT_END: ops[pc++] = op(layout.form != nullptr ? Code::end_unless_zero : Code::end, index); break;
    case STMT_READ: {
        Instruction in = op(Code::read, index);
        in.name = base;
        ops[pc++] = in;
        break;
    }
    case STMT_FOR: {
        Instruction start = op(Code::for_start, index);
        start.name = static_cast<uint16_t>(base + layout.form->target);
        ops[pc++] = start;
        Instruction data = op(Code::data, index, run.stmts[index + 1].target);  // past the loop's next
        data.detail = 1;  // at.target is a statement until link_targets
        ops[pc++] = data;
        break;
    }
    case STMT_RESTORE: {
        Instruction in = op(Code::restore, index);
        in.at.target = static_cast<int32_t>(stmt.target);
        ops[pc++] = in;
        break;
    }
    case STMT_NEXT: {
        // The statement after the loop head.
        Instruction in = op(polls ? Code::next_polled : Code::next, index, stmt.target + 1);
        in.name = base;
        ops[pc++] = in;
        Instruction data{};
        data.code = Code::data;
        data.data = run.stmts[stmt.target].detail.loop;
        ops[pc++] = data;
        break;
    }
    default: break;
    }
    stream.first_code[index] = ops[first].code;
}

// Jump targets from statement indexes to instructions.
void link_targets(Stream& stream, intptr_t op_count) {
    for (intptr_t pc = 0; pc < op_count; ++pc) {
        Instruction& in = stream.ops[pc];
        switch (in.code) {
        case Code::jump:
        case Code::jump_if_zero:
        case Code::jump_unless_zero:
        case Code::next:
        case Code::next_polled:
        case Code::gosub: in.at.target = static_cast<int32_t>(stream.pc_of[in.at.target]); break;
        case Code::data:
            if (in.detail == 1) in.at.target = static_cast<int32_t>(stream.pc_of[in.at.target]);
            break;
        default: {
            const int offset = static_cast<int>(in.code) - static_cast<int>(Code::less_jump);
            if (offset >= 0 && offset < 24 && offset % 4 != on_constant)
                in.at.target = static_cast<int32_t>(stream.pc_of[in.at.target]);
            break;
        }
        }
    }
}

// Whether a form runs under the host's settings now, as run() tests it.
bool form_serves(const CompiledExpression& form, intptr_t limit) {
    return form.entry_depth < limit || (form.deepest <= limit && serves_current_rounding(form));
}

// Finds every name again and turns each statement on or off by its first
// instruction.
void bind(Quill_run& run, Stream& stream) {
    Quill_context* context = run.context;
    const intptr_t count = run.stmt_count;
    const intptr_t name_count = stream.first_name[count];
    stream.bind_budget -= name_count + count;
    if (stream.bind_budget < 0) {
        stream.on = false;
        return;
    }
    Binding& bound = stream.bound;
    bound.changes = table_changes.load(std::memory_order_relaxed);
    bound.limit = context->paren_limit;
    if (bound.rounding_matters) bound.rounding = current_rounding();
    static const Quill_entry* const no_storage = nullptr;
    bound.storage_place = &no_storage;
    for (intptr_t k = 0; k < name_count; ++k) {
        NameReference& reference = *stream.names[k];
        const Quill_entry* entry = find_hinted(context, reference.hinted);
        if (entry != nullptr && reference.uses != use_none && !serves(*entry, reference)) entry = nullptr;
        stream.found[k] = entry;
        if (entry != nullptr) bound.storage_place = &context->buckets[reference.hinted.bucket].entries;
    }
    bound.storage = *bound.storage_place;
    for (intptr_t i = 0; i < count; ++i) {
        const Code first = stream.first_code[i];
        if (first == Code::record || first == Code::stop) continue;
        bool ok = true;
        for (intptr_t k = stream.first_name[i]; ok && k < stream.first_name[i + 1]; ++k)
            ok = stream.found[k] != nullptr;
        const CompiledExpression* form = form_of(run.stmts[i]);
        if (ok && form != nullptr) ok = form_serves(*form, bound.limit);
        stream.ops[stream.pc_of[i]].code = ok ? first : Code::record;
    }
}

// Whether the names found last are still where they were found.
inline bool still_bound(const Quill_context* context, const Binding& bound) {
    return table_changes.load(std::memory_order_relaxed) == bound.changes && context->paren_limit == bound.limit &&
           *bound.storage_place == bound.storage && (!bound.rounding_matters || current_rounding() == bound.rounding);
}

// The statement whose instructions hold pc: the last whose first is at or
// before it (statements without instructions of their own share the next's).
intptr_t statement_at(const Quill_run& run, const Stream& stream, intptr_t pc) {
    intptr_t low = 0;
    intptr_t high = run.stmt_count;  // pc_of[high] is past pc
    while (high - low > 1) {
        const intptr_t middle = low + (high - low) / 2;
        if (stream.pc_of[middle] <= pc) low = middle;
        else high = middle;
    }
    return low;
}

}  // namespace

void set_stream_enabled(bool enabled) { stream_enabled = enabled; }

intptr_t build_stream(Quill_run& run) {
    run.stream = nullptr;
    if (!stream_enabled || !run.repeats) return 0;
    const intptr_t count = run.stmt_count;
    if (!compile_loop_starts(run)) return code::out_of_memory;
    intptr_t op_count = 1;  // the finish
    intptr_t name_count = 0;
    intptr_t in_stream = 0;
    // The layouts are computed twice (they are cheap and change nothing)
    // rather than kept.
    for (intptr_t i = 0; i < count; ++i) {
        const Layout layout = lay_out(run, run.stmts[i]);
        op_count += layout.ops;
        if (!layout.record && layout.ops > 0) ++in_stream;
        name_count += layout.names;
    }
    // Names are 16 bits in an instruction; so are jump targets and
    // statements in 31 bits.
    if (in_stream == 0 || name_count > UINT16_MAX || op_count > INT32_MAX || count >= INT32_MAX) return 0;

    auto* stream = take_record<Stream>(run);
    if (stream == nullptr) return code::out_of_memory;
    std::memset(stream, 0, sizeof *stream);
    const auto size = [](intptr_t n, size_t each) { return static_cast<size_t>(n) * each; };
    stream->ops = static_cast<Instruction*>(take_memory(run, size(op_count, sizeof(Instruction))));
    stream->pc_of = static_cast<intptr_t*>(take_memory(run, size(count + 1, sizeof(intptr_t))));
    stream->first_name = static_cast<intptr_t*>(take_memory(run, size(count + 1, sizeof(intptr_t))));
    stream->names = static_cast<NameReference**>(take_memory(run, size(name_count + 1, sizeof(NameReference*))));
    stream->found = static_cast<const Quill_entry**>(take_memory(run, size(name_count + 1, sizeof(Quill_entry*))));
    stream->first_code = static_cast<Code*>(take_memory(run, size(count + 1, sizeof(Code))));
    if (stream->ops == nullptr || stream->pc_of == nullptr || stream->first_name == nullptr ||
        stream->names == nullptr || stream->found == nullptr || stream->first_code == nullptr)
        return code::out_of_memory;

    intptr_t pc = 0;
    intptr_t names = 0;
    for (intptr_t i = 0; i < count; ++i) {
        const Quill_stmt& stmt = run.stmts[i];
        const Layout layout = lay_out(run, stmt);
        stream->pc_of[i] = pc;
        stream->first_name[i] = names;
        for (intptr_t k = 0; k < layout.names; ++k) {
            stream->names[names + k] = name_of(run, stmt, k);
            if (stream->names[names + k] == nullptr) return code::out_of_memory;
        }
        names += layout.names;
        if (layout.form != nullptr && layout.form->rounding_matters) stream->bound.rounding_matters = true;
        emit(run, *stream, i, layout, pc);
    }
    stream->pc_of[count] = pc;
    stream->first_name[count] = names;
    stream->ops[pc++] = op(Code::finish, count);
    link_targets(*stream, pc);

    // Enough to find every name again once per hundred statements of the
    // program, and never less than a million names' worth.
    stream->bind_budget = (names + count) * 100 + (intptr_t{1} << 20);
    stream->on = true;
    bind(run, *stream);
    run.stream = stream;
    return 0;
}

bool stream_takes(Quill_run& run, Stream& stream, intptr_t index) {
    if (!stream.on) return false;
    if (!still_bound(run.context, stream.bound)) bind(run, stream);
    return stream.on && stream.ops[stream.pc_of[index]].code != Code::record;
}

// Every code in the order of the enum: the stream jumps from instruction to
// instruction through a table of their labels.
#define QUILL_STREAM_CODES(X)                                                                                 \
    X(constant) X(value) X(apply) X(apply_value) X(routine) X(routine_value) X(routine_of_two) X(negate)      \
    X(logical_not) QUILL_FIVE(X, binary) QUILL_FIVE(X, add) QUILL_FIVE(X, subtract) QUILL_FIVE(X, multiply)  \
    QUILL_FIVE(X, divide) QUILL_FIVE(X, remainder) QUILL_FIVE(X, less) QUILL_FIVE(X, greater)                \
    QUILL_FIVE(X, less_equal) QUILL_FIVE(X, greater_equal) QUILL_FIVE(X, equal) QUILL_FIVE(X, not_equal)     \
    X(remainder_whole) X(remainder_value_whole) X(check_finite) X(stop) X(record) X(poll) X(store_scalar)    \
    X(store_element) X(jump) X(jump_if_zero) X(jump_unless_zero) X(next) X(data) X(gosub)                    \
    X(return_from_gosub) X(check_gosub_open) X(return_unless_zero) X(end) X(end_unless_zero) X(read)         \
    X(restore) X(finish) QUILL_FOUR(X, less) QUILL_FOUR(X, greater) QUILL_FOUR(X, less_equal)               \
    QUILL_FOUR(X, greater_equal) QUILL_FOUR(X, equal) QUILL_FOUR(X, not_equal) X(apply_values) X(for_start) \
    X(next_polled) X(remainder_whole_inverse) X(remainder_value_whole_inverse) \
    X(remainder_whole_store)
#define QUILL_FIVE(X, op) X(op) X(op##_constant) X(op##_value) X(op##_values) X(op##_value_constant)
#define QUILL_FOUR(X, op) X(op##_jump) X(op##_constant_jump) X(op##_value_jump) X(op##_values_jump)

namespace {

// A next's loop, kept in the data instruction after it.
inline const LoopState& loop_of(const Instruction* next) { return *static_cast<const LoopState*>(next[1].data); }

// execute_next's step without the search: the loop variable is the name its
// for assigns, found with the others. Null, with nothing changed, when the
// record must do it.
[[gnu::always_inline]] inline double* step_loop(const Instruction* next, const Quill_entry* const* found) {
    const LoopState& loop = loop_of(next);
    auto* entry = const_cast<Quill_entry*>(found[next->name]);
    if (loop.variable.name[0] == 0 || entry->attr != loop.attr || (entry->attr & ATTR_SCALAR) == 0) return nullptr;
    entry->payload.value += loop.step;
    return &entry->payload.value;
}

#define QUILL_CODE_VALUE(name) Code::name,
constexpr Code code_order[] = {QUILL_STREAM_CODES(QUILL_CODE_VALUE)};
#undef QUILL_CODE_VALUE

constexpr bool in_enum_order() {
    for (size_t k = 0; k < std::size(code_order); ++k)
        if (static_cast<size_t>(code_order[k]) != k) return false;
    return true;
}
// A code added to the enum must be added to the list, in its place.
static_assert(in_enum_order() && std::size(code_order) == static_cast<size_t>(Code::remainder_whole_store) + 1);

}  // namespace

StreamEnd run_stream(Quill_run& run, Stream& stream, intptr_t index, StreamExit& exit) {
    Quill_context* const context = run.context;
    const Instruction* const ops = stream.ops;
    // Binding again writes into the same array.
    const Quill_entry* const* const found = stream.found;
    const Quill_stmt* const stmts = run.stmts;
    double stack[max_stack];
    double* top = stack;
    // The last statement that evaluated and its value: the context is left as
    // that evaluation left it, but only when someone may look.
    intptr_t pending = -1;
    double pending_value = 0.0;
    const auto leave_pending = [&] {
        if (pending < 0) return;
        // Only statements whose text is their compiled form's are pending.
        const Quill_stmt& stmt = stmts[pending];
        leave_context(context, stmt.text, *stmt.detail.compiled, pending_value);
        run.inner = 0;
        pending = -1;
    };
    intptr_t statement = 0;
    const Instruction* in = ops + stream.pc_of[index];
    // Copies that a host's callback cannot reach, so that each test after a
    // poll reads no more than it must.
    const Quill_run_callback poll = run.on_poll;
    void* const host_data = run.host_data;
    Binding bound = stream.bound;
    const auto bind_again = [&] {
        bind(run, stream);
        bound = stream.bound;
    };

    // Each instruction ends in a jump of its own to the next one's label:
    // one indirect jump per instruction, each predicted on its own.
#if defined(__GNUC__)
#define QUILL_LABEL_ADDRESS(name) &&at_##name,
    static const void* const labels[] = {QUILL_STREAM_CODES(QUILL_LABEL_ADDRESS)};
#undef QUILL_LABEL_ADDRESS
#define QUILL_DISPATCH() goto* labels[static_cast<uint8_t>(in->code)]
#else
#define QUILL_DISPATCH() goto dispatch
#endif
#define QUILL_CASE(code) at_##code:
#define QUILL_NEXT   \
    {                \
        ++in;        \
        QUILL_DISPATCH(); \
    }
// A statement's condition: the value its instructions left, which the
// context will show.
#define QUILL_TAKE_CONDITION(VALUE) (pending_value = (VALUE), top = stack, pending = in->at.statement, pending_value)
#define QUILL_JUMP(target)       \
    {                            \
        in = ops + (target);     \
        QUILL_DISPATCH();        \
    }

#if !defined(__GNUC__)
dispatch:
    switch (in->code) {
#define QUILL_SWITCH_CASE(name) \
    case Code::name:            \
        goto at_##name;
        QUILL_STREAM_CODES(QUILL_SWITCH_CASE)
#undef QUILL_SWITCH_CASE
    }
#endif
    QUILL_DISPATCH();

    QUILL_EXPRESSION_CASES(goto give_up)
at_stop:  // never in a stream
at_data:  // passed over by the instruction before it
    __builtin_unreachable();
at_record:
    leave_pending();
    exit.statement = statement_at(run, stream, in - ops);
    exit.polled = false;
    return StreamEnd::leave;
at_poll: {
    leave_pending();
    const intptr_t result = poll(context, host_data);
    if (result != 0) {
        exit.statement = in->at.statement;
        exit.result = result;
        return StreamEnd::failed;
    }
    if (!still_bound(context, bound)) {
        bind_again();
        // Binding may have turned this very statement off.
        if (!stream.on || in->code == Code::record) {
            exit.statement = in->at.statement;
            exit.polled = true;
            return StreamEnd::leave;
        }
    }
    QUILL_NEXT;
}
at_store_scalar: {
    double* target = assignment_target(const_cast<Quill_entry*>(found[in->name]), ATTR_SCALAR, -1);
    if (target == nullptr) goto give_up_here;
    *target = top[-1];
    pending = in->at.statement;
    pending_value = top[-1];
    top = stack;
    QUILL_NEXT;
}
at_store_element: {
    auto* entry = const_cast<Quill_entry*>(found[in->name]);
    const bool two_dimensional = in->detail == 2;
    if ((entry->attr & (two_dimensional ? ATTR_ARRAY2 : ATTR_ARRAY1)) == 0) goto give_up_here;
    const intptr_t position = element_index(*entry, two_dimensional, stack);
    if (position < 0) goto give_up_here;
    entry->payload.array.data[position] = top[-1];
    pending = in->at.statement;
    pending_value = top[-1];
    top = stack;
    QUILL_NEXT;
}
at_jump:
    QUILL_JUMP(in->at.target);
at_jump_if_zero:
    if (QUILL_TAKE_CONDITION(top[-1])  == 0.0) QUILL_JUMP(in->at.target);
    QUILL_NEXT;
at_jump_unless_zero:
    if (QUILL_TAKE_CONDITION(top[-1])  != 0.0) QUILL_JUMP(in->at.target);
    QUILL_NEXT;
at_next: {
    double* variable = step_loop(in, found);
    if (variable == nullptr) goto give_up_here;
    if (!loop_finished(loop_of(in), *variable)) QUILL_JUMP(in->at.target);
    ++in;  // past the loop's data
    QUILL_NEXT;
}
at_next_polled: {
    // The same with the poll before the loop head, whose statement it is,
    // between the step and the head's test (execute_next).
    double* variable = step_loop(in, found);
    if (variable == nullptr) goto give_up_here;
    leave_pending();
    const intptr_t result = poll(context, host_data);
    const intptr_t head = stmts[in->at.statement].target;
    if (result != 0) {
        exit.statement = head;
        exit.result = result;
        return StreamEnd::failed;
    }
    if (!still_bound(context, bound) || found[in->name]->attr != loop_of(in).attr) {
        // The head finds its variable again and tests it as a record.
        if (!still_bound(context, bound)) bind(run, stream);
        exit.statement = head;
        exit.polled = true;
        return StreamEnd::leave;
    }
    if (!loop_finished(loop_of(in), *variable)) QUILL_JUMP(in->at.target);
    ++in;  // past the loop's data
    QUILL_NEXT;
}
at_gosub:
    if (run.gosub_top + 1 >= run.gosub_stack_size) goto give_up_here;
    run.gosub_stack[++run.gosub_top] = in->at.statement + 1;
    QUILL_JUMP(in->at.target);
at_return_from_gosub:
    if (run.gosub_top < 0) goto give_up_here;
    QUILL_JUMP(stream.pc_of[run.gosub_stack[run.gosub_top--]]);
at_check_gosub_open:
    if (run.gosub_top < 0) goto give_up_here;
    QUILL_NEXT;
at_return_unless_zero:
    if (QUILL_TAKE_CONDITION(top[-1]) != 0.0) QUILL_JUMP(stream.pc_of[run.gosub_stack[run.gosub_top--]]);
    QUILL_NEXT;
at_end_unless_zero:
    if (QUILL_TAKE_CONDITION(top[-1]) == 0.0) QUILL_NEXT;
    leave_pending();
    return StreamEnd::finished;
at_end:
at_finish:
    leave_pending();
    return StreamEnd::finished;
at_read:
    // quick_read with the scalar found with the other names.
    if (!read_constant(run, const_cast<Quill_entry*>(found[in->name]))) goto give_up_here;
    pending = -1;  // the read leaves the context itself
    QUILL_NEXT;
at_restore:
    run.data_pointer = in->at.target;
    QUILL_NEXT;
at_for_start: {
    // execute_for with the start's value computed here: the context as its
    // assignment leaves it, then the loop's state as start_loop sets it.
    auto* entry = const_cast<Quill_entry*>(found[in->name]);
    double* target = assignment_target(entry, ATTR_SCALAR, -1);
    if (target == nullptr) goto give_up_here;
    const intptr_t for_index = in->at.statement;
    const Quill_stmt& for_stmt = stmts[for_index];
    *target = top[-1];
    top = stack;
    pending = -1;  // older than what the for leaves
    leave_context(context, for_stmt.text, *for_stmt.detail.compiled, *target);
    run.inner = 0;
    const intptr_t result = start_loop(run, for_stmt, *entry, UNSET);
    if (result != 0) {
        exit.statement = for_index;
        exit.result = result;
        return StreamEnd::failed;
    }
    if (poll != nullptr) {
        // The poll before the loop head.
        const intptr_t polled = poll(context, host_data);
        if (polled != 0) {
            exit.statement = for_index + 1;
            exit.result = polled;
            return StreamEnd::failed;
        }
    }
    if (!still_bound(context, bound)) {
        // A host function in the limit or step, or the poll, changed the
        // table: the names are found again and the loop head runs as a
        // record.
        bind(run, stream);
        exit.statement = for_index + 1;
        exit.polled = poll != nullptr;
        return StreamEnd::leave;
    }
    if (loop_finished(*stmts[for_index + 1].detail.loop, entry->payload.value)) QUILL_JUMP(in[1].at.target);
    in += 3;  // past the data and the loop head's own instruction
    QUILL_DISPATCH();
}
at_remainder_whole_inverse:
    if (!remainder_by_whole<true>(top[-1], in->constant, in[1].constant)) goto give_up;
    ++in;
    QUILL_NEXT;
at_remainder_value_whole_inverse:
    *top = found[in->operand]->payload.value;
    if (!remainder_by_whole<true>(*top, in->constant, in[1].constant)) goto give_up;
    ++top;
    ++in;
    QUILL_NEXT;
at_remainder_whole_store: {
    double value = top[-1];
    if (!remainder_by_whole<true>(value, in->constant, in[1].constant)) goto give_up;
    double* target = assignment_target(const_cast<Quill_entry*>(found[in->name]), ATTR_SCALAR, -1);
    if (target == nullptr) goto give_up;
    *target = value;
    pending = in[2].at.statement;
    pending_value = value;
    top = stack;
    in += 2;  // past the inverse and the statement
    QUILL_NEXT;
}
at_apply_values:
    top[0] = found[in->operand]->payload.value;
    top[1] = found[in->at.target]->payload.value;
    top += 2;
    if (!apply_entry(found[in->name], 2, top)) goto give_up;
    QUILL_NEXT;

// The four fused forms of a comparison that decides an if (fuse_if).
#define QUILL_TEST_JUMP(VALUE, AT)                                   \
    if (QUILL_TAKE_CONDITION(VALUE) == 0.0) QUILL_JUMP((AT).target); \
    QUILL_NEXT;
#define QUILL_TEST_JUMP_CASES(CODE, KIND)                     \
    at_##CODE##_jump : {                                      \
        double value = top[-2];                               \
        operate<KIND>(value, top[-1]);                        \
        QUILL_TEST_JUMP(value, in->at)                        \
    }                                                         \
    at_##CODE##_constant_jump : {                             \
        double value = top[-1];                               \
        operate<KIND>(value, in->constant);                   \
        ++in;                                                 \
        QUILL_TEST_JUMP(value, in->at)                        \
    }                                                         \
    at_##CODE##_value_jump : {                                \
        double value = top[-1];                               \
        operate<KIND>(value, found[in->name]->payload.value); \
        QUILL_TEST_JUMP(value, in->at)                        \
    }                                                         \
    at_##CODE##_values_jump : {                               \
        double value = found[in->operand]->payload.value;     \
        operate<KIND>(value, found[in->name]->payload.value); \
        QUILL_TEST_JUMP(value, in->at)                        \
    }
    QUILL_TEST_JUMP_CASES(less, OP_LT)
    QUILL_TEST_JUMP_CASES(greater, OP_GT)
    QUILL_TEST_JUMP_CASES(less_equal, OP_LE)
    QUILL_TEST_JUMP_CASES(greater_equal, OP_GE)
    QUILL_TEST_JUMP_CASES(equal, OP_EQ)
    QUILL_TEST_JUMP_CASES(not_equal, OP_NE)
#undef QUILL_TEST_JUMP_CASES
#undef QUILL_TEST_JUMP
#undef QUILL_JUMP
#undef QUILL_TAKE_CONDITION
#undef QUILL_NEXT
#undef QUILL_CASE
#undef QUILL_DISPATCH

give_up:
    // An expression's instruction: nothing has been stored yet.
    statement = statement_at(run, stream, in - ops);
    goto leave;
give_up_here:
    statement = in->at.statement;
leave:
    top = stack;
    leave_pending();
    exit.statement = statement;
    exit.polled = poll != nullptr;
    return StreamEnd::leave;
}

}  // namespace quill::basic
