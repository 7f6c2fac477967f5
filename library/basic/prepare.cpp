// prepare.cpp - reading the program text into prepared statements: the
// dispatch on keywords, line counting, comments, user statements and
// assignments, and the checks at the end of the text. The scanners for
// statement ends, words and quoted items and the keywords themselves are
// the language's own (statement_scan.h, basic_words.h), shared with the
// hosts. Statement-specific steps live with their statements.

#include <array>
#include <cstring>
#include <iterator>

#include "basic/basic.h"
#include "memory.h"
#include "result_codes.h"
#include "same_name.h"
#include "scanning.h"

namespace quill::basic {
namespace {

// The work copy must hold a text of length bytes and its NUL.
void need_work_copy(Quill_run& run, size_t length) {
    if (length + 1 > run.work_size) run.work_size = length + 1;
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
    run.cursor = find_comment_end(p, run.comment_colon_ends, run.comment_quotes_protect, &run.line);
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
    UserCall* call = take_record<UserCall>(run);
    if (call == nullptr) return code::out_of_memory;
    call->handler = match->handler;
    call->handler_data = match->handler_data;
    call->length = static_cast<uintptr_t>(end - args);
    stmt.detail.user = call;
    stmt.text = copy_text(run, args, end);
    if (stmt.text == nullptr) return code::out_of_memory;
    need_work_copy(run, call->length);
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
    if (run.on_assign != nullptr) need_work_copy(run, std::strlen(stmt.text));
    run.cursor = end;
    return 0;
}

// ---- keywords -------------------------------------------------------------------

using Step = intptr_t (*)(Quill_run&, const char*);

// Each keyword's step, in Keyword's order (basic_words.h).
struct KeywordStep {
    Keyword keyword;
    Step step;
};

constexpr KeywordStep keyword_steps[] = {
    {Keyword::continue_word, prepare_continue}, {Keyword::restore_word, prepare_restore},
    {Keyword::return_word, prepare_return},     {Keyword::break_word, prepare_break},
    {Keyword::endif_word, prepare_endif},       {Keyword::gosub_word, prepare_gosub},
    {Keyword::data_word, prepare_data},         {Keyword::else_word, prepare_else},
    {Keyword::goto_word, prepare_goto},         {Keyword::next_word, prepare_next},
    {Keyword::read_word, prepare_read},         {Keyword::skip_word, prepare_skip},
    {Keyword::dim_word, prepare_dim},           {Keyword::end_word, prepare_end},
    {Keyword::for_word, prepare_for},           {Keyword::rem_word, prepare_comment},
    {Keyword::if_word, prepare_if},             {Keyword::on_word, prepare_on},
};

constexpr bool steps_in_keyword_order() {
    if (std::size(keyword_steps) != keyword_count) return false;
    for (size_t k = 0; k < keyword_count; ++k)
        if (static_cast<size_t>(keyword_steps[k].keyword) != k) return false;
    return true;
}
static_assert(steps_in_keyword_order());

// The keywords by their first letter, each letter's in table order, so a
// statement is compared only with the keywords that can match it.
struct KeywordsOfLetter {
    uint8_t count;
    uint8_t keyword[4];
};

constexpr auto keywords_by_letter = [] {
    std::array<KeywordsOfLetter, 26> table{};
    for (size_t k = 0; k < keyword_count; ++k) {
        KeywordsOfLetter& letter = table[static_cast<size_t>(keyword_texts[k].word[0] - 'a')];
        letter.keyword[letter.count++] = static_cast<uint8_t>(k);
    }
    return table;
}();

bool has_statement_table(const Quill_run& run) {
    return run.statements != nullptr && run.statement_count >= 1;
}

intptr_t prepare_keyword_or_assignment(Quill_run& run, const char* p) {
    const unsigned letter = fold_case(*p) - 'a';
    if (letter < 26) {
        const KeywordsOfLetter& candidates = keywords_by_letter[letter];
        for (uint8_t k = 0; k < candidates.count; ++k) {
            const KeywordText& keyword = keyword_texts[candidates.keyword[k]];
            if (word_at(p, keyword)) return keyword_steps[candidates.keyword[k]].step(run, p + keyword.length);
        }
    }
    if (run.bare_user_statements && has_statement_table(run)) {
        intptr_t result = prepare_user_statement(run, p);
        if (result != code::unknown_statement) return result;
    }
    return prepare_assignment(run, p);
}

// Prepares the statement at p (not blank, not a statement end). Its
// expressions are compiled when it may run more than once: inside a loop or
// after a label (what is before the first label and outside loops can only
// be reached by running forward, so it runs at most once and reading its
// text then costs less than compiling it).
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
    const bool may_repeat = run.labels.count != 0 || run.for_top >= 0;
    const intptr_t first = run.stmt_count;
    intptr_t result = prepare_keyword_or_assignment(run, p);
    if (result != 0 || !may_repeat) return result;
    run.repeats = true;
    for (intptr_t i = first; i < run.stmt_count; ++i) {
        result = compile_statement(run, run.stmts[i]);
        if (result != 0) return result;
    }
    return 0;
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
    // The labels after the last data statement lead to no data.
    for (intptr_t label = run.labels_before_data; label != UNSET;) {
        intptr_t next = run.stmts[label].target;
        run.stmts[label].target = UNSET;
        label = next;
    }
    run.labels_before_data = UNSET;
    if (run.work_size != 0) {
        run.work = static_cast<char*>(take_memory(run, run.work_size));
        if (run.work == nullptr) return code::out_of_memory;
    }
    return compile_data_items(run);
}

}  // namespace

