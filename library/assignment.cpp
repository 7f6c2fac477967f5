// assignment.cpp - writing values: "target = expression" and array declarations.
//
// Owns the reading of a target name, the assignment routine with its two
// exports, and the declaration list that creates arrays with optional
// initial values.

#include "assignment.h"

#include <cstring>

#include "char_classes.h"
#include "counted_text.h"
#include "evaluator.h"
#include "name_reader.h"
#include "name_table.h"
#include "result_codes.h"
#include "truncation.h"
#include "variables.h"

namespace quill {
namespace {

bool is_array(const Quill_entry& entry) { return (entry.attr & (ATTR_ARRAY1 | ATTR_ARRAY2)) != 0; }

// Evaluates one index or dimension at the cursor, truncated toward zero.
intptr_t evaluate_integer(Quill_context* context, int64_t* value) {
    intptr_t result = evaluate(context);
    if (result != 0) return result;
    *value = truncate_to_int64(context->result);
    return 0;
}

}  // namespace

intptr_t read_name(const char* text, char (&name)[QUILL_NAME_MAX + 1], const char** after) {
    if (read_expression_name(text, name, after) < 0 || !has_class(name[0], CC_LETTER))
        return code::bad_variable_name;
    return 0;
}

intptr_t assign(Quill_context* context, const char* text, intptr_t temp_flag, Quill_entry** entry_out,
                intptr_t* element_index_out, intptr_t indices_out[2]) {
    char name[QUILL_NAME_MAX + 1];
    const char* p = nullptr;
    intptr_t result = read_name(skip_white(text), name, &p);
    if (result != 0) return result;

    Quill_entry* entry = find_name(context, name);
    uintptr_t kind = ATTR_SCALAR;  // of the target, as found before any evaluation
    intptr_t position = -1;        // of the array element written, -1 for a scalar
    int64_t i = 0;
    int64_t j = 0;
    if (entry == nullptr) {
        if (*p != '=') return code::bad_assignment;
        // A refused name is not an error yet: the right-hand side is
        // evaluated first and the lookup after it reports -6.
        if (create_scalar(context, name, temp_flag) == INSERT_NO_MEMORY) return code::variable_failure;
    } else if (entry->attr & ATTR_SCALAR) {
        if (*p != '=') return code::bad_assignment;
    } else if (!is_array(*entry)) {
        return code::variable_failure;  // a function or a constant
    } else {
        if (*p != '(') return code::open_paren_expected;
        context->cursor = p + 1;
        context->paren_depth = 1;
        kind = entry->attr & (ATTR_ARRAY1 | ATTR_ARRAY2);
        bool two_dimensions = kind == ATTR_ARRAY2;
        if (two_dimensions) {
            result = evaluate_integer(context, &i);
            if (result != 0) return result;
            if (*context->cursor != ',') return code::missing_comma;
            ++context->cursor;
        }
        result = evaluate_integer(context, two_dimensions ? &j : &i);
        if (result != 0) return result;
        if (*context->cursor != ')') return code::close_paren_expected;
        ++context->cursor;
        // Found again: a host function in an index may have changed the table.
        entry = find_name(context, name);
        if (entry == nullptr || (entry->attr & kind) == 0) return code::variable_failure;
        position = element_position(*entry, two_dimensions, i, j);
        if (position < 0) return code::index_out_of_range;
        p = skip_white(context->cursor);
        if (*p != '=') return code::bad_assignment;
    }

    result = evaluate_text(context, p + 1);
    if (result != 0) return result;

    // The target is looked up again, as read does: a host function in the
    // value may have removed or replaced it, a new name may have been
    // refused, and the bucket array may have moved since.
    entry = find_name(context, name);
    double* target = assignment_target(entry, kind, position);
    if (target == nullptr) {
        context->result = 0.0;
        return code::variable_failure;
    }
    *target = context->result;

    if (entry_out != nullptr) *entry_out = entry;
    if (element_index_out != nullptr) *element_index_out = position;
    if (indices_out != nullptr) {
        indices_out[0] = static_cast<intptr_t>(i);
        indices_out[1] = static_cast<intptr_t>(j);
    }
    return 0;
}

namespace {

// Reads "= (v, v, ...)" into the array just created under name, of count
// elements; p is on the "=". Leaves *after on the byte behind the list and
// its white space. A huge count costs nothing: every value needs text of its
// own, so the loop ends with the list.
intptr_t read_initial_values(Quill_context* context, const char* name, const char* p, intptr_t count,
                             const char** after) {
    p = skip_white(p + 1);
    if (*p != '(') return code::open_paren_expected;
    context->cursor = p + 1;
    context->paren_depth = 1;
    bool closed = false;
    for (intptr_t k = 0; k < count; ++k) {
        intptr_t result = evaluate(context);
        if (result != 0) return result;
        // Found again for every value: a host function in it may have
        // removed or replaced the array.
        Quill_entry* array = find_name(context, name);
        double* element = array != nullptr && is_array(*array) ? element_at(*array, k) : nullptr;
        if (element == nullptr) return code::variable_failure;
        *element = context->result;
        if (*context->cursor == ')') {
            closed = true;
            break;
        }
        if (*context->cursor != ',') return code::missing_comma;
        ++context->cursor;
    }
    // Every element had its value and a comma still followed the last one.
    if (!closed) return code::missing_comma;
    *after = skip_white(context->cursor + 1);
    return 0;
}

}  // namespace

intptr_t declare_arrays(Quill_context* context, const char* text, intptr_t temp_flag) {
    const char* p = skip_white(text);
    while (*p != 0) {
        char name[QUILL_NAME_MAX + 1];
        intptr_t result = read_name(p, name, &p);
        if (result != 0) return result;
        if (find_name(context, name) != nullptr) return code::name_exists;
        if (*p != '(') return code::open_paren_expected;

        context->cursor = p + 1;
        context->paren_depth = 1;
        int64_t dim1 = 0;
        int64_t dim2 = 1;
        result = evaluate_integer(context, &dim1);
        if (result != 0) return result;
        bool two_dimensions = *context->cursor == ',';
        if (two_dimensions) {
            ++context->cursor;
            result = evaluate_integer(context, &dim2);
            if (result != 0) return result;
        }
        if (*context->cursor != ')') return code::close_paren_expected;
        p = skip_white(context->cursor + 1);

        // Dimensions below 1 are refused like an empty array: a negative one
        // would leave an array whose indices no bounds check can trust. A
        // dimension beyond the pointer width cannot be stored, let alone
        // allocated.
        if (dim1 < 1 || dim2 < 1 || dim1 > INTPTR_MAX || dim2 > INTPTR_MAX) return code::variable_failure;
        Quill_entry array{};
        std::memcpy(array.name, name, sizeof name);
        array.attr = (two_dimensions ? ATTR_ARRAY2 : ATTR_ARRAY1) | (temp_flag != 0 ? ATTR_TEMP : 0);
        array.payload.array.dim1 = static_cast<intptr_t>(dim1);
        array.payload.array.dim2 = static_cast<intptr_t>(dim2);
        if (insert_entry(context, array) != INSERT_DONE) return code::variable_failure;

        if (*p == '=') {
            result = read_initial_values(context, name, p, array.payload.array.dim1 * array.payload.array.dim2, &p);
            if (result != 0) return result;
            if (*p != 0 && *p != ',') return code::missing_comma;
        } else if (*p != 0 && *p != ',') {
            return code::equal_sign_expected;
        }
        if (*p == ',') p = skip_white(p + 1);
    }
    return 0;
}

}  // namespace quill

