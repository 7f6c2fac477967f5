// char_classes.h - the one table of byte classes.
//
// The evaluator, the scanning helpers and the BASIC preparation all classify
// bytes through this table, so a character is a separator, a blank or a name
// character in exactly the same way everywhere.
#pragma once

#include <array>
#include <cstdint>

namespace quill {

enum CharClass : uint16_t {
    CC_LEAD_BYTE = 0x0001,      // cp932 lead bytes 0x81-0x9F, 0xE0-0xFC
    CC_SEPARATOR = 0x0002,      // NUL CR LF ! % & ( ) * + , - / : < = > ^ | ~
    CC_OPERATOR = 0x0004,       // ! % & * + - / < = > ^ | ~
    CC_LEVEL_END = 0x0008,      // NUL and the comma
    CC_STATEMENT_END = 0x0010,  // NUL CR LF and the colon
    CC_UPPER = 0x0020,          // A-Z
    CC_WHITE = 0x0040,          // TAB LF VT FF CR SPACE
    CC_BLANK = 0x0080,          // TAB VT FF SPACE
    CC_DIGIT = 0x0100,          // 0-9
    CC_HEX_DIGIT = 0x0200,      // 0-9 A-F a-f
    CC_LETTER = 0x0400,         // A-Z a-z
    CC_NAME = 0x0800,           // letters, digits and the underscore
};

namespace detail {

constexpr bool in(unsigned c, const char* set) {
    for (const char* p = set;; ++p) {
        if (static_cast<unsigned char>(*p) == c) return true;
        if (*p == 0) return false;
    }
}

constexpr std::array<uint16_t, 256> make_char_classes() {
    std::array<uint16_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        uint16_t bits = 0;
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) bits |= CC_LEAD_BYTE;
        // in() also matches the terminating NUL, which is wanted for these classes.
        if (in(c, "\r\n!%&()*+,-/:<=>^|~")) bits |= CC_SEPARATOR;
        if (c != 0 && in(c, "!%&*+-/<=>^|~")) bits |= CC_OPERATOR;
        if (in(c, ",")) bits |= CC_LEVEL_END;
        if (in(c, "\r\n:")) bits |= CC_STATEMENT_END;
        if (c >= 'A' && c <= 'Z') bits |= CC_UPPER | CC_LETTER | CC_NAME | (c <= 'F' ? CC_HEX_DIGIT : 0);
        if (c >= 'a' && c <= 'z') bits |= CC_LETTER | CC_NAME | (c <= 'f' ? CC_HEX_DIGIT : 0);
        if (c >= '0' && c <= '9') bits |= CC_DIGIT | CC_HEX_DIGIT | CC_NAME;
        if (c == '_') bits |= CC_NAME;
        if (c != 0 && in(c, "\t\n\v\f\r ")) bits |= CC_WHITE;
        if (c != 0 && in(c, "\t\v\f ")) bits |= CC_BLANK;
        table[c] = bits;
    }
    return table;
}

}  // namespace detail

inline constexpr std::array<uint16_t, 256> char_class = detail::make_char_classes();

inline bool has_class(char c, uint16_t bits) {
    return (char_class[static_cast<unsigned char>(c)] & bits) != 0;
}

// Folds A-Z to a-z and leaves every other byte alone (cp932 bytes included).
inline unsigned char fold_case(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (char_class[u] & CC_UPPER) ? static_cast<unsigned char>(u | 0x20) : u;
}

inline const char* skip_white(const char* p) {
    while (has_class(*p, CC_WHITE)) ++p;
    return p;
}

inline const char* skip_blanks(const char* p) {
    while (has_class(*p, CC_BLANK)) ++p;
    return p;
}

}  // namespace quill