char* copy_text(Quill_run& run, const char* from, const char* to) {
    return take_text(run, from, static_cast<size_t>(to - from));
}

void give_back_after(Quill_run& run, char* end) {
    // Only the text taken last may give bytes back: nothing lies behind it.
    run.memory.free = end;
}

char* copy_expression(Quill_run& run, const char* from, const char* to) {
    char* copy = copy_text(run, from, to);
    if (copy == nullptr || !run.strip_expression_spaces) return copy;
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
    give_back_after(run, out + 1);
    return copy;
}

intptr_t copy_label_name(Quill_run& run, const char* from, const char* to, char** out) {
    char* copy = copy_text(run, from, to);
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
            return code::bad_label;
        }
    }
    *write = 0;
    give_back_after(run, write + 1);
    *out = copy;
    return 0;
}

// ---- records --------------------------------------------------------------------

intptr_t append_statement(Quill_run& run, StmtKind kind) {
    if (run.stmt_count == run.stmt_capacity && !grow_statements(run)) return UNSET;
    intptr_t index = run.stmt_count++;
    Quill_stmt& stmt = run.stmts[index];
    stmt.kind = kind;
    stmt.chained = 0;
    stmt.line = run.line;
    stmt.text = nullptr;
    stmt.target = UNSET;
    stmt.detail.compiled = nullptr;
    switch (kind) {
    case STMT_GOTO:
    case STMT_GOSUB:
    case STMT_ON_GOTO:
    case STMT_ON_GOSUB:
    case STMT_RESTORE:
        // Chained in program order for the resolution pass.
        if (run.last_reference == UNSET)
            run.first_reference = index;
        else
            run.stmts[run.last_reference].target = index;
        run.last_reference = index;
        break;
    default:
        break;
    }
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
    run.labels_before_data = UNSET;
    run.first_reference = UNSET;
    run.last_reference = UNSET;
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
    release(run.stmts);
    run.stmts = nullptr;
    run.stmt_count = 0;
    run.stmt_capacity = 0;
    release(run.data_items);
    run.data_items = nullptr;
    run.data_count = 0;
    run.data_capacity = 0;
    release_labels(run);
    release(run.if_stack);
    run.if_stack = nullptr;
    run.for_stack = nullptr;
    release(run.gosub_stack);
    run.gosub_stack = nullptr;
    release_memory(run);
    run.work = nullptr;
}

}  // namespace quill::basic
