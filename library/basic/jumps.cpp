// jumps.cpp - goto, gosub, on ... goto/gosub, return and end, and the
// resolution pass that turns every label reference into a record index
// before the program runs. The gosub stack holds the indices to return to.

#include "basic/basic.h"
#include "memory.h"
#include "result_codes.h"
#include "truncation.h"

namespace quill::basic {
namespace {

intptr_t prepare_label_reference(Quill_run& run, StmtKind kind, const char* p) {
    intptr_t index = append_statement(run, kind);
    if (index == UNSET) return code::out_of_memory;
    const char* name = skip_blanks(p);
    if (*name == '$') ++name;
    const char* end = find_plain_end(name);
    intptr_t result = copy_label_name(run, name, end, &run.stmts[index].text);
    if (result != 0) return result;
    run.cursor = end;
    return 0;
}

// Where a jump to the label record at index lands: execution passes over
// label records without a poll, so a jump may as well go past them at once.
intptr_t past_labels(const Quill_run& run, intptr_t index) {
    while (index < run.stmt_count && run.stmts[index].kind == STMT_LABEL) ++index;
    return index;
}

// Resolves the comma-separated label list of an on statement. The list has
// no white space; an item may start with "$".
intptr_t resolve_on(Quill_run& run, Quill_stmt& stmt) {
    OnList& on = *stmt.detail.on;
    char* list = on.labels;
    intptr_t count = 1;
    for (const char* p = list; *p != 0; ++p)
        if (*p == ',') ++count;
    if (static_cast<size_t>(count) > static_cast<size_t>(-1) / sizeof(intptr_t)) return code::out_of_memory;
    on.targets = static_cast<intptr_t*>(take_memory(run, static_cast<size_t>(count) * sizeof(intptr_t)));
    if (on.targets == nullptr) return code::out_of_memory;
    char* item = list;
    for (intptr_t k = 0; k < count; ++k) {
        char* end = item;
        while (*end != ',' && *end != 0) ++end;
        char separator = *end;
        *end = 0;  // the list is ours; cut the item out in place and restore it
        intptr_t label = find_label(run, *item == '$' ? item + 1 : item);
        *end = separator;
        if (label == UNSET) return code::undefined_label;
        on.targets[k] = past_labels(run, label);
        on.count = k + 1;
        item = end + 1;
    }
    return 0;
}

}  // namespace

intptr_t prepare_goto(Quill_run& run, const char* p) { return prepare_label_reference(run, STMT_GOTO, p); }

intptr_t prepare_gosub(Quill_run& run, const char* p) { return prepare_label_reference(run, STMT_GOSUB, p); }

intptr_t prepare_on(Quill_run& run, const char* p) {
    StmtKind kind = STMT_ON_GOTO;
    const char* keyword = find_word(p, Keyword::goto_word);
    size_t keyword_length = 4;
    if (is_statement_end(*keyword)) {
        kind = STMT_ON_GOSUB;
        keyword = find_word(p, Keyword::gosub_word);
        keyword_length = 5;
        if (is_statement_end(*keyword)) return code::on_without_goto;
    }
    intptr_t index = append_statement(run, kind);
    if (index == UNSET) return code::out_of_memory;
    Quill_stmt& stmt = run.stmts[index];
    OnList* on = take_record<OnList>(run);
    if (on == nullptr) return code::out_of_memory;
    *on = {};
    stmt.detail.on = on;
    stmt.text = copy_expression(run, p, keyword);
    if (stmt.text == nullptr) return code::out_of_memory;
    const char* list = keyword + keyword_length;
    const char* end = find_statement_end(list, nullptr);
    on->labels = copy_text(run, list, end);
    if (on->labels == nullptr) return code::out_of_memory;
    char* write = on->labels;
    for (const char* read = on->labels; *read != 0; ++read)
        if (!has_class(*read, CC_WHITE)) *write++ = *read;
    *write = 0;
    give_back_after(run, write + 1);
    run.cursor = end;
    return 0;
}

intptr_t prepare_return(Quill_run& run, const char* p) {
    intptr_t index = append_statement(run, STMT_RETURN);
    if (index == UNSET) return code::out_of_memory;
    return prepare_optional_condition(run, index, p);
}

intptr_t prepare_end(Quill_run& run, const char* p) {
    intptr_t index = append_statement(run, STMT_END);
    if (index == UNSET) return code::out_of_memory;
    return prepare_optional_condition(run, index, p);
}

intptr_t resolve_references(Quill_run& run) {
    // Only the records that name a label, chained in program order by
    // append_statement through their targets.
    for (intptr_t i = run.first_reference; i != UNSET;) {
        Quill_stmt& stmt = run.stmts[i];
        i = stmt.target;  // UNSET after the last
        stmt.target = UNSET;
        intptr_t result = 0;
        switch (stmt.kind) {
        case STMT_GOTO:
        case STMT_GOSUB:
            stmt.target = find_label(run, stmt.text);
            if (stmt.target == UNSET)
                result = code::undefined_label;
            else
                stmt.target = past_labels(run, stmt.target);
            break;
        case STMT_ON_GOTO:
        case STMT_ON_GOSUB:
            result = resolve_on(run, stmt);
            break;
        case STMT_RESTORE: {
            // The first item of the first data statement is item 0.
            intptr_t item = run.has_data_statement ? 0 : UNSET;
            if (stmt.text != nullptr) {
                intptr_t label = find_label(run, stmt.text);
                item = label == UNSET ? UNSET : run.stmts[label].target;
            }
            if (item == UNSET) result = code::no_data_after_label;
            else stmt.target = item;
            break;
        }
        default:
            break;
        }
        if (result != 0) {
            run.line = stmt.line;
            return result;
        }
    }
    return 0;
}

intptr_t execute_gosub(Quill_run& run, const Quill_stmt& stmt, intptr_t* next) {
    if (!push_return(run, index_of(run, stmt) + 1)) return code::gosub_too_deep;
    *next = stmt.target;
    return 0;
}

intptr_t execute_on(Quill_run& run, const Quill_stmt& stmt, intptr_t* next) {
    // The return index is pushed even when the index turns out to be bad.
    if (stmt.kind == STMT_ON_GOSUB) {
        if (!push_return(run, index_of(run, stmt) + 1)) return code::gosub_too_deep;
    }
    const OnList& on = *stmt.detail.on;
    double value;
    if (checked_evaluation(run, stmt.text, on.compiled, &value) != 0) return code::on_index;
    int64_t n = truncate_to_int64(value);
    if (n < 0 || n >= on.count) return code::undefined_label;
    *next = on.targets[n];
    return 0;
}

intptr_t optional_condition(Quill_run& run, const Quill_stmt& stmt, intptr_t failure, bool* holds) {
    *holds = true;
    if (stmt.text == nullptr) return 0;
    double value;
    if (checked_evaluation(run, stmt.text, stmt.detail.compiled, &value) != 0) return failure;
    *holds = value != 0.0;  // else on with the next statement
    return 0;
}

intptr_t execute_return(Quill_run& run, const Quill_stmt& stmt, intptr_t* next) {
    if (run.gosub_top < 0) return code::return_without_gosub;
    bool holds;
    const intptr_t result = optional_condition(run, stmt, code::return_expression, &holds);
    if (result == 0 && holds) *next = run.gosub_stack[run.gosub_top--];
    return result;
}

intptr_t jump_on_condition(Quill_run& run, const Quill_stmt& stmt, intptr_t failure, intptr_t target,
                           intptr_t* next) {
    bool holds;
    const intptr_t result = optional_condition(run, stmt, failure, &holds);
    if (result == 0 && holds) *next = target;
    return result;
}

intptr_t execute_end(Quill_run& run, const Quill_stmt& stmt, intptr_t* next) {
    return jump_on_condition(run, stmt, code::end_expression, run.stmt_count, next);
}

}  // namespace quill::basic
