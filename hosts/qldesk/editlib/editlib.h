// editlib.h - the text-edit library of qldesk: cuts the arguments of a
// statement such as pause into pieces (quoted text, expression values
// formatted as print formats them, separators) and assembles text from them.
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

// Kinds of pieces that text_edit hands to its callback.
enum edit_piece_kind : int {
    edit_piece_text = 0,       // the bytes of a double-quoted string
    edit_piece_separator = 1,  // a ";" or "," between items
    edit_piece_value = 2,      // an expression's value, formatted as print does
};

// Called once per piece; returns 0 or a result code, which ends text_edit.
typedef intptr_t (*edit_piece_callback)(const char* piece, size_t length, int kind,
                                        edit_buffer* buffer);

extern "C" {

// Walks the argument text and calls piece for each piece. Returns 0 or a
// result code (of the evaluator, of the callback, or -100).
QUILL_HOST_EXPORT intptr_t text_edit(Quill_context* context, char* text,
                                     edit_piece_callback piece, edit_buffer* buffer);

// Appends a piece; nonzero on success, 0 when memory runs out.
QUILL_HOST_EXPORT int editlib_chain(edit_buffer* buffer, const char* piece, size_t length);

// Frees what the buffer holds and clears it.
QUILL_HOST_EXPORT void editlib_free(edit_buffer* buffer);

}
