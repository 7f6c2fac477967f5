// assignment.h - one assignment "target = expression", and array declarations.
#pragma once

#include <cstdint>

#include "quill.h"

namespace quill {

// Reads the name of an assignment target, a declared array or a variable of
// a BASIC read by the expression language's rule (read_expression_name),
// with the white space behind it. Returns 0 with *after on the byte that
// follows, or -29 when the name does not begin with a letter or is longer
// than 33 bytes.
intptr_t read_name(const char* text, char (&name)[QUILL_NAME_MAX + 1], const char** after);

// Performs one assignment. Each output may be null and is written only on
// success: the entry assigned, the element position i + dim1 * j (-1 for a
// scalar) and the index pair ((0, 0) for a scalar, (i, 0) for one dimension).
// Returns 0 or a negative result code.
intptr_t assign(Quill_context* context, const char* text, intptr_t temp_flag,
                Quill_entry** entry_out, intptr_t* element_index_out, intptr_t indices_out[2]);

// Creates the arrays of a declaration list such as "a(10), m(3, 4) = (1, 2)".
// Returns 0 or a negative result code; what was created before a failure stays.
intptr_t declare_arrays(Quill_context* context, const char* text, intptr_t temp_flag);

}  // namespace quill
