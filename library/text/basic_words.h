// basic_words.h - the words of the BASIC language: the statement keywords
// and the words inside statements (if ... then, for ... to ... step). The
// interpreter dispatches on the keywords; no variable, label or host name
// may be one of these words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "same_name.h"
#include "statement_scan.h"

namespace quill {

enum class Keyword : uint8_t {
    continue_word, restore_word, return_word, break_word, endif_word, gosub_word, data_word, else_word,
    goto_word, next_word, read_word, skip_word, dim_word, end_word, for_word, rem_word, if_word, on_word,
};

struct KeywordText {
    const char* word;
    size_t length;
};

// In Keyword's order, which is the order they are tried in: the longer
// "endif" before "end".
inline constexpr KeywordText keyword_texts[] = {
    {"continue", 8}, {"restore", 7}, {"return", 6}, {"break", 5}, {"endif", 5}, {"gosub", 5},
    {"data", 4},     {"else", 4},    {"goto", 4},   {"next", 4},  {"read", 4},  {"skip", 4},
    {"dim", 3},      {"end", 3},     {"for", 3},    {"rem", 3},   {"if", 2},    {"on", 2},
};
inline constexpr size_t keyword_count = sizeof keyword_texts / sizeof keyword_texts[0];
static_assert(keyword_count == static_cast<size_t>(Keyword::on_word) + 1);

inline constexpr const KeywordText& text_of(Keyword keyword) { return keyword_texts[static_cast<size_t>(keyword)]; }

// The words inside statements, which the statements find by find_word.
inline constexpr KeywordText then_word{"then", 4};
inline constexpr KeywordText to_word{"to", 2};
inline constexpr KeywordText step_word{"step", 4};

inline bool word_at(const char* p, const KeywordText& word) { return word_at(p, word.word, word.length); }
inline bool word_at(const char* p, Keyword keyword) { return word_at(p, text_of(keyword)); }
inline const char* find_word(const char* from, const KeywordText& word) {
    return find_word(from, word.word, word.length);
}
inline const char* find_word(const char* from, Keyword keyword) { return find_word(from, text_of(keyword)); }

// True for the BASIC words, case ignored.
inline bool is_basic_word(const char* name) {
    for (const KeywordText& keyword : keyword_texts)
        if (same_name(keyword.word, name)) return true;
    for (const KeywordText& word : {then_word, to_word, step_word})
        if (same_name(word.word, name)) return true;
    return false;
}

}  // namespace quill
