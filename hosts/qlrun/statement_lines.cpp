// statement_lines.cpp - walks the program statement by statement the way the
// interpreter prepares it, with the interpreter's own scanners and words,
// noting which line feeds it counts.

#include "statement_lines.h"

#include "basic_words.h"
#include "statement_scan.h"

namespace qlrun {
namespace {

using quill::find_comment_end;
using quill::find_plain_end;
using quill::find_statement_end;
using quill::find_word;
using quill::is_statement_end;
using quill::Keyword;
using quill::skip_blanks;
using quill::word_at;

// The end of a data statement: items end at commas, the statement at the
// first statement end outside character constants; double quotes mean
// nothing there.
const char* data_end(const char* p) { return find_comment_end(p, true, false, nullptr); }

// Where the statement at p stops, for a statement that is not a host
// statement. An "if" stops behind "then": what follows is a statement of its
// own, which may be a host statement. qlrun's comments end at the line end
// and their quotes protect nothing.
const char* other_statement_end(const char* p) {
    if (*p == '#') return find_comment_end(p + 1, false, false, nullptr);
    if (*p == '$') return find_plain_end(p + 1);
    if (word_at(p, Keyword::rem_word)) return find_comment_end(p + 3, false, false, nullptr);
    if (word_at(p, Keyword::restore_word) || word_at(p, Keyword::gosub_word) || word_at(p, Keyword::goto_word) ||
        word_at(p, Keyword::dim_word))
        return find_plain_end(p);
    if (word_at(p, Keyword::data_word)) return data_end(p);
    if (word_at(p, Keyword::if_word)) {
        const char* then = find_word(p + 2, quill::then_word);
        return is_statement_end(*then) ? then : then + quill::then_word.length;
    }
    if (word_at(p, Keyword::for_word)) {
        const char* to = find_word(p + 3, quill::to_word);
        if (is_statement_end(*to)) return to;
        const char* step = find_word(skip_blanks(to + quill::to_word.length), quill::step_word);
        return is_statement_end(*step) ? step
                                       : find_statement_end(skip_blanks(step + quill::step_word.length), nullptr);
    }
    if (word_at(p, Keyword::on_word)) {
        const char* jump = find_word(p + 2, Keyword::goto_word);
        if (!is_statement_end(*jump)) return find_statement_end(jump + 4, nullptr);
        jump = find_word(p + 2, Keyword::gosub_word);
        return is_statement_end(*jump) ? jump : find_statement_end(jump + 5, nullptr);
    }
    // else, endif, next, the statements with an optional condition and
    // assignments all end where their strings allow.
    return find_statement_end(p, nullptr);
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
        p = quill::skip_blanks(p);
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
        const char* end = find_statement_end(quill::skip_white(name), nullptr);
        for (const char* q = p + 1; q < end; ++q)
            if (*q == '\n' && ends_line(q)) return span_to(q);
        p = end;
    }
    if (current != line) return std::nullopt;
    return span_to(p);
}

}  // namespace qlrun
