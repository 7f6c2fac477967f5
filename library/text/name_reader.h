// name_reader.h - the one rule for reading a name out of a text.
//
// A name is the bytes up to the byte that ends it, with the bytes that are
// skipped (white space) left out wherever they stand: "a b" is the name ab.
// Its readers differ only in what ends a name, what is skipped and what a
// name longer than QUILL_NAME_MAX bytes means; each says so by the rule it
// passes. The library's readers and the hosts' print items share this file.
#pragma once

#include <cstdint>

#include "char_classes.h"
#include "quill.h"

namespace quill {

enum class LongName : uint8_t {
    fails,   // more bytes before the end refuse the name
    is_cut,  // the name ends after QUILL_NAME_MAX bytes, the rest stays in the text
};

// ends(byte) tells where a name stops, skipped(byte) which bytes it leaves
// out. Returns the length with the name terminated and *after on the byte
// that ended it (skipped bytes before it passed over), or -1 when the name
// is too long and long_name says it fails. known: bytes of the name that
// the caller has already checked and put into name (p is behind them).
template <typename Ends, typename Skipped>
inline intptr_t read_name_bytes(const char* p, char (&name)[QUILL_NAME_MAX + 1], const char** after, Ends ends,
                                Skipped skipped, LongName long_name, intptr_t known = 0) {
    intptr_t length = known;
    while (skipped(*p)) ++p;
    while (!ends(*p)) {
        if (length == QUILL_NAME_MAX) {
            if (long_name == LongName::fails) return -1;
            break;
        }
        name[length++] = *p;
        do ++p;
        while (skipped(*p));
    }
    name[length] = 0;
    *after = p;
    return length;
}

// The rule of the expression language: a name ends at a separator (an
// operator, a parenthesis, a comma, a line end or the NUL), white space is
// left out, and a longer name is refused. Operands, assignment targets,
// declared arrays and the variables of a BASIC read all read names so.
inline intptr_t read_expression_name(const char* p, char (&name)[QUILL_NAME_MAX + 1], const char** after,
                                     intptr_t known = 0) {
    return read_name_bytes(
        p, name, after, [](char c) { return has_class(c, CC_SEPARATOR); },
        [](char c) { return has_class(c, CC_WHITE); }, LongName::fails, known);
}

// An operand's name, whose first byte the token dispatch has seen to be a
// letter: taken without testing it again (names are read on every
// evaluation of a text).
inline intptr_t read_operand_name(const char* p, char (&name)[QUILL_NAME_MAX + 1], const char** after) {
    name[0] = *p;
    return read_expression_name(p + 1, name, after, 1);
}

}  // namespace quill
