// loops.cpp - for, next, break and continue. Preparation ties each next,
// break and continue to its loop through the for stack; at run time the
// loop's state (variable name, limit, step) lives in the loop head record
// after the for. A record looks the variable up by name on every pass; the
// stream finds it once with the program's other names (stream.h).

#include <cstring>

#include "assignment.h"
#include "basic/basic.h"
#include "name_table.h"
#include "result_codes.h"

namespace quill::basic {

intptr_t prepare_for(Quill_run& run, const char* p) {
    intptr_t index = append_statement(run, STMT_FOR);
    if (index == UNSET) return code::out_of_memory;
    intptr_t head = append_statement(run, STMT_LOOP_HEAD);
    if (head == UNSET) return code::out_of_memory;
    LoopState* loop = take_record<LoopState>(run);
    if (loop == nullptr) return code::out_of_memory;
    loop->step_text = nullptr;
    loop->limit_compiled = nullptr;
    loop->step_compiled = nullptr;
    loop->limit = 0.0;
    loop->step = 0.0;
    loop->attr = 0;
    loop->element = UNSET;
    loop->variable.name[0] = 0;
    run.stmts[head].detail.loop = loop;

    const char* to = find_word(p, to_word);
    if (is_statement_end(*to)) return code::for_without_to;
    run.stmts[index].text = copy_expression(run, p, to);
    if (run.stmts[index].text == nullptr) return code::out_of_memory;

    const char* limit = skip_blanks(to + 2);
    const char* step = find_word(limit, step_word);
    run.stmts[head].text = copy_expression(run, limit, step);
    if (run.stmts[head].text == nullptr) return code::out_of_memory;
    const char* end = step;
    if (!is_statement_end(*step)) {
        const char* step_text = skip_blanks(step + 4);
        end = find_statement_end(step_text, nullptr);
        loop->step_text = copy_expression(run, step_text, end);
        if (loop->step_text == nullptr) return code::out_of_memory;
    }

    if (run.for_top + 1 >= run.for_stack_size) return code::for_too_deep;
    run.for_stack[++run.for_top] = head;
    run.cursor = end;
    return 0;
}

intptr_t prepare_next(Quill_run& run, const char* p) {
    intptr_t index = append_statement(run, STMT_NEXT);
    if (index == UNSET) return code::out_of_memory;
    if (run.for_top < 0) return code::next_without_for;
    intptr_t head = run.for_stack[run.for_top];
    run.stmts[index].target = head;
    // The breaks of this loop wait in a chain that starts at its head's target.
    for (intptr_t b = run.stmts[head].target; b != UNSET;) {
        intptr_t following = run.stmts[b].target;
        run.stmts[b].target = index + 1;
        b = following;
    }
    run.stmts[head].target = index + 1;
    --run.for_top;
    const char* rest = skip_blanks(p);
    run.cursor = rest;
    return is_statement_end(*rest) ? 0 : code::text_after_next;
}

intptr_t prepare_continue(Quill_run& run, const char* p) {
    intptr_t index = append_statement(run, STMT_CONTINUE);
    if (index == UNSET) return code::out_of_memory;
    intptr_t result = prepare_optional_condition(run, index, p);
    if (result != 0) return result;
    if (run.for_top < 0) return code::continue_without_for;
    run.stmts[index].target = run.for_stack[run.for_top];
    return 0;
}

intptr_t prepare_break(Quill_run& run, const char* p) {
    intptr_t index = append_statement(run, STMT_BREAK);
    if (index == UNSET) return code::out_of_memory;
    intptr_t result = prepare_optional_condition(run, index, p);
    if (result != 0) return result;
    if (run.for_top < 0) return code::break_without_for;
    Quill_stmt& head = run.stmts[run.for_stack[run.for_top]];
    run.stmts[index].target = head.target;
    head.target = index;
    return 0;
}

intptr_t execute_for(Quill_run& run, const Quill_stmt& stmt, intptr_t* /*next*/) {
    Quill_entry* entry = nullptr;
    intptr_t element = UNSET;
    if (stmt.detail.compiled != nullptr && assign_compiled(run.context, *stmt.detail.compiled, stmt.text)) {
        entry = assigned_entry(*stmt.detail.compiled);
        run.inner = 0;
    } else {
        intptr_t result = assign(run.context, stmt.text, run.temporary_variables, &entry, &element, nullptr);
        run.inner = result;
        if (result != 0) return code::for_initial;
    }

    return start_loop(run, stmt, *entry, element);
}

intptr_t start_loop(Quill_run& run, const Quill_stmt& stmt, const Quill_entry& entry, intptr_t element) {
    const Quill_stmt& head = (&stmt)[1];  // the loop head follows its for
    LoopState& loop = *head.detail.loop;
    // The same name as the last start needs no preparing again (the hint
    // it keeps is only where to look first).
    if (std::strcmp(loop.variable.name, entry.name) != 0) prepare_hinted_name(loop.variable, entry.name);
    loop.attr = entry.attr;
    loop.element = element;

    double limit;
    if (checked_evaluation(run, head.text, loop.limit_compiled, &limit) != 0) return code::for_limit;
    loop.limit = limit;
    double step = 1.0;
    if (loop.step_text != nullptr && checked_evaluation(run, loop.step_text, loop.step_compiled, &step) != 0)
        return code::for_step;
    loop.step = step;
    return 0;  // on with the loop head
}

intptr_t execute_loop_head(Quill_run& run, const Quill_stmt& stmt, intptr_t* next) {
    const LoopState& loop = *stmt.detail.loop;
    const double* variable = loop_variable(find_loop_name(run, loop), loop);
    if (variable == nullptr) return code::for_never_run;
    if (loop_finished(loop, *variable)) *next = stmt.target;
    return 0;
}

intptr_t execute_continue(Quill_run& run, const Quill_stmt& stmt, intptr_t* next) {
    bool holds;
    const intptr_t result = optional_condition(run, stmt, code::continue_expression, &holds);
    if (result != 0 || !holds) return result;  // else on with the next statement
    // The step, then back to the loop head, which tests again.
    const intptr_t head_index = stmt.target;
    const LoopState& loop = *run.stmts[head_index].detail.loop;
    if (step_loop(find_loop_name(run, loop), loop) == nullptr) return code::for_never_run;
    *next = head_index;
    return 0;
}

intptr_t execute_break(Quill_run& run, const Quill_stmt& stmt, intptr_t* next) {
    return jump_on_condition(run, stmt, code::break_expression, stmt.target, next);
}

}  // namespace quill::basic
