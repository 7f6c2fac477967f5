// statement_scan.h - where a BASIC statement ends and where the words
// inside it stand, as the interpreter prepares a program. Hosts that need to
// find a statement again (qlrun naming the line of a failure) scan with
// these very functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "char_classes.h"
#include "quoted_items.h"

namespace quill {

inline bool is_statement_end(char c) { return has_class(c, CC_STATEMENT_END); }
inline bool is_blank_or_end(char c) { return has_class(c, CC_BLANK | CC_STATEMENT_END); }

inline intptr_t count_line_feeds(const char* from, const char* to) {
    intptr_t count = 0;
    for (const char* p = from; p < to; ++p)
        if (*p == '\n') ++count;
    return count;
}

// p on a single quote between statements: the position after the character
// constant, always at least one byte on. A quote never hides a line end: a
// stray apostrophe before it would otherwise join two lines and put every
// later line number out by one.
inline const char* skip_constant(const char* p) {
    const char* after = skip_char_constant(p);
    for (const char* q = p + 1; q < after; ++q)
        if (*q == '\n' || *q == '\r') return p + 1;
    return after > p ? after : p + 1;
}

// True when p starts with word (lower case, length bytes) ignoring ASCII case
// and the byte after it is a blank or a statement end. The comparison stops
// at the NUL.
inline bool word_at(const char* p, const char* word, size_t length) {
    for (size_t k = 0; k < length; ++k)
        if (fold_case(p[k]) != static_cast<unsigned char>(word[k])) return false;
    return is_blank_or_end(p[length]);
}

// The first match of word at parenthesis depth 0, outside character
// constants, preceded by a blank or standing at from; otherwise the
// statement end. Double quotes mean nothing here.
inline const char* find_word(const char* from, const char* word, size_t length) {
    intptr_t depth = 0;
    const char* p = from;
    for (;;) {
        const char c = *p;
        if (is_statement_end(c)) return p;
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == '\'') {
            p = skip_constant(p);
            continue;
        } else if (depth == 0 && (p == from || has_class(p[-1], CC_BLANK)) && word_at(p, word, length)) {
            return p;
        }
        p = step_char(p);
    }
}

// The first statement end outside character constants, double-quoted strings
// and double-byte characters. Line feeds inside double quotes are added to
// *lines when lines is not null.
inline const char* find_statement_end(const char* from, intptr_t* lines) {
    const char* p = from;
    for (;;) {
        const char c = *p;
        if (is_statement_end(c)) return p;
        if (c == '\'') {
            p = skip_constant(p);
        } else if (c == '"') {
            const char* after = skip_string(p);
            if (lines != nullptr) *lines += count_line_feeds(p, after);
            p = after;
        } else {
            p = step_char(p);
        }
    }
}

// The first colon, line end or NUL, stepping by whole characters only.
inline const char* find_plain_end(const char* from) {
    const char* p = from;
    while (!is_statement_end(*p)) p = step_char(p);
    return p;
}

// The end of a comment, from after "#" or "rem": the line end, or a colon
// when colons end comments. Constants are stepped over; double-quoted
// strings too when quotes protect comments, their line feeds added to *lines.
inline const char* find_comment_end(const char* p, bool colon_ends, bool quotes_protect, intptr_t* lines) {
    for (;;) {
        const char c = *p;
        if (c == 0 || c == '\r' || c == '\n') return p;
        if (c == ':' && colon_ends) return p;
        if (c == '\'') {
            p = skip_constant(p);
        } else if (c == '"' && quotes_protect) {
            const char* after = skip_string(p);
            if (lines != nullptr) *lines += count_line_feeds(p, after);
            p = after;
        } else {
            p = step_char(p);
        }
    }
}

}  // namespace quill
