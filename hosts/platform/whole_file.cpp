// whole_file.cpp - reads a file whole through the C library.

#include "whole_file.h"

#include <cstdint>
#include <cstdio>
#include <sys/types.h>

namespace quill::platform {
namespace {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The size of the file, or -1 when it cannot be found (a pipe, for example).
int64_t file_size(std::FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    off_t size = ftello(file);
    if (size < 0 || fseeko(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

}  // namespace

std::optional<WholeFile> read_whole_file(const char* file_name) {
    std::unique_ptr<std::FILE, CloseFile> file(std::fopen(file_name, "rb"));
    if (!file) return std::nullopt;

    // Program lengths are signed 32-bit counts. A larger file is refused
    // rather than cut down to the low bits of its size.
    int64_t size = file_size(file.get());
    if (size <= 0 || size > INT32_MAX) return std::nullopt;

    WholeFile whole;
    whole.length = static_cast<size_t>(size);
    whole.text.reset(static_cast<char*>(std::malloc(whole.length + 1)));
    if (!whole.text) return std::nullopt;
    if (std::fread(whole.text.get(), 1, whole.length, file.get()) != whole.length)
        return std::nullopt;
    whole.text[whole.length] = '\0';
    return whole;
}

}  // namespace quill::platform
