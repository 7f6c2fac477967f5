// editlib.h - the text-edit library of qldesk: cuts the arguments of a
// statement such as pause into pieces, with the items and formatting of the
// print statement (quoted text, expression values, chr, insspc, str), and
// assembles text from them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quill.h"
#include "shared_export.h"

// The assembled text: length bytes, with room for one more behind them.
struct edit_buffer {
    char* text;
    size_t length;
    size_t capacity;
};

// The longest text that editlib_chain assembles. The text is a message for
// a person, and the cap keeps insspc with a count of billions from asking
// for gigabytes.
inline constexpr size_t editlib_longest_text = size_t{1} << 20;

// Kinds of pieces that text_edit hands to its callback.
enum edit_piece_kind : int {
    edit_piece_text = 0,      // bytes that the items produce
    edit_piece_line_end = 1,  // the line end that print would write behind the items
};

// Called once per piece; returns 0 or a result code, which ends text_edit.
typedef intptr_t (*edit_piece_callback)(const char* piece, size_t length, int kind,
                                        edit_buffer* buffer);

extern "C" {

// Walks the argument text (which it may alter while it works, putting every
// byte back) and calls piece for each piece. Returns 0 or a result code (of
// the evaluator, of the callback, or of the items).
QUILL_HOST_EXPORT intptr_t text_edit(Quill_context* context, char* text,
                                     edit_piece_callback piece, edit_buffer* buffer);

// Appends a piece; nonzero on success, 0 when memory runs out or the text
// would grow past editlib_longest_text.
QUILL_HOST_EXPORT int editlib_chain(edit_buffer* buffer, const char* piece, size_t length);

// Frees what the buffer holds and clears it.
QUILL_HOST_EXPORT void editlib_free(edit_buffer* buffer);

}
