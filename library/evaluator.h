// evaluator.h - the expression evaluator as the rest of the library uses it.
//
// evaluate() reads one level at the context's cursor; evaluate_text() runs a
// whole expression exactly as Quill does. Assignment, the scanning helpers
// and every BASIC statement evaluate through these two.
#pragma once

#include <cstdint>

#include "quill.h"
#include "result_codes.h"

namespace quill {

// Evaluates one level starting at context->cursor. Returns 0 with the value
// in context->result and the cursor on the terminator (NUL, "," or the ")"
// that ended the level, not consumed), or a negative result code with the
// cursor at the failing token. Does not reset or check paren_depth.
intptr_t evaluate(Quill_context* context);

// The whole-expression evaluation of Quill: sets expr_text = text, cursor =
// text, paren_depth = 0, evaluates, and requires depth 0 (-4) and the end of
// the text (-1) afterwards. result is 0.0 after any failure.
intptr_t evaluate_text(Quill_context* context, const char* text);

// The state of one reading that is not in the context.
struct Reader {
    Quill_context* context;
    intptr_t nesting;     // open parentheses, argument lists and index lists
    intptr_t failure;     // the result code once a handler failed
    intptr_t host_calls;  // host functions called so far: each may have changed the table
};

// What evaluate does, with the reader's state at hand afterwards.
intptr_t evaluate_level(Reader& reader);

// evaluate_text, counting also the host functions it called: the host
// may have evaluated in this context meanwhile (the cursor then says nothing
// about this text), and the compiled form would leave such a text to the
// reader anyway. Inline: the front door runs it for every text it reads, and
// a call of its own would cost a good part of a short text's reading.
inline intptr_t evaluate_text(Quill_context* context, const char* text, intptr_t& host_calls) {
    context->expr_text = text;
    context->cursor = text;
    context->paren_depth = 0;
    Reader reader{context, 0, 0, 0};
    intptr_t code = evaluate_level(reader);
    host_calls = reader.host_calls;
    if (code == 0 && context->paren_depth != 0) code = code::unbalanced_parentheses;  // "(" never closed
    if (code == 0 && *context->cursor != 0) code = code::syntax_error;              // ended at "," or ")"
    if (code != 0) context->result = 0.0;
    return code;
}

}  // namespace quill
