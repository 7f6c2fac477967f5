// same_name.h - the one comparison of labels, statement names and reserved
// words: A-Z and a-z are the same letter in a single-byte character, while
// a double-byte character (a cp932 lead byte and the byte after it) compares
// exactly. The trail byte may lie in the range of the ASCII letters (ア is
// 83 41, ヂ is 83 61), so it must never be folded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "char_classes.h"

namespace quill {

// Gives the bytes of one name, from its first byte on, as the comparison sees
// them; it has to walk from the start to know which bytes are trail bytes.
// The label table hashes through it, so a hash covers exactly what compares.
class NameFold {
public:
    unsigned char operator()(char c) {
        if (trail_next_) {
            trail_next_ = false;
            return static_cast<unsigned char>(c);
        }
        trail_next_ = has_class(c, CC_LEAD_BYTE);
        return fold_case(c);
    }

private:
    bool trail_next_ = false;
};

// What a NUL met before the compared length has run out means.
enum class NulInName : uint8_t {
    ends_name,      // the name ends there: equal when both end at the same byte
    never_matches,  // no match, so that a caller never reads behind either NUL
};

// Whether a and b are the same name over at most length bytes.
inline bool same_name(const char* a, const char* b, size_t length, NulInName nul) {
    NameFold fold_a;
    NameFold fold_b;
    for (size_t k = 0; k < length; ++k) {
        if (a[k] == 0 || b[k] == 0) return nul == NulInName::ends_name && a[k] == b[k];
        if (fold_a(a[k]) != fold_b(b[k])) return false;
    }
    return true;
}

// Two NUL-terminated names (labels, reserved words).
inline bool same_name(const char* a, const char* b) { return same_name(a, b, SIZE_MAX, NulInName::ends_name); }

}  // namespace quill
