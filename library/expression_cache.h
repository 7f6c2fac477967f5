// expression_cache.h - texts that a context evaluates again and again run
// their compiled form instead of being read each time.
//
// Quill, Quill_n, Quill_getargs and Quill_get_parenargs ask here first. A
// text seen for the first time is only noted (a hash, no allocation); seen
// again soon after, it is compiled and kept, and from then on it runs
// compiled. Whatever the compiled form cannot do exactly as the reader does
// (see compiled_expression.h) it leaves to the reader, so every answer from
// here is the reader's answer: same value, result code, cursor and result.
//
// Where the cache lives: the context record's layout is fixed by the C
// interface and has no spare field, so each context gets one slot of a
// fixed table in static storage, found by the context's address. A slot
// holds the hashes of recently seen texts and at most a few dozen compiled
// texts; Quill_term (and Quill_init, which starts a new life at the same
// address) frees them. The slot is used only while its context is, so the
// rule that one context is used by one thread at a time covers it too;
// taking and giving up a slot are the only steps that other threads can
// see, and they are atomic.
//
// Nothing a compiled text holds depends on the context it was compiled in:
// names are looked up, and checked, at every evaluation. So a slot that a
// context left behind without Quill_term can only cost memory (bounded),
// never give a wrong answer to a context that later sits at its address.
#pragma once

#include <cstdint>

#include "quill.h"

namespace quill {

// Evaluates length bytes of text (a NUL inside ends it, as in the reader)
// from the cache: true with *value and the context as evaluate_text leaves
// it after a success, expr_text set to text. False when the caller must read
// the text; nothing has been changed then.
bool evaluate_cached(Quill_context* context, const char* text, intptr_t length, double* value);

// Reads count values at text (white space before it already skipped) as
// Quill_getargs (in_parens false) or, at the byte after the "(",
// Quill_get_parenargs (in_parens true) does. True with the values and the
// context as the scanner leaves them after a success (cursor on the byte
// where the last value ended); false when the caller must read the text,
// with nothing changed.
bool read_values_cached(Quill_context* context, const char* text, intptr_t count, bool in_parens,
                        double* values);

// Frees what the context's slot holds and gives the slot up.
void forget_context(const Quill_context* context);

}  // namespace quill

namespace quill::testing {

// Evaluations that the context's compiled texts have answered since its
// slot was taken: tests make sure the fast path really runs.
long cache_answers(const Quill_context* context);

}  // namespace quill::testing
