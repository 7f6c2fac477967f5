// conditionals.cpp - if, else and endif: matching blocks with the if stack
// while the source is prepared, giving every if its false target and every
// else the index past its endif. The execution loop (run.cpp) follows them.

#include "basic/basic.h"
#include "result_codes.h"

namespace quill::basic {
namespace {

// Gives the same false target to the chained ifs directly before record `from`.
void pass_target_to_chain(Quill_run& run, intptr_t from, intptr_t target) {
    for (intptr_t i = from - 1; i >= 0; --i) {
        Quill_stmt& stmt = run.stmts[i];
        if (stmt.kind != STMT_IF || !stmt.chained) break;
        stmt.target = target;
    }
}

// The then-part of a single-line jump: "$" and a label, made a goto record.
intptr_t prepare_jump(Quill_run& run, const char* after_dollar) {
    const char* end = find_plain_end(after_dollar);
    intptr_t index = append_statement(run, STMT_GOTO);
    if (index == UNSET) return code::out_of_memory;
    intptr_t result = copy_label_name(run, after_dollar, end, &run.stmts[index].text);
    if (result != 0) return result;
    run.cursor = end;
    return 0;
}

intptr_t text_after_block_word(Quill_run& run, const char* p, intptr_t failure) {
    const char* rest = skip_blanks(p);
    run.cursor = rest;
    return is_statement_end(*rest) ? 0 : failure;
}

}  // namespace

intptr_t prepare_if(Quill_run& run, const char* p) {
    const char* then = find_word(p, then_word);
    if (is_statement_end(*then)) return code::if_without_then;
    intptr_t index = append_statement(run, STMT_IF);
    if (index == UNSET) return code::out_of_memory;
    run.stmts[index].text = copy_expression(run, p, then);
    if (run.stmts[index].text == nullptr) return code::out_of_memory;

    const char* part = skip_blanks(then + 4);
    if (is_statement_end(*part)) {
        // A block: the false target is set by its else or endif.
        if (run.if_top + 1 >= run.if_stack_size) return code::if_too_deep;
        run.if_stack[++run.if_top] = index;
        run.cursor = part;
        return 0;
    }

    if (word_at(part, Keyword::else_word) || word_at(part, Keyword::endif_word)) return code::else_after_then;
    // The then-part is one statement; skip the records it will add.
    intptr_t target = index + 2;
    if (*part == '#' || word_at(part, "rem", 3)) target = index + 1;
    else if (word_at(part, "for", 3)) target = index + 3;
    run.stmts[index].target = target;
    if (word_at(part, Keyword::if_word)) {
        // The chain gets its target once, from the if that ends it, so a long
        // chain is walked once and not once per link.
        run.stmts[index].chained = 1;
    } else {
        pass_target_to_chain(run, index, target);
    }

    if (*part == '$') return prepare_jump(run, part + 1);
    run.cursor = part;
    return 0;
}

intptr_t prepare_else(Quill_run& run, const char* p) {
    intptr_t index = append_statement(run, STMT_ELSE);
    if (index == UNSET) return code::out_of_memory;
    if (run.if_top < 0) return code::else_without_if;
    intptr_t open_if = run.if_stack[run.if_top];
    if (run.stmts[open_if].target != UNSET) return code::else_without_if;
    run.stmts[open_if].target = index + 1;
    pass_target_to_chain(run, open_if, index + 1);
    return text_after_block_word(run, p, code::text_after_else);
}

intptr_t prepare_endif(Quill_run& run, const char* p) {
    intptr_t index = append_statement(run, STMT_ENDIF);
    if (index == UNSET) return code::out_of_memory;
    if (run.if_top < 0) return code::endif_without_if;
    intptr_t open_if = run.if_stack[run.if_top];
    intptr_t false_target = run.stmts[open_if].target;
    if (false_target != UNSET) {
        run.stmts[false_target - 1].target = index + 1;  // the else
    } else {
        run.stmts[open_if].target = index + 1;
        pass_target_to_chain(run, open_if, index + 1);
    }
    --run.if_top;
    return text_after_block_word(run, p, code::text_after_endif);
}

}  // namespace quill::basic
