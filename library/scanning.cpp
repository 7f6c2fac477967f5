// scanning.cpp - the helpers with which hosts take their statements apart.
//
// The five text-only scanners, which step over quoted items by the rules of
// quoted_items.h, and the three helpers that read values and variable
// references through the evaluator. None of them reads past the NUL
// that ends the text, whatever the text holds.

#include "scanning.h"

#include "char_classes.h"
#include "evaluator.h"
#include "name_reader.h"
#include "name_table.h"
#include "quill.h"
#include "result_codes.h"
#include "truncation.h"
#include "variables.h"

namespace quill {

namespace {

// p is on a double or single quote; returns the position behind the item (or
// the terminating NUL when the item is not closed).
const char* skip_quoted(const char* p) {
    return *p == '\'' ? skip_char_constant(p) : skip_string(p);
}

bool is_quote(char c) { return c == '"' || c == '\''; }


// A keyword stands alone: at the start of the text or behind white space,
// followed by a blank or a statement end. The comparison stops at the NUL.
bool word_at(const char* text_start, const char* p, const char* word, intptr_t length) {
    if (p != text_start && !has_class(p[-1], CC_WHITE)) return false;
    for (intptr_t k = 0; k < length; ++k) {
        if (p[k] == 0 || fold_case(p[k]) != fold_case(word[k])) return false;
    }
    return has_class(p[length], CC_BLANK | CC_STATEMENT_END);
}

// Reads count comma-separated values from the cursor; an empty value is 0.0.
// The host's count bounds nothing here: every value after the first needs a
// comma in the text, so the loop ends with the text.
intptr_t read_values(Quill_context* context, double* values, intptr_t count) {
    for (intptr_t k = 0; k < count; ++k) {
        if (k > 0) {
            if (*context->cursor != ',') return code::missing_comma;
            ++context->cursor;
        }
        context->cursor = skip_white(context->cursor);
        double value = 0.0;
        if (!has_class(*context->cursor, CC_LEVEL_END)) {
            intptr_t result = evaluate(context);
            if (result != 0) return result;
            value = context->result;
        }
        values[k] = value;
    }
    return 0;
}

// Evaluates one index at the cursor and checks it against its dimension.
intptr_t read_index(Quill_context* context, intptr_t dimension, intptr_t* index) {
    intptr_t result = evaluate(context);
    if (result != 0) return result;
    int64_t value = truncate_to_int64(context->result);
    // Each index is checked as soon as it is read, before the text after it:
    // the host sees -19 for a wrong first index even when the list is cut.
    if (!index_in(value, dimension)) return code::index_out_of_range;
    *index = static_cast<intptr_t>(value);
    return 0;
}

}  // namespace

intptr_t read_value_list(Quill_context* context, char** text, const char* start, double* values, intptr_t count) {
    *text = writable(start);
    context->cursor = start;
    context->paren_depth = 0;
    intptr_t result = read_values(context, values, count);
    if (result != 0) return result;
    // A "(" left open at the end of the text is as unbalanced as a stray ")".
    if (context->paren_depth != 0) return code::unbalanced_parentheses;
    *text = writable(context->cursor);
    return 0;
}

intptr_t read_parenthesized_list(Quill_context* context, char** text, const char* open, double* values,
                                 intptr_t count) {
    *text = writable(open + 1);
    context->cursor = open + 1;
    context->paren_depth = 1;
    if (count < 1) {
        // No values wanted: only "()" is right.
        context->cursor = skip_white(context->cursor);
        context->paren_depth = 0;
    } else {
        intptr_t result = read_values(context, values, count);
        if (result != 0) return result;
    }
    *text = writable(context->cursor);
    if (*context->cursor != ')') return code::close_paren_expected;
    if (context->paren_depth != 0) return code::unbalanced_parentheses;
    *text = writable(context->cursor + 1);
    return 0;
}

}  // namespace quill

using namespace quill;

