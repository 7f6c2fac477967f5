// builtin_table.h - the static load table of built-in functions and constants.
//
// Quill_init copies these records into every new context. The table is
// grouped by initial letter; the order inside a letter does not matter
// because each bucket is sorted when it is loaded.
#pragma once

#include <cstdint>

#include "quill.h"

namespace quill {

struct BuiltinFunction {
    const char* name;
    intptr_t arg_count;
    Quill_builtin_function body;
};

struct BuiltinConstant {
    const char* name;
    double value;
};

struct LetterLoadRecord {
    const BuiltinFunction* functions;
    const BuiltinConstant* constants;
    intptr_t function_count;
    intptr_t constant_count;
};

// Index 0 is the letter a, 25 the letter z.
extern const LetterLoadRecord builtin_load_table[QUILL_BUCKET_COUNT];

}  // namespace quill
