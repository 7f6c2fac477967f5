// literals.h - the readers of numeric literals and character constants.
//
// Each reader starts at the cursor it is given, pushes the value into the
// level (push_operand applies a pending sign or logical not) and leaves the
// cursor on the first byte after the literal. The evaluator passes its
// context's cursor, the compiler of expressions its own.
#pragma once

#include <cstdint>

namespace quill {

struct Level;

// Most bytes of a number or a name, white space not counted.
inline constexpr intptr_t literal_capacity = 33;

// Cursor on a digit or a period: a decimal number or an unsigned integer
// with a radix suffix (b, o, d, h). Returns 0 or a result code; after an
// error the cursor is still on the first byte, except after a bad radix
// digit, when it is on the byte that ended the literal.
intptr_t read_number(const char*& cursor, Level& level);

// Cursor on a single quote: one byte or one escape between single quotes.
// Returns 0 or a result code with the cursor on the opening quote.
intptr_t read_char_constant(const char*& cursor, Level& level);

// Converts the bytes [first, end) in radix 2, 8, 10 or 16 and pushes the
// value; values saturate at 4294967295. Returns 0, the radix's code for a
// byte that is not one of its digits (-13, -14, -15, -16), or a code of
// push_operand.
intptr_t parse_radix_digits(const char* first, const char* end, int radix, Level& level);

}  // namespace quill
