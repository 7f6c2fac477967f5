// front_door.cpp - the exports that evaluate a text a host may pass again
// and again: Quill, Quill_n, Quill_getargs and Quill_get_parenargs.
//
// Each asks the calling thread's compiled texts first (compiled/cache.h);
// otherwise the text is read, and a text read well is noted, so that it is
// compiled when it comes back. Whichever answers, the host sees what reading
// gives: the cache answers only where its form does exactly that.

#include "char_classes.h"
#include "counted_text.h"
#include "evaluator.h"
#include "compiled/cache.h"
#include "quill.h"
#include "result_codes.h"
#include "scanning.h"

namespace quill {
namespace {

// A whole expression text through the gate: length bytes, or up to its NUL
// when negative. read(host_calls, read_length) reads it and tells how many
// host functions it called and how many bytes it read.
template <typename Read>
intptr_t evaluate_through_gate(Quill_context* context, const char* text, intptr_t length, Read read) {
    // An empty counted text is never kept: its address may be null.
    const CacheAnswer answer = length != 0 ? evaluate_cached(context, text, length) : CacheAnswer{false, nullptr};
    if (answer.answered) return 0;
    intptr_t host_calls = 0;
    intptr_t read_length = 0;
    const intptr_t code = read(host_calls, read_length);
    // A host function may have evaluated in this very context meanwhile,
    // and its text would only give up when compiled: such texts are not noted.
    if (code == 0 && host_calls == 0) note_expression(answer.note, text, read_length);
    return code;
}

}  // namespace
}  // namespace quill

using namespace quill;

intptr_t QUILL_CALL Quill(Quill_context* context) {
    const char* text = context->expr_text;
    return evaluate_through_gate(context, text, -1, [&](intptr_t& host_calls, intptr_t& read_length) {
        const intptr_t code = evaluate_text(context, text, host_calls);
        // Read to its end: the cursor gives the length, for free.
        read_length = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(context->cursor) - reinterpret_cast<uintptr_t>(text));
        return code;
    });
}

intptr_t QUILL_CALL Quill_n(Quill_context* context, const char* text, intptr_t length) {
    if (length < 0) {  // no text has a negative length
        context->result = 0.0;
        return code::syntax_error;
    }
    const char* saved_text = context->expr_text;
    // The cache compares the caller's bytes and needs no terminated copy.
    const intptr_t code = evaluate_through_gate(context, text, length, [&](intptr_t& host_calls, intptr_t& read_length) {
        CountedTextCopy copy;
        if (!copy.make(text, length)) {
            context->result = 0.0;
            return code::out_of_memory;
        }
        const intptr_t code = evaluate_text(context, copy.text(), host_calls);
        copy.map_back(context->cursor);
        read_length = length;
        return code;
    });
    context->expr_text = saved_text;  // the caller's text has no NUL to point at
    return code;
}

intptr_t QUILL_CALL Quill_getargs(Quill_context* context, char** text, double* values, intptr_t count) {
    const char* start = skip_white(*text);
    if (read_values_cached(context, start, count, false, values)) {
        *text = writable(context->cursor);
        return 0;
    }
    return read_value_list(context, text, start, values, count);
}

intptr_t QUILL_CALL Quill_get_parenargs(Quill_context* context, char** text, double* values,
                                        intptr_t count) {
    const char* open = skip_white(*text);
    if (*open != '(') return code::open_paren_expected;
    if (read_values_cached(context, open + 1, count, true, values)) {
        *text = writable(context->cursor + 1);  // the cursor stays on the ")"
        return 0;
    }
    return read_parenthesized_list(context, text, open, values, count);
}
