// data.cpp - data, read, restore, skip and dim. Data items are gathered in
// preparation into one list in program order and stay expression texts
// until read evaluates them; the data pointer moves through that list.
// dim hands its declarations to the array declaration routine.

#include "assignment.h"
#include "basic/basic.h"
#include "evaluator.h"
#include "memory.h"
#include "name_table.h"
#include "result_codes.h"
#include "truncation.h"
#include "variables.h"

namespace quill::basic {
namespace {

bool append_data_item(Quill_run& run, char* item) {
    if (run.data_count == run.data_capacity) {
        intptr_t capacity = run.data_capacity == 0 ? 16 : run.data_capacity * 2;
        auto* grown = reallocate_array<DataItem>(run.data_items, static_cast<size_t>(capacity));
        if (grown == nullptr) return false;
        run.data_items = grown;
        run.data_capacity = capacity;
    }
    run.data_items[run.data_count++] = {item, nullptr, -1, 0.0, 0};
    return true;
}

// End of one data item: the first comma outside parentheses and character
// constants, or the statement end. Double quotes are not special here.
const char* find_item_end(const char* p) {
    intptr_t depth = 0;
    for (;;) {
        char c = *p;
        if (is_statement_end(c)) return p;
        if (c == ',' && depth <= 0) return p;
        if (c == '\'') {
            p = skip_constant(p);
            continue;
        }
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        p = step_char(p);
    }
}

// Where one variable of a read list is stored, found again after the data
// item has been evaluated (a host function may have changed the name table).
struct ReadTarget {
    char name[QUILL_NAME_MAX + 1];
    uintptr_t kind;     // ATTR_SCALAR, ATTR_ARRAY1 or ATTR_ARRAY2
    intptr_t element;   // position in the array storage
};

double* locate(Quill_context* context, const ReadTarget& target) {
    Quill_entry* entry = find_name(context, target.name);
    if (entry == nullptr || !(entry->attr & target.kind)) return nullptr;
    if (target.kind == ATTR_SCALAR) return &entry->payload.value;
    return element_at(*entry, target.element);
}

// Reads one variable of a read list at *p (already past white space) into
// target and moves *p past it and the white space after it.
intptr_t read_variable(Quill_run& run, const char** p, ReadTarget* target) {
    Quill_context* context = run.context;
    const char* s = nullptr;
    intptr_t result = read_name(*p, target->name, &s);
    if (result != 0) return result;

    Quill_entry* entry = find_name(context, target->name);
    if (entry == nullptr) {
        if (*s == '(') return code::undefined_variable;
        if (create_scalar(context, target->name, run.temporary_variables) != 1) return code::variable_failure;
        entry = find_name(context, target->name);
        if (entry == nullptr) return code::variable_failure;
    }

    if (entry->attr & (ATTR_ARRAY1 | ATTR_ARRAY2)) {
        if (*s != '(') return code::open_paren_expected;
        context->cursor = s + 1;
        context->paren_depth = 1;
        result = evaluate(context);
        if (result != 0) return result;
        int64_t i = truncate_to_int64(context->result);
        int64_t j = 0;
        bool two_indices = false;
        if (*context->cursor == ',') {
            ++context->cursor;
            result = evaluate(context);
            if (result != 0) return result;
            j = truncate_to_int64(context->result);
            two_indices = true;
        }
        if (*context->cursor != ')') return code::close_paren_expected;
        s = skip_white(context->cursor + 1);
        // Found again: a host function in an index may have changed the table.
        entry = find_name(context, target->name);
        if (entry == nullptr || (entry->attr & (ATTR_ARRAY1 | ATTR_ARRAY2)) == 0) return code::variable_failure;

        const bool two_dimensional = (entry->attr & ATTR_ARRAY2) != 0;
        if (two_dimensional && !two_indices) return code::missing_comma;
        // A second index of a one-dimensional array is evaluated but has no meaning.
        target->element = element_position(*entry, two_dimensional, i, two_dimensional ? j : 0);
        if (target->element < 0) return code::index_out_of_range;
        target->kind = two_dimensional ? ATTR_ARRAY2 : ATTR_ARRAY1;
    } else if (entry->attr & ATTR_SCALAR) {
        target->kind = ATTR_SCALAR;
        target->element = UNSET;
    } else {
        return code::bad_variable_kind;
    }
    *p = s;
    return 0;
}

}  // namespace

intptr_t prepare_data(Quill_run& run, const char* p) {
    intptr_t index = append_statement(run, STMT_DATA);
    if (index == UNSET) return code::out_of_memory;
    run.stmts[index].target = run.data_count;
    run.has_data_statement = true;
    link_labels_to_data(run, run.data_count);
    const char* item = skip_blanks(p);
    while (!is_statement_end(*item)) {
        const char* end = find_item_end(item);
        char* copy = copy_expression(run, item, end);
        if (copy == nullptr || !append_data_item(run, copy)) return code::out_of_memory;
        if (*end != ',') {
            item = end;
            break;
        }
        // A comma that ends the statement adds no item.
        item = skip_blanks(end + 1);
    }
    run.cursor = item;
    return 0;
}

intptr_t prepare_read(Quill_run& run, const char* p) {
    intptr_t index = append_statement(run, STMT_READ);
    if (index == UNSET) return code::out_of_memory;
    const char* end = find_statement_end(p, nullptr);
    Quill_stmt& stmt = run.stmts[index];
    stmt.text = copy_text(run, p, end);
    if (stmt.text == nullptr) return code::out_of_memory;
    // A read of one scalar name (the usual case) keeps it for the quick path
    // of execute_read; any other list keeps none.
    char name[QUILL_NAME_MAX + 1];
    const char* after = nullptr;
    if (read_name(skip_white(stmt.text), name, &after) == 0 && *after == 0) {
        HintedName* variable = take_record<HintedName>(run);
        if (variable == nullptr) return code::out_of_memory;
        prepare_hinted_name(*variable, name);
        stmt.detail.read_variable = variable;
    }
    run.cursor = end;
    return 0;
}

intptr_t prepare_restore(Quill_run& run, const char* p) {
    intptr_t index = append_statement(run, STMT_RESTORE);
    if (index == UNSET) return code::out_of_memory;
    run.moves_data_pointer = true;
    const char* name = skip_blanks(p);
    if (*name == '$') ++name;
    const char* end = find_plain_end(name);
    char* label = nullptr;
    intptr_t result = copy_label_name(run, name, end, &label);
    if (result != 0) return result;
    if (label[0] == 0) label = nullptr;  // no label: back to the first data item
    run.stmts[index].text = label;
    run.cursor = end;
    return 0;
}

intptr_t prepare_skip(Quill_run& run, const char* p) {
    intptr_t index = append_statement(run, STMT_SKIP);
    if (index == UNSET) return code::out_of_memory;
    run.moves_data_pointer = true;
    return prepare_optional_condition(run, index, p);
}

intptr_t prepare_dim(Quill_run& run, const char* p) {
    intptr_t index = append_statement(run, STMT_DIM);
    if (index == UNSET) return code::out_of_memory;
    const char* end = find_plain_end(p);
    char* copy = copy_text(run, p, end);
    if (copy == nullptr) return code::out_of_memory;
    char* write = copy;
    for (const char* read = p; read < end; ++read)
        if (!has_class(*read, CC_BLANK)) *write++ = *read;
    *write = 0;
    give_back_after(run, write + 1);
    run.stmts[index].text = copy;
    run.cursor = end;
    return 0;
}

namespace {

// The item under the data pointer, evaluated; the pointer moves on.
intptr_t read_item(Quill_run& run, double* value, bool* table_kept = nullptr) {
    if (run.data_pointer >= run.data_count) return code::out_of_data;
    const DataItem& item = run.data_items[run.data_pointer++];
    if (item.constant_depth >= 0 && run.context->paren_limit >= item.constant_depth) {
        // What the compiled form's run would give and leave.
        *value = item.constant;
        leave_constant(run.context, item.text, item.text_length, item.constant);
        run.inner = 0;
        if (table_kept != nullptr) *table_kept = true;
        return 0;
    }
    if (checked_evaluation(run, item.text, item.compiled, value, table_kept) != 0) return code::read_failed;
    return 0;
}

}  // namespace

intptr_t execute_read(Quill_run& run, const Quill_stmt& stmt) {
    if (stmt.detail.read_variable != nullptr) {
        const HintedName& single = *stmt.detail.read_variable;
        // One scalar that exists: what the general path below does for it,
        // without reading the name again.
        Quill_entry* entry = find_hinted(run.context, single);
        if (entry != nullptr && (entry->attr & (ATTR_ARRAY1 | ATTR_ARRAY2)) == 0 && (entry->attr & ATTR_SCALAR)) {
            double value;
            bool table_kept = false;
            intptr_t result = read_item(run, &value, &table_kept);
            if (result != 0) return result;
            if (!table_kept) {
                entry = find_hinted(run.context, single);  // a host function may have changed the table
                if (entry == nullptr || (entry->attr & ATTR_SCALAR) == 0) return code::variable_failure;
            }
            entry->payload.value = value;
            return 0;
        }
    }
    const char* p = skip_white(stmt.text);
    if (is_statement_end(*p)) return 0;
    for (;;) {
        ReadTarget target;
        intptr_t result = read_variable(run, &p, &target);
        if (result != 0) return result;
        double value;
        result = read_item(run, &value);
        if (result != 0) return result;
        double* place = locate(run.context, target);
        if (place == nullptr) return code::variable_failure;
        *place = value;

        if (*p == ',') {
            p = skip_white(p + 1);
            if (is_statement_end(*p)) return code::undefined_variable;
        } else if (is_statement_end(*p)) {
            return 0;
        }
    }
}

intptr_t execute_skip(Quill_run& run, const Quill_stmt& stmt) {
    if (run.data_count == 0) return code::out_of_data;
    int64_t n = 1;
    if (stmt.text != nullptr) {
        double value;
        if (checked_evaluation(run, stmt.text, stmt.detail.compiled, &value) != 0) return code::skip_failed;
        n = truncate_to_int64(value);
    }
    int64_t pointer = run.data_pointer;
    if (n < 0) {
        // Compared this way round so that the most negative count cannot overflow.
        if (n < -pointer) return code::out_of_data;
        run.data_pointer = static_cast<intptr_t>(pointer + n);
    } else if (n > 0) {
        if (n >= static_cast<int64_t>(run.data_count) - pointer) return code::out_of_data;
        run.data_pointer = static_cast<intptr_t>(pointer + n);
    }
    return 0;
}

intptr_t execute_dim(Quill_run& run, const Quill_stmt& stmt) {
    intptr_t result = declare_arrays(run.context, stmt.text, run.temporary_variables);
    run.inner = result;
    return result != 0 ? code::dim_failed : 0;
}

}  // namespace quill::basic
