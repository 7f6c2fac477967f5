// variable_helpers.h - short ways to fill a context with variables, host
// names and built-in names for the tests of the name table's users.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "name_table.h"
#include "quill.h"

namespace quill_test {

inline Quill_varinfo varinfo(const char* name, intptr_t kind, intptr_t dim1 = 0, intptr_t dim2 = 0,
                             intptr_t is_temp = 0) {
    Quill_varinfo info{};
    std::strncpy(info.name, name, sizeof info.name - 1);
    info.var_kind = kind;
    info.dim1 = dim1;
    info.dim2 = dim2;
    info.is_temp = is_temp;
    return info;
}

inline intptr_t new_scalar(Quill_context* context, const char* name, intptr_t is_temp = 0) {
    Quill_varinfo info = varinfo(name, 0, 0, 0, is_temp);
    return Quill_new_param(context, &info);
}

inline intptr_t new_array(Quill_context* context, const char* name, intptr_t dim1, intptr_t dim2 = 0,
                          intptr_t is_temp = 0) {
    Quill_varinfo info = varinfo(name, dim2 == 0 ? 1 : 2, dim1, dim2, is_temp);
    return Quill_new_param(context, &info);
}

inline double builtin_sin(const double* args) { return std::sin(args[0]); }

// Makes sure the context holds a built-in function sin and a built-in
// constant pi, whether or not the built-in tables are loaded already.
inline void ensure_builtin_names(Quill_context* context) {
    if (quill::find_name(context, "sin") == nullptr) {
        Quill_entry entry{};
        std::strcpy(entry.name, "sin");
        entry.attr = ATTR_FUNCTION;
        entry.payload.function.arg_count = 1;
        entry.payload.function.func.builtin = builtin_sin;
        quill::insert_entry(context, entry);
    }
    if (quill::find_name(context, "pi") == nullptr) {
        Quill_entry entry{};
        std::strcpy(entry.name, "pi");
        entry.attr = ATTR_CONSTANT;
        entry.payload.value = 3.141592653589793;
        quill::insert_entry(context, entry);
    }
}

inline intptr_t QUILL_CALL collect_name(Quill_varinfo* info, void* data) {
    static_cast<std::vector<std::string>*>(data)->push_back(info->name);
    return 1;
}

// The names of the table's variables in enumeration order.
inline std::vector<std::string> variable_names(Quill_context* context) {
    std::vector<std::string> names;
    EXPECT_EQ(Quill_enumerate_param(context, collect_name, &names), 1);
    return names;
}

}  // namespace quill_test
