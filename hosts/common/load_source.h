// load_source.h - reading a BASIC program file whole, as every host does.
//
// The bytes arrive unchanged (no newline translation) with a NUL behind
// them, which is what the program record asks of its text.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>

namespace quill::host {

struct FreeBlock {
    void operator()(char* block) const { std::free(block); }
};

struct SourceText {
    std::unique_ptr<char[], FreeBlock> text;  // length bytes, then a NUL
    size_t length = 0;
};

// Gives nothing when the file cannot be opened, is empty, holds more bytes
// than a signed 32-bit count, cannot be buffered, or does not deliver every
// byte. The file is closed in every case.
std::optional<SourceText> load_source(const char* file_name);

}  // namespace quill::host
