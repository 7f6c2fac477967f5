// standard_input.cpp - reads a program from a stream into one heap block.

#include "standard_input.h"

#include <cstdint>
#include <cstdlib>

namespace qlrun {

std::optional<quill::host::SourceText> read_source_stream(std::FILE* stream) {
    // One byte more than the largest program is read, so that a longer one is
    // seen and refused rather than cut; one more holds the NUL.
    constexpr size_t largest = INT32_MAX;
    constexpr size_t limit = largest + 2;

    quill::host::SourceText source;
    size_t capacity = 0;
    for (;;) {
        if (source.length + 1 == capacity || capacity == 0) {
            if (capacity == limit) return std::nullopt;
            size_t grown = capacity == 0 ? 64 * 1024 : capacity * 2;
            if (grown > limit) grown = limit;
            char* block = static_cast<char*>(std::realloc(source.text.get(), grown));
            if (block == nullptr) return std::nullopt;
            source.text.release();
            source.text.reset(block);
            capacity = grown;
        }
        size_t wanted = capacity - 1 - source.length;
        size_t arrived = std::fread(source.text.get() + source.length, 1, wanted, stream);
        source.length += arrived;
        if (source.length > largest) return std::nullopt;
        if (arrived < wanted) {
            if (std::ferror(stream) || !std::feof(stream)) return std::nullopt;
            break;
        }
    }
    if (source.length == 0) return std::nullopt;
    source.text[source.length] = '\0';
    return source;
}

}  // namespace qlrun
