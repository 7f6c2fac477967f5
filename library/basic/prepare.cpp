// prepare.cpp - reading the program text into prepared statements: the
// scanners for statement ends, words and quoted items, the keyword table,
// line counting, comments, user statements and assignments, and the checks
// at the end of the text. Statement-specific steps live with their statements.

#include <cstring>

#include "basic/basic.h"
#include "memory.h"
#include "result_codes.h"
#include "same_name.h"
#include "scanning.h"

namespace quill::basic {

const char* skip_constant(const char* p) {
    const char* after = skip_char_constant(p);
    // A quote never hides a line end: a stray apostrophe before it would
    // otherwise join two lines and put every later line number out by one.
    for (const char* q = p + 1; q < after; ++q)
        if (*q == '\n' || *q == '\r') return p + 1;
    return after > p ? after : p + 1;
}

const char* skip_string(const char* p) {
    const char* close = skip_string_body(p);
    return *close == '"' ? close + 1 : close;
}

namespace {

intptr_t count_line_feeds(const char* from, const char* to) {
    intptr_t count = 0;
    for (const char* p = from; p < to; ++p)
        if (*p == '\n') ++count;
    return count;
}

bool grow_statements(Quill_run& run) {
    intptr_t capacity = run.stmt_capacity == 0 ? 64 : run.stmt_capacity * 2;
    auto* grown = reallocate_array<Quill_stmt>(run.stmts, static_cast<size_t>(capacity));
    if (grown == nullptr) return false;
    run.stmts = grown;
    run.stmt_capacity = capacity;
    return true;
}

// ---- comments -------------------------------------------------------------

// From after "#" or "rem" to the line end (or a colon when colons end
// comments). No record is made.
intptr_t prepare_comment(Quill_run& run, const char* p) {
    for (;;) {
        char c = *p;
        if (c == 0 || c == '\r' || c == '\n') break;
        if (c == ':' && run.comment_colon_ends) break;
        if (c == '\'') {
            p = skip_constant(p);
        } else if (c == '"' && run.comment_quotes_protect) {
            const char* after = skip_string(p);
            run.line += count_line_feeds(p, after);
            p = after;
        } else {
            p = step_char(p);
        }
    }
    run.cursor = p;
    return 0;
}

// ---- user statements --------------------------------------------------------

// Whether the text begins with the table name (its name_length bytes). A NUL
// on either side before name_length is no match: the caller reads the text's
// byte at name_length next, which must not lie behind the text's end.
bool text_starts_with_name(const char* text, const Quill_user_statement& entry) {
    if (entry.name == nullptr || entry.name_length < 1) return false;
    return same_name(entry.name, text, static_cast<size_t>(entry.name_length), NulInName::never_matches);
}

// The user statement step: p is after the "@" or at a bare statement. -117
// when no entry matches, before anything is appended.
intptr_t prepare_user_statement(Quill_run& run, const char* p) {
    intptr_t start_line = run.line;
    // White space may stand between "@" and the name; line feeds there still count.
    const char* name = skip_white(p);
    run.line += count_line_feeds(p, name);
    const Quill_user_statement* match = nullptr;
    for (intptr_t i = 0; i < run.statement_count; ++i) {
        const Quill_user_statement& entry = run.statements[i];
        if (text_starts_with_name(name, entry) && is_blank_or_end(name[entry.name_length])) {
            match = &entry;
            break;
        }
    }
    if (match == nullptr) {
        run.line = start_line;
        return code::unknown_statement;
    }
    const char* args = skip_blanks(name + match->name_length);
    const char* end = find_statement_end(args, &run.line);
    intptr_t index = append_statement(run, STMT_USER);
    if (index == UNSET) return code::out_of_memory;
    Quill_stmt& stmt = run.stmts[index];
    stmt.line = start_line;
    stmt.u.user.handler = match->handler;
    stmt.u.user.handler_data = match->handler_data;
    stmt.length = static_cast<uintptr_t>(end - args);
    stmt.text = copy_text(args, end);
    stmt.second = allocate_array<char>(stmt.length + 1);
    if (stmt.text == nullptr || stmt.second == nullptr) return code::out_of_memory;
    run.cursor = end;
    return 0;
}

// ---- assignment ---------------------------------------------------------------

intptr_t prepare_assignment(Quill_run& run, const char* p) {
    const char* end = find_statement_end(p, nullptr);
    intptr_t index = append_statement(run, STMT_ASSIGN);
    if (index == UNSET) return code::out_of_memory;
    Quill_stmt& stmt = run.stmts[index];
    stmt.text = copy_expression(run, p, end);
    if (stmt.text == nullptr) return code::out_of_memory;
    stmt.length = std::strlen(stmt.text);
    stmt.second = allocate_array<char>(stmt.length + 1);
    if (stmt.second == nullptr) return code::out_of_memory;
    run.cursor = end;
    return 0;
}

// ---- keywords -------------------------------------------------------------------

using Step = intptr_t (*)(Quill_run&, const char*);

struct Keyword {
    const char* word;
    size_t length;
    Step step;
};

// Tried in this order, so that the longer "endif" is seen before "end".
constexpr Keyword keywords[] = {
    {"continue", 8, prepare_continue},
    {"restore", 7, prepare_restore},
    {"return", 6, prepare_return},
    {"break", 5, prepare_break},
    {"endif", 5, prepare_endif},
    {"gosub", 5, prepare_gosub},
    {"data", 4, prepare_data},
    {"else", 4, prepare_else},
    {"goto", 4, prepare_goto},
    {"next", 4, prepare_next},
    {"read", 4, prepare_read},
    {"skip", 4, prepare_skip},
    {"dim", 3, prepare_dim},
    {"end", 3, prepare_end},
    {"for", 3, prepare_for},
    {"rem", 3, prepare_comment},
    {"if", 2, prepare_if},
    {"on", 2, prepare_on},
};

bool has_statement_table(const Quill_run& run) {
    return run.statements != nullptr && run.statement_count >= 1;
}

// Prepares the statement at p (not blank, not a statement end).
intptr_t prepare_statement(Quill_run& run, const char* p) {
    switch (*p) {
    case '#':
        return prepare_comment(run, p + 1);
    case '$':
        return prepare_label(run, p + 1);
    case '@':
        if (!has_statement_table(run) || run.bare_user_statements) return code::unknown_statement;
        return prepare_user_statement(run, p + 1);
    default:
        break;
    }
    for (const Keyword& keyword : keywords)
        if (word_at(p, keyword.word, keyword.length)) return keyword.step(run, p + keyword.length);
    if (run.bare_user_statements && has_statement_table(run)) {
        intptr_t result = prepare_user_statement(run, p);
        if (result != code::unknown_statement) return result;
    }
    return prepare_assignment(run, p);
}

intptr_t check_end_of_text(Quill_run& run) {
    if (run.if_top >= 0) {
        const Quill_stmt& open_if = run.stmts[run.if_stack[run.if_top]];
        // An if that has had its else reports no line.
        run.line = open_if.target == UNSET ? open_if.line : -1;
        return code::if_without_endif;
    }
    if (run.for_top >= 0) {
        run.line = run.stmts[run.for_stack[run.for_top]].line;
        return code::for_without_next;
    }
    run.line = -1;
    for (int i = 0; i < 5; ++i)
        if (append_statement(run, STMT_EMPTY) == UNSET) return code::out_of_memory;
    return 0;
}

}  // namespace

// ---- scanners -----------------------------------------------------------------

bool word_at(const char* p, const char* word, size_t length) {
    for (size_t k = 0; k < length; ++k)
        if (fold_case(p[k]) != static_cast<unsigned char>(word[k])) return false;
    return is_blank_or_end(p[length]);
}

const char* find_word(const char* from, const char* word, size_t length) {
    intptr_t depth = 0;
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
        } else if (depth == 0 && (p == from || has_class(p[-1], CC_BLANK)) && word_at(p, word, length)) {
            return p;
        }
        p = step_char(p);
    }
}

