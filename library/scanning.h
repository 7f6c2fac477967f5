// scanning.h - the quoted-item rules shared by every scanner of the library.
//
// Double-quoted strings and character constants protect separators from the
// scanners. These rules exist once, here, and the exported helpers and the
// BASIC preparation both step over quoted items with them.
#pragma once

#include <cstdint>

#include "quill.h"

namespace quill {

// p is on a single quote. Returns the position after the character constant:
// after its closing quote when one is found among the next three bytes (a
// quote escaped by a backslash does not close), else after the opening quote
// and the one byte behind it. Never steps past the terminating NUL.
const char* skip_char_constant(const char* p);

// p is on a double quote. Returns the position of the closing double quote
// (not behind it) or of the terminating NUL. Character constants and cp932
// double-byte characters inside are stepped over whole.
const char* skip_string_body(const char* p);

// The readings of Quill_getargs (values from start, white space before it
// skipped) and Quill_get_parenargs (values inside the "(" at open), *text
// moved as those calls leave it.
intptr_t read_value_list(Quill_context* context, char** text, const char* start, double* values, intptr_t count);
intptr_t read_parenthesized_list(Quill_context* context, char** text, const char* open, double* values,
                                 intptr_t count);

}  // namespace quill
