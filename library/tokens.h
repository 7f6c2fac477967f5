// tokens.h - the kinds of token that an expression level is made of, told
// apart by their first byte.
//
// The evaluator dispatches on these kinds and the compiler of expressions
// switches on the same ones, so both read a text token by token alike.
#pragma once

#include <array>
#include <cstdint>

#include "char_classes.h"

namespace quill {

enum TokenKind : uint8_t {
    TOKEN_INVALID,
    TOKEN_NUMBER,
    TOKEN_NAME,
    TOKEN_ADDITIVE,
    TOKEN_MULTIPLICATIVE,
    TOKEN_SINGLE_OPERATOR,
    TOKEN_COMPOUND_OPERATOR,
    TOKEN_OPEN_PAREN,
    TOKEN_CLOSE_PAREN,
    TOKEN_CHAR_CONSTANT,
    TOKEN_CHAR_MEMORY,
    TOKEN_WHITE,
    TOKEN_LEVEL_END,
    TOKEN_KIND_COUNT,
};

// Character memory is named by the half-width katakana 0xB1 (the first
// cell) to 0xDD (the 45th).
inline constexpr unsigned char first_char_memory_byte = 0xB1;
inline constexpr unsigned char last_char_memory_byte = 0xDD;

namespace detail {

constexpr std::array<TokenKind, 256> make_token_kinds() {
    std::array<TokenKind, 256> kinds{};  // TOKEN_INVALID everywhere else
    auto set = [&kinds](const char* bytes, TokenKind kind) {
        for (const char* p = bytes; *p != 0; ++p) kinds[static_cast<unsigned char>(*p)] = kind;
    };
    set(".0123456789", TOKEN_NUMBER);
    for (unsigned c = 'A'; c <= 'Z'; ++c) kinds[c] = kinds[c | 0x20] = TOKEN_NAME;
    set("+-", TOKEN_ADDITIVE);
    set("%*/", TOKEN_MULTIPLICATIVE);
    set("&=^|~", TOKEN_SINGLE_OPERATOR);
    set("!<>", TOKEN_COMPOUND_OPERATOR);
    set("(", TOKEN_OPEN_PAREN);
    set(")", TOKEN_CLOSE_PAREN);
    set("'", TOKEN_CHAR_CONSTANT);
    for (unsigned c = first_char_memory_byte; c <= last_char_memory_byte; ++c) kinds[c] = TOKEN_CHAR_MEMORY;
    set("\t\n\v\f\r ", TOKEN_WHITE);
    set(",", TOKEN_LEVEL_END);
    kinds[0] = TOKEN_LEVEL_END;
    return kinds;
}

}  // namespace detail

// The kind of the token that starts with a byte.
inline constexpr std::array<TokenKind, 256> token_kind = detail::make_token_kinds();

// The kinds agree with the byte classes that the rest of the library reads
// with: a token is white space, a name or the end of a level exactly where
// the classes say so, and the operator kinds cover the operator bytes.
constexpr bool kinds_agree_with_classes() {
    for (unsigned c = 0; c < 256; ++c) {
        const TokenKind kind = token_kind[c];
        const uint16_t classes = char_class[c];
        const bool is_operator = kind == TOKEN_ADDITIVE || kind == TOKEN_MULTIPLICATIVE ||
                                 kind == TOKEN_SINGLE_OPERATOR || kind == TOKEN_COMPOUND_OPERATOR;
        if ((kind == TOKEN_WHITE) != ((classes & CC_WHITE) != 0)) return false;
        if ((kind == TOKEN_LEVEL_END) != ((classes & CC_LEVEL_END) != 0)) return false;
        if ((kind == TOKEN_NAME) != ((classes & CC_LETTER) != 0)) return false;
        if (is_operator != ((classes & CC_OPERATOR) != 0)) return false;
        if ((kind == TOKEN_NUMBER) != (c == '.' || (classes & CC_DIGIT) != 0)) return false;
    }
    return true;
}
static_assert(kinds_agree_with_classes());

inline TokenKind token_kind_of(char first) { return token_kind[static_cast<unsigned char>(first)]; }

}  // namespace quill
