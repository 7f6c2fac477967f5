// counted_text.h - the terminated copy that the _n exports evaluate.
//
// Quill_n and Quill_substitution_n take a text with a length instead of a
// NUL. The library reads NUL-terminated texts only, so each export copies
// the text (on the stack when it is short, else on the heap), works on the
// copy, and before the copy goes away moves every pointer the context keeps
// into it to the same place in the caller's text.
#pragma once

#include <cstdint>
#include <cstring>

#include "memory.h"

namespace quill {

class CountedTextCopy {
public:
    CountedTextCopy() = default;
    CountedTextCopy(const CountedTextCopy&) = delete;
    CountedTextCopy& operator=(const CountedTextCopy&) = delete;
    ~CountedTextCopy() {
        if (copy_ != local_) release(copy_);
    }

    // Copies length bytes of text and a NUL. False when memory runs out.
    // length must not be negative.
    bool make(const char* text, intptr_t length) {
        original_ = text;
        length_ = length;
        if (length >= static_cast<intptr_t>(sizeof local_)) {
            copy_ = static_cast<char*>(allocate(static_cast<size_t>(length) + 8));
            if (copy_ == nullptr) return false;
        }
        if (length > 0) std::memcpy(copy_, text, static_cast<size_t>(length));
        copy_[length] = 0;
        return true;
    }

    const char* text() const { return copy_; }

    // A pointer into the copy (its NUL included) moved to the same place in
    // the caller's text; any other pointer is left as it is.
    void map_back(const char*& p) const {
        const auto at = reinterpret_cast<uintptr_t>(p);
        const auto first = reinterpret_cast<uintptr_t>(copy_);
        if (at >= first && at - first <= static_cast<uintptr_t>(length_)) p = original_ + (at - first);
    }

private:
    char local_[128];  // short texts, the usual case, need no heap block
    char* copy_ = local_;
    const char* original_ = nullptr;
    intptr_t length_ = 0;
};

}  // namespace quill
