// whole_file.h - reading a file whole into one heap block, as the hosts read
// their program files: the bytes arrive unchanged (no newline translation)
// with a NUL behind them. CreateFile and ReadFile on Windows (the file opened
// without sharing), the C library elsewhere.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>

namespace quill::platform {

struct FreeBlock {
    void operator()(char* block) const { std::free(block); }
};

struct WholeFile {
    std::unique_ptr<char[], FreeBlock> text;  // length bytes, then a NUL
    size_t length = 0;
};

// Gives nothing when the file cannot be opened, is empty, holds more bytes
// than a signed 32-bit count, cannot be buffered, or does not deliver every
// byte. The file is closed in every case. On Windows the name is UTF-8.
std::optional<WholeFile> read_whole_file(const char* file_name);

}  // namespace quill::platform
