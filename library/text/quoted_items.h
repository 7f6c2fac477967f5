// quoted_items.h - how every scanner, the library's and the hosts', steps
// over double-quoted strings, character constants and double-byte
// characters, so that separators, braces and line ends inside them are not
// taken for structure. One rule for all: a program splits where the
// interpreter splits it, whoever scans it.
//
// Every function takes a position inside a NUL-terminated byte text and
// never steps past its NUL.
#pragma once

#include "char_classes.h"

namespace quill {

// Steps over one character: a lead byte and the byte after it (never the NUL).
inline const char* step_char(const char* p) { return (has_class(*p, CC_LEAD_BYTE) && p[1] != 0) ? p + 2 : p + 1; }

// p is on a single quote. The closing quote is looked for among the next
// three bytes ('', 'a', '\n', '\'' and 'ab' are stepped over whole); a
// backslash escapes the byte behind it unless it is escaped itself. Returns
// the position behind the closing quote; at the NUL when the text ends
// first; else behind the opening quote and the one byte after it.
inline const char* skip_char_constant(const char* p) {
    bool escaped = false;
    for (int k = 1; k <= 3; ++k) {
        const char c = p[k];
        if (c == 0) return p + k;
        if (c == '\'' && !escaped) return p + k + 1;
        escaped = c == '\\' && !escaped;
    }
    return p + 2;
}

// p is on a double quote. Returns the position of the closing double quote
// (not behind it) or of the NUL. Character constants and double-byte
// characters inside are stepped over whole. A constant that the end of the
// text cuts short does not hide the quote that closes the string: an
// apostrophe near the end, as in "don't", is a plain character.
inline const char* skip_string_body(const char* p) {
    const char* q = p + 1;
    while (*q != 0 && *q != '"') {
        if (*q != '\'') {
            q = step_char(q);
            continue;
        }
        const char* after = skip_char_constant(q);
        if (*after == 0)
            for (const char* r = q + 1; r < after; ++r)
                if (*r == '"') return r;
        q = after;
    }
    return q;
}

// p is on a double quote: the position behind the string (behind its
// closing quote, or at the NUL when it has none).
inline const char* skip_string(const char* p) {
    const char* close = skip_string_body(p);
    return *close == '"' ? close + 1 : close;
}

}  // namespace quill
