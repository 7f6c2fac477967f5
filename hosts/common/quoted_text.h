// quoted_text.h - how host-side scanners step over double-quoted strings,
// character constants and double-byte characters, so that braces, quotes,
// semicolons and line breaks inside literals are not taken for structure.
// The rules are the language's own (quoted_items.h): a host splits a program
// or a statement where the interpreter would.
//
// Every function takes a position inside a NUL-terminated byte text and never
// steps past its NUL.
#pragma once

#include "quoted_items.h"

namespace quill::host {

// A cp932 lead byte: it and the byte after it form one character.
inline bool is_lead_byte(unsigned char byte) { return has_class(static_cast<char>(byte), CC_LEAD_BYTE); }

// The position of the next character: two bytes for a double-byte character,
// otherwise one; the NUL itself is not stepped over.
inline const char* next_character(const char* position) {
    return *position == '\0' ? position : quill::step_char(position);
}

// position is on a single quote: the position behind the character constant
// ('', 'a', '\n', '\'' and 'ab' are stepped over whole; at the NUL when the
// text ends first; otherwise the quote and the byte after it).
inline const char* skip_character_constant(const char* position) { return quill::skip_char_constant(position); }

// position is on a double quote. Gives the closing double quote, or the NUL
// when the string is not closed.
inline const char* find_string_end(const char* position) { return quill::skip_string_body(position); }

// The position behind the string that opens at position.
inline const char* skip_string(const char* position) { return quill::skip_string(position); }

}  // namespace quill::host