using namespace quill;

intptr_t QUILL_CALL Quill_substitution(Quill_context* context, const char* text, intptr_t temp_flag,
                                       Quill_varinfo* info_out, intptr_t* index1_out, intptr_t* index2_out) {
    Quill_entry* entry = nullptr;
    intptr_t indices[2] = {0, 0};
    intptr_t result = assign(context, text, temp_flag, &entry, nullptr, indices);
    if (result != 0) return result;
    if (info_out != nullptr) describe_variable(*entry, info_out, false);
    if (index1_out != nullptr) *index1_out = indices[0];
    if (index2_out != nullptr) *index2_out = indices[1];
    return 0;
}

intptr_t QUILL_CALL Quill_substitution_n(Quill_context* context, const char* text, intptr_t length,
                                         intptr_t temp_flag, Quill_varinfo* info_out, intptr_t* index1_out,
                                         intptr_t* index2_out) {
    // A negative length names no text at all.
    if (length < 0) return code::syntax_error;
    CountedTextCopy copy;
    if (!copy.make(text, length)) return code::out_of_memory;
    intptr_t result = Quill_substitution(context, copy.text(), temp_flag, info_out, index1_out, index2_out);
    // The context never keeps a pointer into the copy that goes away.
    copy.map_back(context->cursor);
    copy.map_back(context->expr_text);
    return result;
}
