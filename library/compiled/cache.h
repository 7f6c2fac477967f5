// cache.h - texts that a thread evaluates again and again run their
// compiled form instead of being read each time.
//
// Quill, Quill_n, Quill_getargs and Quill_get_parenargs ask here first. A
// text seen for the first time is only noted (its address and a fingerprint
// of its length and three of its words, no allocation); seen again soon
// after, it is compiled and kept, and from then on it runs compiled. Kept
// texts are found first by the address they were passed at (hosts that
// evaluate one text again mostly pass the same buffer), confirmed against
// the kept bytes. Whatever the
// compiled form cannot do exactly as the reader does (see
// expression.h) it leaves to the reader, so every answer from here
// is the reader's answer: same value, result code, cursor and result.
//
// Where the cache lives: with the calling thread, like the random
// generator's state, so it takes no locks and no other thread ever sees it.
// Nothing a compiled text holds depends on the context it was compiled in
// (names are looked up, and checked, at every evaluation; a name's hint is
// an index checked against the table at hand), so the contexts a thread uses
// share its compiled texts, and a context may move to another thread between
// calls. The notes of texts seen once sit in thread storage (half a
// kilobyte); the compiled texts in a block made at the first text seen twice,
// within a budget of bytes, freed when the thread ends.
#pragma once

#include <cstdint>

#include "quill.h"

namespace quill {

// The place of the calling thread where an expression text read once is
// noted.
struct ExpressionNote;

struct CacheAnswer {
    bool answered;  // by the compiled form
    // Otherwise the caller reads the text and, when the reading succeeds,
    // notes it here with note_expression (which a test that switched the
    // cache off makes harmless: nothing looks at the notes then).
    ExpressionNote* note;
};

// Evaluates an expression text from the cache: length bytes (a NUL inside
// ends it, as in the reader; never 0, since an empty counted text may be at
// a null address), or up to its NUL when length is negative.
// answered: the context is as evaluate_text leaves it after a success,
// expr_text set to text. Otherwise nothing has been changed.
CacheAnswer evaluate_cached(Quill_context* context, const char* text, intptr_t length);

// Notes an expression text that was just read successfully, length its
// bytes (where the reader stopped): the reader gives its length for free,
// so a text seen once costs no strlen. A length of 0 notes nothing, and
// note may then be null.
void note_expression(ExpressionNote* note, const char* text, intptr_t length);

// Reads count values at text (white space before it already skipped) as
// Quill_getargs (in_parens false) or, at the byte after the "(",
// Quill_get_parenargs (in_parens true) does. True with the values and the
// context as the scanner leaves them after a success (cursor on the byte
// where the last value ended); false when the caller must read the text,
// with nothing changed.
bool read_values_cached(Quill_context* context, const char* text, intptr_t count, bool in_parens,
                        double* values);

}  // namespace quill

namespace quill::testing {

// Evaluations that the calling thread's compiled texts have answered: tests
// make sure the fast path really runs.
long cache_answers();

// While false, the calling thread reads every text and keeps nothing, so a
// test can compare the cached path with the reader on the same thread.
void use_cache(bool on);

}  // namespace quill::testing
