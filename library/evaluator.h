// evaluator.h - the expression evaluator as the rest of the library uses it.
//
// evaluate() reads one level at the context's cursor; evaluate_text() runs a
// whole expression exactly as Quill does. Assignment, the scanning helpers
// and every BASIC statement evaluate through these two.
#pragma once

#include <cstdint>

#include "quill.h"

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

// The same, telling also whether a host function was called: the host may
// have evaluated in this context meanwhile (the cursor then says nothing
// about this text), and the compiled form would leave such a text to the
// reader anyway.
intptr_t evaluate_text(Quill_context* context, const char* text, bool& called_host);

}  // namespace quill
