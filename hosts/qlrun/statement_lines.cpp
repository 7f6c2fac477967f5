// statement_lines.cpp - walks the program statement by statement the way the
// interpreter prepares it, noting which line feeds it counts.

#include "statement_lines.h"

#include "quoted_text.h"

namespace qlrun {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool is_line_break(char c) { return c == '\r' || c == '\n'; }
bool is_statement_end(char c) { return c == '\0' || c == ':' || is_line_break(c); }
bool is_blank_or_end(char c) { return is_blank(c) || is_statement_end(c); }
bool is_white(char c) { return is_blank(c) || is_line_break(c); }

char fold_case(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

const char* skip_blanks(const char* p) {
    while (is_blank(*p)) ++p;
    return p;
}

// Steps over one character, a double-byte one whole; at the NUL it stays, so
// callers stop there through is_statement_end.
const char* step_char(const char* p) { return quill::host::next_character(p); }

// Between statements a character constant never hides a line end: the
// interpreter then steps over the quote alone.
const char* skip_constant(const char* p) {
    const char* after = quill::host::skip_character_constant(p);
    for (const char* q = p + 1; q < after; ++q)
        if (is_line_break(*q)) return p + 1;
    return after;
}

bool word_at(const char* p, const char* word) {
    for (; *word != '\0'; ++word, ++p)
        if (fold_case(*p) != *word) return false;
    return is_blank_or_end(*p);
}

// A word outside parentheses and constants, standing behind a blank (or at
// from); quotes mean nothing here. The word's position or the statement end.
const char* find_word(const char* from, const char* word) {
    int depth = 0;
    const char* p = from;
    for (;;) {
        char c = *p;
        if (is_statement_end(c)) return p;
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == '\'') {
            p = skip_constant(p);
            continue;
        } else if (depth == 0 && (p == from || is_blank(p[-1])) && word_at(p, word)) {
            return p;
        }
        p = step_char(p);
    }
}

// The end of a statement whose strings hide statement ends (the line feeds
// inside them count only in a host statement).
const char* quoted_end(const char* p) {
    for (;;) {
        char c = *p;
        if (is_statement_end(c)) return p;
        if (c == '\'') p = skip_constant(p);
        else if (c == '"') p = quill::host::skip_string(p);
        else p = step_char(p);
    }
}

// The end of a statement that reads no strings (labels, jumps, dim).
const char* plain_end(const char* p) {
    while (!is_statement_end(*p)) p = step_char(p);
    return p;
}

// The end of a statement that steps over constants only (data, comments).
const char* constant_end(const char* p, bool colon_ends) {
    for (;;) {
        char c = *p;
        if (c == '\0' || is_line_break(c) || (colon_ends && c == ':')) return p;
        p = c == '\'' ? skip_constant(p) : step_char(p);
    }
}

// Where the statement at p stops, for a statement that is not a host
// statement. An "if" stops behind "then": what follows is a statement of its
// own, which may be a host statement.
const char* other_statement_end(const char* p) {
    if (*p == '#') return constant_end(p + 1, false);
    if (*p == '$') return plain_end(p + 1);
    if (word_at(p, "rem")) return constant_end(p + 3, false);
    if (word_at(p, "restore") || word_at(p, "gosub") || word_at(p, "goto") || word_at(p, "dim"))
        return plain_end(p);
    if (word_at(p, "data")) return constant_end(p, true);
    if (word_at(p, "if")) {
        const char* then = find_word(p + 2, "then");
        return is_statement_end(*then) ? then : then + 4;
    }
    if (word_at(p, "for")) {
        const char* to = find_word(p + 3, "to");
        if (is_statement_end(*to)) return to;
        const char* step = find_word(skip_blanks(to + 2), "step");
        return is_statement_end(*step) ? step : quoted_end(skip_blanks(step + 4));
    }
    if (word_at(p, "on")) {
        const char* jump = find_word(p + 2, "goto");
        if (!is_statement_end(*jump)) return quoted_end(jump + 4);
        jump = find_word(p + 2, "gosub");
        return is_statement_end(*jump) ? jump : quoted_end(jump + 5);
    }
    // else, endif, next, the statements with an optional condition and
    // assignments all end where their strings allow.
    return quoted_end(p);
}

}  // namespace

std::optional<LineSpan> find_statement_line(const char* text, intptr_t line) {
    if (line < 1) return std::nullopt;
    intptr_t current = 1;
    const char* begin = text;
    // Passes the counted line feed at feed; true once it ends the wanted line.
    auto ends_line = [&](const char* feed) {
        if (current == line) return true;
        ++current;
        begin = feed + 1;
        return false;
    };
    auto span_to = [&](const char* end) {
        return LineSpan{static_cast<size_t>(begin - text), static_cast<size_t>(end - text)};
    };

    const char* p = text;
    while (*p != '\0') {
        p = skip_blanks(p);
        char c = *p;
        if (is_statement_end(c)) {
            if (c == '\n' && ends_line(p)) return span_to(p);
            if (c != '\0') ++p;
            continue;
        }
        if (c != '@') {
            p = other_statement_end(p);
            continue;
        }
        // A host statement: white space may hold line feeds between "@" and
        // its name, and its quoted text may too; all of them count. Outside
        // quotes a line feed would have ended the statement.
        const char* name = p + 1;
        while (is_white(*name)) ++name;
        const char* end = quoted_end(name);
        for (const char* q = p + 1; q < end; ++q)
            if (*q == '\n' && ends_line(q)) return span_to(q);
        p = end;
    }
    if (current != line) return std::nullopt;
    return span_to(p);
}

}  // namespace qlrun
