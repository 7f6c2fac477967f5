// heap_text.h - a text in a heap block of exactly its size, NUL included, so
// that the sanitizer build catches every read behind the terminating NUL.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>

namespace quill_test {

class HeapText {
public:
    explicit HeapText(std::string_view text) : size_(text.size() + 1), bytes_(new char[text.size() + 1]) {
        std::memcpy(bytes_.get(), text.data(), text.size());
        bytes_[text.size()] = 0;
    }
    char* get() { return bytes_.get(); }
    size_t size() const { return size_; }
    // Offset of a position inside the text.
    long offset(const char* p) const { return static_cast<long>(p - bytes_.get()); }

private:
    size_t size_;
    std::unique_ptr<char[]> bytes_;
};

}  // namespace quill_test