intptr_t QUILL_CALL Quill_get_paramname(Quill_context* context, char** text, Quill_varinfo* info,
                                        intptr_t* index1, intptr_t* index2) {
    // A host's parameter text may hold more than the name: the name ends at
    // the first byte that no name holds, only blanks are left out (a line
    // end is not), and a longer name is cut and then simply not found.
    char name[QUILL_NAME_MAX + 1];
    const char* p = nullptr;
    read_name_bytes(
        *text, name, &p, [](char c) { return !has_class(c, CC_NAME); },
        [](char c) { return has_class(c, CC_BLANK); }, LongName::is_cut);
    if (Quill_search_param(context, name, info) != 1) return code::variable_failure;

    if (*p != '(') {
        if (info->var_kind != 0) return code::variable_failure;
        *text = writable(p);
        return 0;
    }

    context->cursor = skip_blanks(p + 1);
    context->paren_depth = 1;
    intptr_t first = 0;
    intptr_t result = read_index(context, info->dim1, &first);
    if (result != 0) return result;

    if (*context->cursor == ')') {
        if (info->var_kind != 1) return code::variable_failure;
        *index1 = first;
        *index2 = 1;
        *text = writable(skip_blanks(context->cursor + 1));
        return 0;
    }
    if (*context->cursor != ',') return code::missing_comma;
    ++context->cursor;
    intptr_t second = 0;
    result = read_index(context, info->dim2, &second);
    if (result != 0) return result;
    if (*context->cursor != ')') return code::close_paren_expected;
    if (info->var_kind != 2) return code::variable_failure;
    *index1 = first;
    *index2 = second;
    *text = writable(skip_blanks(context->cursor + 1));
    return 0;
}

namespace {

// Walks a text at its outermost parenthesis level, stepping over quoted items,
// and stops at the first byte for which found(p) holds, or at the NUL (also
// inside unclosed parentheses).
template <typename Found>
char* find_at_outer_level(const char* p, Found found) {
    intptr_t depth = 0;
    while (*p != 0) {
        if (is_quote(*p)) {
            p = skip_quoted(p);
        } else if (*p == '(') {
            ++depth;
            ++p;
        } else if (*p == ')') {
            --depth;
            ++p;
        } else {
            if (depth == 0 && found(p)) return writable(p);
            ++p;
        }
    }
    return writable(p);
}

}  // namespace

char* QUILL_CALL Quill_search_word(const char* text_start, const char* search_from, const char* word,
                                   intptr_t word_length) {
    // An empty word is never found.
    return find_at_outer_level(search_from, [&](const char* p) {
        return word_length > 0 && word_at(text_start, p, word, word_length);
    });
}

char* QUILL_CALL Quill_search_char(const char* text, const char* delimiters) {
    bool is_delimiter[256] = {};
    // The NUL of the set is taken too, so the end of the text always ends the search.
    for (const char* d = delimiters;; ++d) {
        is_delimiter[static_cast<unsigned char>(*d)] = true;
        if (*d == 0) break;
    }
    return find_at_outer_level(text, [&](const char* p) { return is_delimiter[static_cast<unsigned char>(*p)]; });
}

char* QUILL_CALL Quill_stringcopy(char* destination, const char* text, intptr_t size) {
    if (size < 2) return writable(text);
    const char* p = skip_blanks(text);
    if (*p != '"') {
        destination[0] = 0;
        return writable(p);
    }
    ++p;
    intptr_t room = size - 1;  // bytes left before the terminating NUL
    intptr_t written = 0;
    while (*p != 0 && *p != '"') {
        if (has_class(*p, CC_LEAD_BYTE)) {
            // A double-byte character is copied whole or not at all; a lead
            // byte with no trail byte behind it is not copied either, so the
            // copy never ends in half a character.
            if (room - written < 2 || p[1] == 0) break;
            destination[written++] = p[0];
            destination[written++] = p[1];
            p += 2;
        } else {
            if (room - written < 1) break;
            destination[written++] = *p++;
        }
    }
    destination[written] = 0;
    return writable(p);
}

char* QUILL_CALL Quill_getword(const char* text, char* destination, intptr_t size, char** word_start) {
    if (size < 2) return writable(text);
    const char* p = text;
    while (*p != 0 && has_class(*p, CC_WHITE | CC_SEPARATOR)) ++p;
    if (word_start != nullptr) *word_start = writable(p);
    intptr_t room = size - 1;
    intptr_t written = 0;
    for (;;) {
        if (has_class(*p, CC_SEPARATOR)) break;  // the NUL included
        if (has_class(*p, CC_WHITE)) {
            ++p;
            continue;
        }
        if (is_quote(*p)) {
            // Character constants and strings are copied whole, quotes included.
            const char* end = skip_quoted(p);
            if (end - p > room - written) break;
            while (p < end) destination[written++] = *p++;
            continue;
        }
        if (written == room) break;
        destination[written++] = *p++;
    }
    destination[written] = 0;
    return writable(p);
}

intptr_t QUILL_CALL Quill_issep(int byte) {
    return has_class(static_cast<char>(byte & 0xFF), CC_SEPARATOR) ? 1 : 0;
}
