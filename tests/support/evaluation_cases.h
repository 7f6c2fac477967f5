// evaluation_cases.h - tables of (expression, expected code, expected value)
// and small helpers that put test names into a context's name table.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "name_table.h"
#include "quill.h"
#include "test_context.h"

namespace quill_test {

struct Case {
    const char* text;
    intptr_t code;
    double value = 0.0;
};

// Evaluates every case with Quill; a failure must leave result at 0.0.
inline void expect_cases(TestContext& context, std::initializer_list<Case> cases) {
    // A case that expects a nonzero code must leave the value at exactly 0.0, whatever the case's
    // own value says, since that value is only read for code 0.
    for (const Case& c : cases) {
        Evaluation got = context.eval(c.text);
        EXPECT_EQ(got.code, c.code) << "expression: " << c.text;
        if (c.code != 0) {
            EXPECT_EQ(got.value, 0.0) << "expression: " << c.text;
        } else if (c.value != got.value) {
            EXPECT_DOUBLE_EQ(got.value, c.value) << "expression: " << c.text;
        }
    }
}

struct CursorCase {
    const char* text;
    intptr_t code;
    ptrdiff_t cursor;  // offset from the start of the text
};

inline void expect_cursors(TestContext& context, std::initializer_list<CursorCase> cases) {
    for (const CursorCase& c : cases) {
        Evaluation got = context.eval(c.text);
        EXPECT_EQ(got.code, c.code) << "expression: " << c.text;
        // The cursor is measured from expr_text, so the expected offset counts from the first byte
        // of the text the call read.
        EXPECT_EQ(context->cursor - context->expr_text, c.cursor) << "expression: " << c.text;
    }
}

inline Quill_entry named_entry(const char* name, uintptr_t attr) {
    Quill_entry entry;
    // Zeroing the whole entry leaves every payload field the caller does not set at zero, and
    // every name byte behind the copied name NUL.
    std::memset(&entry, 0, sizeof entry);
    std::strncpy(entry.name, name, QUILL_NAME_MAX);
    entry.attr = attr;
    return entry;
}

inline void add_value(TestContext& context, const char* name, double value, uintptr_t attr = ATTR_SCALAR) {
    Quill_entry entry = named_entry(name, attr);
    entry.payload.value = value;
    // ASSERT_EQ only leaves this helper, so a failed insert does not stop the calling test by
    // itself.
    ASSERT_EQ(quill::insert_entry(context.get(), entry), quill::INSERT_DONE) << name;
}

// Creates an array and returns its element storage (zeroed).
inline double* add_array(TestContext& context, const char* name, intptr_t dim1, intptr_t dim2 = 1) {
    // dim2 of 1 makes a one-dimensional array, as the table checks require of ATTR_ARRAY1.
    Quill_entry entry = named_entry(name, dim2 == 1 ? ATTR_ARRAY1 : ATTR_ARRAY2);
    entry.payload.array.dim1 = dim1;
    entry.payload.array.dim2 = dim2;
    // The storage is made by insert_entry, so it is read back from the table; a function with a
    // return value cannot use ASSERT, hence nullptr.
    if (quill::insert_entry(context.get(), entry) != quill::INSERT_DONE) return nullptr;
    return quill::find_name(context.get(), name)->payload.array.data;
}

inline void add_builtin(TestContext& context, const char* name, intptr_t arg_count,
                        Quill_builtin_function body) {
    Quill_entry entry = named_entry(name, ATTR_FUNCTION);
    entry.payload.function.arg_count = arg_count;
    entry.payload.function.func.builtin = body;
    // is_user 0 makes the entry's body func.builtin; add_host sets 1 to use func.host with its
    // user_data.
    entry.payload.function.is_user = 0;
    ASSERT_EQ(quill::insert_entry(context.get(), entry), quill::INSERT_DONE) << name;
}

inline void add_host(TestContext& context, const char* name, intptr_t arg_count, Quill_host_function body,
                     intptr_t user_data = 0) {
    Quill_entry entry = named_entry(name, ATTR_FUNCTION);
    entry.payload.function.arg_count = arg_count;
    entry.payload.function.func.host = body;
    entry.payload.function.is_user = 1;
    entry.payload.function.user_data = user_data;
    ASSERT_EQ(quill::insert_entry(context.get(), entry), quill::INSERT_DONE) << name;
}

}  // namespace quill_test
