// variable_list.cpp - the variable list's rows, their texts and comparisons.

#include "variable_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

namespace qldesk {
namespace {

// The sign of a - b; the same order as a difference wherever that fits.
int compare_numbers(intptr_t first, intptr_t second) {
    return first < second ? -1 : first > second ? 1 : 0;
}

// Compares case-insensitively through std::tolower; the cast to unsigned char keeps bytes above
// 127, such as UTF-8 parts, valid for tolower. The loop stops at the first difference or at a
// shared terminator, so a prefix sorts first: "ab" against "abc" gives 0 - 'c', which is negative.
int compare_names(const char* first, const char* second) {
    for (;; ++first, ++second) {
        int a = std::tolower(static_cast<unsigned char>(*first));
        int b = std::tolower(static_cast<unsigned char>(*second));
        if (a != b || a == 0) return a - b;
    }
}

// A scalar (kind 0) sorts as 0 in column x, and every other kind sorts by dim1.
intptr_t first_dimension(const Quill_varinfo& info) { return info.var_kind == 0 ? 0 : info.dim1; }
// Only kind 2 sorts by dim2 in column y, and every other row counts as 0.
intptr_t second_dimension(const Quill_varinfo& info) { return info.var_kind == 2 ? info.dim2 : 0; }

}  // namespace

// Resetting the flags means the first click on any column sorts ascending again after a refill.
intptr_t VariableRows::fill(Quill_context* context) {
    rows_.clear();
    sort_descending_ = {};
    return Quill_enumerate_param(context, add_var_row, this);
}

intptr_t QUILL_CALL VariableRows::add_var_row(Quill_varinfo* info, void* rows) {
    auto* self = static_cast<VariableRows*>(rows);
    try {
        // A bad_alloc becomes the result 0 here, so no exception crosses the QUILL_CALL boundary
        // into the library.
        self->rows_.push_back(*info);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

RowTexts VariableRows::texts(size_t index) const {
    const Quill_varinfo& info = rows_[index];
    static const char* const kinds[] = {"通常", "1次元", "2次元"};
    RowTexts texts;
    texts.name = info.name;
    // A kind outside 0..2 gets an empty text instead of an index past the end of kinds.
    texts.kind = info.var_kind >= 0 && info.var_kind <= 2 ? kinds[info.var_kind] : "";
    texts.x = info.var_kind == 1 || info.var_kind == 2 ? std::to_string(info.dim1) : "-";
    texts.y = info.var_kind == 2 ? std::to_string(info.dim2) : "-";
    return texts;
}

int VariableRows::compare(int column, size_t first, size_t second) const {
    const Quill_varinfo& a = rows_[first];
    const Quill_varinfo& b = rows_[second];
    int result = 0;
    switch (column) {
    case column_name: result = compare_names(a.name, b.name); break;
    case column_kind: result = compare_numbers(a.var_kind, b.var_kind); break;
    case column_x: result = compare_numbers(first_dimension(a), first_dimension(b)); break;
    case column_y: result = compare_numbers(second_dimension(a), second_dimension(b)); break;
    default: break;
    }
    // A false flag keeps the ascending result, and negating it reverses the order.
    return sort_descending_[column] ? -result : result;
}

void VariableRows::sort(int column, std::vector<size_t>& order) {
    // A column outside 0..3 is ignored, which also keeps the flag index in range.
    if (column < 0 || column > 3) return;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return compare(column, a, b) < 0; });
    // The flag flips after the sort: the first click (flag false) sorts ascending and sets the
    // flag, so the second click sorts descending and clears it.
    sort_descending_[column] = !sort_descending_[column];
}

}  // namespace qldesk
