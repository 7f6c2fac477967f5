// stream.cpp - laying a prepared program out as one instruction stream,
// finding its names, and running it (stream.h).

#include "basic/stream.h"

#include <cassert>
#include <cstring>

#include "compiled/binding.h"
#include "compiled/expression.h"
#include "compiled/instruction_cases.h"
#include "compiled/instructions.h"
#include "name_table.h"
#include "result_codes.h"
#include "rounding.h"

namespace quill::basic {
namespace {

thread_local bool stream_enabled = true;
thread_local uintptr_t stream_entries = 0;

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
CompiledExpression* form_of(const Quill_stmt& stmt) {
    return text_is_expression(stmt.kind) ? stmt.detail.compiled : nullptr;
}

// The compiled start of the for of a loop: the name it assigns is the loop
// variable. Null when the for has no compiled form (compile_loop_starts).
CompiledExpression* loop_start(const Quill_run& run, const Quill_stmt& next) {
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

// What one statement becomes in the stream.
struct Plan {
    CompiledExpression* form;  // whose instructions (all but stop) come first, or null
    intptr_t names;
    bool record;  // one instruction that hands it to the records
};

// (Labels, data and empty statements have no plan: they are passed over.)
[[gnu::always_inline]] inline Plan plan_of(const Quill_run& run, const Quill_stmt& stmt) {
    const bool expression = text_is_expression(stmt.kind);
    Plan plan{expression ? stmt.detail.compiled : nullptr, 0, false};
    if (plan.form != nullptr) plan.names = name_count_of(*plan.form);
    // An expression without a compiled form is read each time: a record.
    else if (expression && stmt.text != nullptr) plan.record = true;
    switch (stmt.kind) {
    case STMT_ASSIGN:
        if (run.on_assign != nullptr) plan.record = true;
        break;
    case STMT_READ:
        // The usual read of one scalar (quick_read); any other list is the
        // record's.
        if (stmt.detail.read_variable == nullptr) plan.record = true;
        plan.names = 1;
        break;
    case STMT_FOR: {
        // The limit and the step are evaluated as the record does (the
        // compiled forms the record uses).
        const LoopState& loop = *(&stmt)[1].detail.loop;
        if (loop.limit_compiled == nullptr || (loop.step_text != nullptr && loop.step_compiled == nullptr))
            plan.record = true;
        break;
    }
    case STMT_NEXT:
        if (loop_start(run, stmt) == nullptr) plan.record = true;
        plan.names = 1;
        break;
    case STMT_IF:
    case STMT_ELSE:
    case STMT_ENDIF:
    case STMT_GOTO:
    case STMT_GOSUB:
    case STMT_BREAK:
    case STMT_RETURN:
    case STMT_END:
    case STMT_RESTORE: break;
    default: plan.record = true; break;
    }
    if (plan.record) return Plan{nullptr, 0, true};
    return plan;
}

// The statement's names as its compiled form or its loop's for writes them;
// a read's scalar gets a reference of its own in the run's memory (null
// when memory runs out).
NameReference* reference_of(Quill_run& run, const Quill_stmt& stmt, intptr_t k) {
    if (stmt.kind == STMT_NEXT) {
        CompiledExpression& start = *loop_start(run, stmt);
        return &name_of(start, assigned_name(start));
    }
    if (stmt.kind == STMT_READ) {
        auto* reference = take_record<NameReference>(run);
        if (reference == nullptr) return nullptr;
        reference->hinted = *stmt.detail.read_variable;
        reference->checked = nullptr;
        reference->uses = use_none;  // found, and its kind tested as quick_read tests it
        return reference;
    }
    return &name_of(*form_of(stmt), k);
}

Instruction op(Code code, intptr_t statement, intptr_t target = 0) {
    Instruction in{};
    in.code = code;
    in.at.target = static_cast<int32_t>(target);
    in.at.statement = static_cast<int32_t>(statement);
    return in;
}

// An if's jump, fused into the comparison that ends its condition when
// there is one (written from first on).
[[gnu::always_inline]] inline void lay_out_if(InstructionWriter& out, intptr_t first, intptr_t index, intptr_t target) {
    const Code fused = out.last >= first ? info_of(out.last_code).if_jump : Code::none;
    if (fused == Code::none) {
        out.put(op(Code::jump_if_zero, index, target));
        return;
    }
    out.change_last(fused);
    if (info_of(fused).jumps == Jumps::slot) {
        out.put_slot(op(Code::data, index, target));  // the constant keeps the instruction's own place
        return;
    }
    out.last_written().at.target = static_cast<int32_t>(target);
    out.last_written().at.statement = static_cast<int32_t>(index);
}

// Writes statement index's instructions, or only counts them: the same
// function sizes the stream and fills it. Jump targets are statement
// indexes for now (link_targets). first_name: the statement's first name.
[[gnu::always_inline]] inline Plan lay_out(Quill_run& run, intptr_t index, intptr_t first_name, InstructionWriter& out) {
    const Quill_stmt& stmt = run.stmts[index];
    if (stmt.kind <= STMT_DATA) return Plan{nullptr, 0, false};  // passed over without a poll
    const Plan plan = plan_of(run, stmt);
    if (plan.record) {
        out.put(op(Code::record, index));
        return plan;
    }
    const intptr_t first = out.pc;
    const bool polls = run.on_poll != nullptr;
    if (polls) out.put(op(Code::poll, index));
    if (stmt.kind == STMT_RETURN && plan.form != nullptr) out.put(op(Code::check_gosub_open, index));
    if (plan.form != nullptr) copy_instructions(*plan.form, first_name, out);
    const auto named = [&](Code code, intptr_t name) {
        Instruction in = op(code, index);
        in.name = static_cast<uint16_t>(first_name + name);
        return in;
    };
    switch (stmt.kind) {
    case STMT_ASSIGN: {
        const intptr_t target = assigned_name(*plan.form);
        const intptr_t index_count = index_count_of(*plan.form);
        if (index_count == 0 && out.last >= first && out.last_code == Code::remainder_whole_inverse) {
            // A running total's usual last step: the remainder and the store.
            out.change_last(Code::remainder_whole_store);
            out.last_written().name = static_cast<uint16_t>(first_name + target);
            out.put_slot(op(Code::data, index));
            break;
        }
        Instruction in = named(index_count == 0 ? Code::store_scalar : Code::store_element, target);
        in.detail = static_cast<uint8_t>(index_count);
        out.put(in);
        break;
    }
    case STMT_IF: lay_out_if(out, first, index, stmt.target); break;
    case STMT_ELSE:
    case STMT_GOTO: out.put(op(Code::jump, index, stmt.target)); break;
    case STMT_ENDIF: break;
    case STMT_BREAK: out.put(op(plan.form != nullptr ? Code::jump_unless_zero : Code::jump, index, stmt.target)); break;
    case STMT_GOSUB: out.put(op(Code::gosub, index, stmt.target)); break;
    case STMT_RETURN:
        out.put(op(plan.form != nullptr ? Code::return_unless_zero : Code::return_from_gosub, index));
        break;
    case STMT_END: out.put(op(plan.form != nullptr ? Code::end_unless_zero : Code::end, index)); break;
    case STMT_READ: out.put(named(Code::read, 0)); break;
    case STMT_FOR:
        out.put(named(Code::for_start, assigned_name(*plan.form)));
        out.put_slot(op(Code::data, index, run.stmts[index + 1].target));  // past the loop's next
        break;
    case STMT_RESTORE: {
        Instruction in = op(Code::restore, index);
        in.at.target = static_cast<int32_t>(stmt.target);  // a data item
        out.put(in);
        break;
    }
    case STMT_NEXT: {
        // Back to the statement after the loop head. The next polls for its
        // head itself, between its step and the head's test, as the record
        // does.
        Instruction next = named(polls ? Code::next_polled : Code::next, 0);
        next.at.target = static_cast<int32_t>(stmt.target + 1);
        out.put(next);
        Instruction loop{};
        loop.code = Code::data;
        loop.data = run.stmts[stmt.target].detail.loop;
        out.put_slot(loop);
        break;
    }
    default: break;
    }
    return plan;
}

// Jump targets from statement indexes to instructions.
void link_targets(Stream& stream, intptr_t op_count) {
    for (intptr_t pc = 0; pc < op_count; pc += width_of(stream.ops[pc].code)) {
        Instruction& in = stream.ops[pc];
        switch (info_of(in.code).jumps) {
        case Jumps::no: break;
        case Jumps::own: in.at.target = static_cast<int32_t>(stream.pc_of[in.at.target]); break;
        case Jumps::slot: {
            Instruction& slot = stream.ops[pc + 1];
            slot.at.target = static_cast<int32_t>(stream.pc_of[slot.at.target]);
            break;
        }
        }
    }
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
    start_binding(bound.names, table_changes.load(std::memory_order_relaxed));
    bound.limit = context->paren_limit;
    if (bound.rounding_matters) bound.rounding = current_rounding();
    for (intptr_t k = 0; k < name_count; ++k) stream.found[k] = bind_name(context, *stream.names[k], bound.names);
    finish_binding(bound.names);
    for (intptr_t i = 0; i < count; ++i) {
        const Code first = stream.first_code[i];
        if (first == Code::record || first == Code::stop) continue;
        bool ok = true;
        for (intptr_t k = stream.first_name[i]; ok && k < stream.first_name[i + 1]; ++k)
            ok = stream.found[k] != nullptr;
        const CompiledExpression* form = form_of(run.stmts[i]);
        if (ok && form != nullptr) ok = serves_settings(*form, bound.limit);
        stream.ops[stream.pc_of[i]].code = ok ? first : Code::record;
    }
}

// Whether the names found last are still where they were found, under the
// same settings.
inline bool still_bound(const Quill_context* context, const Binding& bound) {
    return still_bound(bound.names) && context->paren_limit == bound.limit &&
           (!bound.rounding_matters || current_rounding() == bound.rounding);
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

uintptr_t stream_runs() { return stream_entries; }

intptr_t build_stream(Quill_run& run) {
    run.stream = nullptr;
    if (!stream_enabled || !run.repeats) return 0;
    const intptr_t count = run.stmt_count;
    if (!compile_loop_starts(run)) return code::out_of_memory;
    // Counted first, then written by the same function.
    InstructionWriter counted{nullptr, 0, 0};
    intptr_t name_count = 0;
    intptr_t in_stream = 0;
    for (intptr_t i = 0; i < count; ++i) {
        const intptr_t first = counted.pc;
        const Plan plan = lay_out(run, i, name_count, counted);
        if (!plan.record && counted.pc > first) ++in_stream;
        name_count += plan.names;
    }
    const intptr_t op_count = counted.pc + 1;  // and the finish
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
    stream->left = static_cast<TextLeft*>(take_memory(run, size(count + 1, sizeof(TextLeft))));
    if (stream->ops == nullptr || stream->pc_of == nullptr || stream->first_name == nullptr ||
        stream->names == nullptr || stream->found == nullptr || stream->first_code == nullptr ||
        stream->left == nullptr)
        return code::out_of_memory;

    InstructionWriter out{stream->ops, 0, op_count};
    intptr_t names = 0;
    for (intptr_t i = 0; i < count; ++i) {
        const Quill_stmt& stmt = run.stmts[i];
        const intptr_t first = out.pc;
        stream->pc_of[i] = first;
        stream->first_name[i] = names;
        const Plan plan = lay_out(run, i, names, out);
        for (intptr_t k = 0; k < plan.names; ++k) {
            stream->names[names + k] = reference_of(run, stmt, k);
            if (stream->names[names + k] == nullptr) return code::out_of_memory;
        }
        names += plan.names;
        if (plan.form != nullptr) {
            if (depends_on_rounding(*plan.form)) stream->bound.rounding_matters = true;
            stream->left[i] = text_left(*plan.form, stmt.text);
        }
        // Statements without instructions of their own have none to turn off.
        stream->first_code[i] = out.pc == first || !out.writes(first) ? Code::stop : out.ops[first].code;
    }
    // The two passes agree, or the stream would run off its block.
    assert(out.pc + 1 == op_count && names == name_count);
    if (out.pc + 1 != op_count || names != name_count) return 0;
    stream->pc_of[count] = out.pc;
    stream->first_name[count] = names;
    out.put(op(Code::finish, count));
    link_targets(*stream, op_count);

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

namespace {

// A next's loop, kept in its slot.
inline const LoopState& loop_of(const Instruction* next) { return *static_cast<const LoopState*>(next[1].data); }

}  // namespace

StreamEnd run_stream(Quill_run& run, Stream& stream, intptr_t index, StreamExit& exit) {
    ++stream_entries;
    Quill_context* const context = run.context;
    const Instruction* const ops = stream.ops;
    // Binding again writes into the same array.
    const Quill_entry* const* const found = stream.found;
    const Quill_stmt* const stmts = run.stmts;
    const TextLeft* const left = stream.left;
    double stack[max_stack];
    double* top = stack;
    // The last statement that evaluated and its value: the context is left as
    // that evaluation left it, but only when someone may look.
    intptr_t pending = -1;
    double pending_value = 0.0;
    const auto leave_pending = [&] {
        if (pending < 0) return;
        leave_context(context, left[pending], pending_value);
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
    // one indirect jump per instruction, each predicted on its own. (Labels
    // as values are a GCC extension, which clang and MinGW share.)
#define QUILL_LABEL_ADDRESS(code, slots, jumps, if_jump) &&at_##code,
    static const void* const labels[] = {QUILL_INSTRUCTIONS(QUILL_LABEL_ADDRESS)};
#undef QUILL_LABEL_ADDRESS
#define QUILL_DISPATCH() goto* labels[static_cast<uint8_t>(in->code)]
#define QUILL_CASE(code) at_##code:
#define QUILL_NEXT        \
    {                     \
        ++in;             \
        QUILL_DISPATCH(); \
    }
// On past an instruction and its slots.
#define QUILL_NEXT_AFTER(code)        \
    {                                 \
        in += width_of(Code::code);   \
        QUILL_DISPATCH();             \
    }
// A statement's condition: the value its instructions left, which the
// context will show.
#define QUILL_TAKE_CONDITION(VALUE) (pending_value = (VALUE), top = stack, pending = in->at.statement, pending_value)
#define QUILL_JUMP(target)   \
    {                        \
        in = ops + (target); \
        QUILL_DISPATCH();    \
    }

    QUILL_DISPATCH();

    QUILL_EXPRESSION_CASES(goto leave_in_expression)
at_stop:  // never in a stream
at_data:  // a slot, passed over by its instruction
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
at_store_scalar:
    if (!store_scalar(const_cast<Quill_entry*>(found[in->name]), top[-1])) goto leave_at_statement;
    pending = in->at.statement;
    pending_value = top[-1];
    top = stack;
    QUILL_NEXT;
at_store_element:
    if (!store_element(const_cast<Quill_entry*>(found[in->name]), in->detail == 2, stack, top[-1]))
        goto leave_at_statement;
    pending = in->at.statement;
    pending_value = top[-1];
    top = stack;
    QUILL_NEXT;
at_jump:
    QUILL_JUMP(in->at.target);
at_jump_if_zero:
    if (QUILL_TAKE_CONDITION(top[-1]) == 0.0) QUILL_JUMP(in->at.target);
    QUILL_NEXT;
at_jump_unless_zero:
    if (QUILL_TAKE_CONDITION(top[-1]) != 0.0) QUILL_JUMP(in->at.target);
    QUILL_NEXT;
at_next: {
    // execute_next without the search: the loop variable is the name its
    // for assigns, found with the others.
    const LoopState& loop = loop_of(in);
    double* variable = step_loop<true>(*const_cast<Quill_entry*>(found[in->name]), loop);
    if (variable == nullptr) goto leave_at_statement;
    if (!loop_finished(loop, *variable)) QUILL_JUMP(in->at.target);
    QUILL_NEXT_AFTER(next);
}
at_next_polled: {
    // The same with the poll before the loop head, whose statement it is,
    // between the step and the head's test (execute_next).
    const LoopState& loop = loop_of(in);
    double* variable = step_loop<true>(*const_cast<Quill_entry*>(found[in->name]), loop);
    if (variable == nullptr) goto leave_at_statement;
    leave_pending();
    const intptr_t result = poll(context, host_data);
    const intptr_t head = stmts[in->at.statement].target;
    if (result != 0) {
        exit.statement = head;
        exit.result = result;
        return StreamEnd::failed;
    }
    if (!still_bound(context, bound) || found[in->name]->attr != loop.attr) {
        // The head finds its variable again and tests it as a record.
        if (!still_bound(context, bound)) bind(run, stream);
        exit.statement = head;
        exit.polled = true;
        return StreamEnd::leave;
    }
    if (!loop_finished(loop, *variable)) QUILL_JUMP(in->at.target);
    QUILL_NEXT_AFTER(next_polled);
}
at_gosub:
    if (!push_return(run, in->at.statement + 1)) goto leave_at_statement;
    QUILL_JUMP(in->at.target);
at_return_from_gosub:
    if (run.gosub_top < 0) goto leave_at_statement;
    QUILL_JUMP(stream.pc_of[run.gosub_stack[run.gosub_top--]]);
at_check_gosub_open:
    if (run.gosub_top < 0) goto leave_at_statement;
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
    if (!read_constant(run, const_cast<Quill_entry*>(found[in->name]))) goto leave_at_statement;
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
    if (target == nullptr) goto leave_at_statement;
    const intptr_t for_index = in->at.statement;
    const Quill_stmt& for_stmt = stmts[for_index];
    *target = top[-1];
    top = stack;
    pending = -1;  // older than what the for leaves
    leave_context(context, left[for_index], *target);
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
    const LoopState& loop = *stmts[for_index + 1].detail.loop;
    // A host function in the limit or step, or the poll, may have changed
    // the table or the variable's marks: the loop head then runs as a
    // record, which finds its variable again and tests it (after finding
    // the names again).
    if (!still_bound(context, bound) || entry->attr != loop.attr) {
        if (!still_bound(context, bound)) bind(run, stream);
        exit.statement = for_index + 1;
        exit.polled = poll != nullptr;
        return StreamEnd::leave;
    }
    if (loop_finished(loop, entry->payload.value)) QUILL_JUMP(in[1].at.target);
    // Past the loop head's own instruction too: its test is made.
    in += width_of(Code::for_start) + 1;
    QUILL_DISPATCH();
}
at_remainder_whole_inverse:
    if (!remainder_by_whole<true>(top[-1], in->constant, in[1].constant)) goto leave_in_expression;
    QUILL_NEXT_AFTER(remainder_whole_inverse);
at_remainder_value_whole_inverse:
    *top = found[in->operand]->payload.value;
    if (!remainder_by_whole<true>(*top, in->constant, in[1].constant)) goto leave_in_expression;
    ++top;
    QUILL_NEXT_AFTER(remainder_value_whole_inverse);
at_remainder_whole_store: {
    double value = top[-1];
    if (!remainder_by_whole<true>(value, in->constant, in[1].constant) ||
        !store_scalar(const_cast<Quill_entry*>(found[in->name]), value)) {
        in += 2;  // the slot that names the statement
        goto leave_at_statement;
    }
    pending = in[2].at.statement;
    pending_value = value;
    top = stack;
    QUILL_NEXT_AFTER(remainder_whole_store);
}
at_apply_values:
    top[0] = found[in->operand]->payload.value;
    top[1] = found[in->at.target]->payload.value;
    top += 2;
    if (!apply_entry(found[in->name], 2, top)) goto leave_in_expression;
    QUILL_NEXT;

// The four fused forms of a comparison that decides an if (lay_out_if).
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
        ++in; /* the slot, which holds the target */          \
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
#undef QUILL_NEXT_AFTER
#undef QUILL_NEXT
#undef QUILL_CASE
#undef QUILL_DISPATCH

leave_in_expression:
    // An expression's instruction gave up: nothing has been stored yet, and
    // the statement is the one whose instructions hold it.
    statement = statement_at(run, stream, in - ops);
    goto leave;
leave_at_statement:
    // A statement's own instruction gave up before it changed anything.
    statement = in->at.statement;
leave:
    top = stack;
    leave_pending();
    exit.statement = statement;
    exit.polled = poll != nullptr;
    return StreamEnd::leave;
}

}  // namespace quill::basic
