// quoted_text.h - how host-side scanners step over double-quoted strings,
// character constants and double-byte characters, so that braces, quotes,
// semicolons and line breaks inside literals are not taken for structure.
//
// Every function takes a position inside a NUL-terminated byte text and never
// steps past its NUL.
#pragma once

namespace quill::host {

// A cp932 lead byte: it and the byte after it form one character.
inline bool is_lead_byte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The position of the next character: two bytes for a double-byte character,
// otherwise one; the NUL itself is not stepped over.
const char* next_character(const char* position);

// position is on a single quote. A constant closes at the first unescaped
// single quote among the next three bytes ('', 'a', '\n', '\'' and 'ab' are
// stepped over whole); otherwise only the quote and the byte after it are.
const char* skip_character_constant(const char* position);

// position is on a double quote. Gives the closing double quote, or the NUL
// when the string is not closed.
const char* find_string_end(const char* position);

// The position behind the string that opens at position.
const char* skip_string(const char* position);

}  // namespace quill::host
