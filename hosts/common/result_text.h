// result_text.h - the library's words for a result code, as every host
// shows them: the message of a code, the inner message of an expression's
// code, and which codes carry an inner code (a statement whose expression
// failed).
#pragma once

#include <cstdint>
#include <string>

namespace quill::host {

// -212..-200: an expression inside a statement failed; the program record's
// error_inner holds the evaluator's own code.
inline bool is_statement_wrapper(intptr_t code) { return code >= -212 && code <= -200; }

// The message of any code in the library's table (UTF-8); empty when the
// code has none.
std::string code_message(intptr_t code);

// The message of an expression's code (-1..-32) as it reads inside another
// message; empty for every other code.
std::string inner_code_message(intptr_t code);

}  // namespace quill::host