const char* find_statement_end(const char* from, intptr_t* lines) {
    const char* p = from;
    for (;;) {
        char c = *p;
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

const char* find_plain_end(const char* from) {
    const char* p = from;
    while (!is_statement_end(*p)) p = step_char(p);
    return p;
}

char* copy_text(const char* from, const char* to) {
    size_t length = static_cast<size_t>(to - from);
    char* copy = allocate_array<char>(length + 1);
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, from, length);
    copy[length] = 0;
    return copy;
}

char* copy_expression(const Quill_run& run, const char* from, const char* to) {
    if (!run.strip_expression_spaces) return copy_text(from, to);
    char* copy = allocate_array<char>(static_cast<size_t>(to - from) + 1);
    if (copy == nullptr) return nullptr;
    char* out = copy;
    const char* p = from;
    while (p < to) {
        const char* item_end;
        if (*p == '"') {
            item_end = skip_string(p);
        } else if (*p == '\'') {
            item_end = skip_constant(p);
        } else if (has_class(*p, CC_WHITE)) {
            ++p;
            continue;
        } else {
            item_end = step_char(p);
        }
        // A quoted item found by another scanner may run past the stretch.
        if (item_end > to) item_end = to;
        while (p < item_end) *out++ = *p++;
    }
    *out = 0;
    return copy;
}

intptr_t copy_label_name(const char* from, const char* to, char** out) {
    char* copy = allocate_array<char>(static_cast<size_t>(to - from) + 1);
    if (copy == nullptr) return code::out_of_memory;
    char* write = copy;
    const char* p = from;
    while (p < to) {
        if (has_class(*p, CC_WHITE)) {
            ++p;
        } else if (has_class(*p, CC_NAME)) {
            *write++ = *p++;
        } else if (has_class(*p, CC_LEAD_BYTE) && p + 1 < to) {
            *write++ = *p++;
            *write++ = *p++;
        } else {
            release(copy);
            return code::bad_label;
        }
    }
    *write = 0;
    *out = copy;
    return 0;
}

// ---- records --------------------------------------------------------------------

namespace {

// What each kind owns and whether it names a label.
constexpr uint8_t form_of_kind[STMT_KIND_COUNT] = {
    FORM_NONE,                               // empty
    FORM_TEXT,                               // label
    FORM_NONE,                               // data
    FORM_TEXT | FORM_SECOND,                 // assignment
    FORM_TEXT,                               // dim
    FORM_TEXT,                               // end
    FORM_TEXT,                               // if
    FORM_NONE,                               // else
    FORM_NONE,                               // endif
    FORM_TEXT,                               // for
    FORM_TEXT | FORM_SECOND,                 // loop head
    FORM_NONE,                               // next
    FORM_TEXT,                               // continue
    FORM_TEXT,                               // break
    FORM_TEXT | FORM_RESOLVE,                // goto
    FORM_TEXT | FORM_RESOLVE,                // gosub
    FORM_TEXT | FORM_SECOND | FORM_TARGETS | FORM_RESOLVE,  // on goto
    FORM_TEXT | FORM_SECOND | FORM_TARGETS | FORM_RESOLVE,  // on gosub
    FORM_TEXT,                               // return
    FORM_TEXT,                               // read
    FORM_TEXT | FORM_RESOLVE,                // restore
    FORM_TEXT | FORM_SECOND,                 // user statement
    FORM_TEXT,                               // skip
};

}  // namespace

intptr_t append_statement(Quill_run& run, StmtKind kind) {
    if (run.stmt_count == run.stmt_capacity && !grow_statements(run)) return UNSET;
    intptr_t index = run.stmt_count++;
    Quill_stmt& stmt = run.stmts[index];
    std::memset(&stmt, 0, sizeof stmt);
    stmt.index = static_cast<uintptr_t>(index);
    stmt.line = run.line;
    stmt.kind = kind;
    stmt.form = form_of_kind[kind];
    stmt.target = UNSET;
    stmt.link = UNSET;
    return index;
}

intptr_t prepare_optional_condition(Quill_run& run, intptr_t index, const char* p) {
    const char* start = skip_blanks(p);
    if (is_statement_end(*start)) {
        run.cursor = start;
        return 0;
    }
    const char* end = find_statement_end(start, nullptr);
    run.stmts[index].text = copy_expression(run, start, end);
    if (run.stmts[index].text == nullptr) return code::out_of_memory;
    run.cursor = end;
    return 0;
}

intptr_t prepare_program(Quill_run& run) {
    run.if_top = -1;
    run.for_top = -1;
    run.line = 1;
    const char* p = run.source;
    intptr_t result = 0;
    while (*p != 0) {
        p = skip_blanks(p);
        char c = *p;
        if (is_statement_end(c)) {
            if (c == '\n') ++run.line;
            if (c != 0) ++p;
            continue;
        }
        intptr_t statement_line = run.line;
        run.cursor = p;
        result = prepare_statement(run, p);
        if (result != 0) {
            run.line = statement_line;
            break;
        }
        p = run.cursor;
    }
    if (result == 0) result = check_end_of_text(run);
    release(run.if_stack);
    run.if_stack = nullptr;
    run.for_stack = nullptr;
    return result;
}

void release_run(Quill_run& run) {
    for (intptr_t i = 0; i < run.stmt_count; ++i) {
        Quill_stmt& stmt = run.stmts[i];
        if (stmt.form & FORM_TEXT) release(stmt.text);
        if (stmt.form & FORM_SECOND) release(stmt.second);
        if (stmt.form & FORM_TARGETS) release(stmt.u.on.targets);
        release_compiled(stmt.compiled);
        release_compiled(stmt.compiled_second);
    }
    release(run.stmts);
    run.stmts = nullptr;
    run.stmt_count = 0;
    run.stmt_capacity = 0;
    for (intptr_t i = 0; i < run.data_count; ++i) {
        release(run.data_items[i]);
        if (run.data_compiled != nullptr) release_compiled(run.data_compiled[i]);
    }
    release(run.data_items);
    run.data_items = nullptr;
    release(run.data_compiled);
    run.data_compiled = nullptr;
    run.data_count = 0;
    run.data_capacity = 0;
    release_labels(run);
    release(run.if_stack);
    run.if_stack = nullptr;
    run.for_stack = nullptr;
    release(run.gosub_stack);
    run.gosub_stack = nullptr;
}

}  // namespace quill::basic
