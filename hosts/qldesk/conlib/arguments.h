// arguments.h - how the console statements read their argument text: lists
// split at commas outside parentheses and quotes, checked expressions,
// variables that receive a value, arrays that hold text (one cp932 byte per
// element, ending with 0), and the prompt of input and sinput.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quill.h"

namespace conlib {

// conlib's own result codes; their messages are in conlib_message.
namespace code {
inline constexpr intptr_t syntax_error = QUILL_SYNTAX_ERROR;
inline constexpr intptr_t too_many_arguments = QUILL_TOO_MANY_TERMS;
inline constexpr intptr_t comma_missing = QUILL_MISSING_COMMA;
inline constexpr intptr_t bad_variable_name = QUILL_BAD_VARIABLE_NAME;
inline constexpr intptr_t out_of_memory = QUILL_OUT_OF_MEMORY;
inline constexpr intptr_t outside_screen = -5000;
inline constexpr intptr_t bad_colour = -5001;
inline constexpr intptr_t text_too_long = -5002;
inline constexpr intptr_t not_a_text_array = -5003;
inline constexpr intptr_t nested_too_deeply = -5004;
}  // namespace code

// Splits text in place at each "," outside parentheses, strings and
// character constants; every piece is trimmed of white space. An empty text
// gives one empty piece.
std::vector<char*> split_arguments(char* text);

bool is_blank(const char* text);
char* skip_blanks(char* text);

// A whole piece as one expression (the evaluator's checks: nothing may be
// left over, parentheses must match).
intptr_t evaluate(Quill_context* context, const char* piece, double& value);

// A scalar variable named alone that does not exist yet is created (with
// the temporary mark when temporary is nonzero), so that input and eval
// work like an assignment. Other pieces are left alone.
intptr_t create_if_missing(Quill_context* context, const char* piece, intptr_t temporary);

// Where a value goes: a scalar or an element of an array (x, a(i), b(i, j)).
// The pointer is valid until a name is added to or removed from the table.
intptr_t find_target(Quill_context* context, char* piece, double*& target);

// A one-dimensional array given by its name alone.
intptr_t find_text_array(Quill_context* context, const char* piece, Quill_varinfo& info);

// The text an array holds: each element's low byte, up to the first 0 or
// the array's end.
std::string array_text(const Quill_varinfo& info);

// Stores bytes and the ending 0; code::text_too_long (nothing written) when
// the array has no room for both.
intptr_t store_text(const Quill_varinfo& info, const std::string& bytes);

// The optional quoted prompt of input and sinput and the ";" or "," behind
// it. text is left behind the separator.
struct Prompt {
    std::string text;
    bool given = false;
    bool with_semicolon = false;
};
intptr_t read_prompt(char*& text, Prompt& prompt);

}  // namespace conlib
