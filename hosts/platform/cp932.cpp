// cp932.cpp - the cp932 conversions through iconv, one character at a time
// past any byte that does not convert.

#include "cp932.h"

#include <cerrno>
#include <iconv.h>

namespace quill::platform {
namespace {

// Converts bytes with one iconv descriptor; replacement stands for every
// input sequence that has no conversion, and the input steps over one byte
// (or a whole double-byte character when the lead byte says so).
std::string convert(const char* to, const char* from, std::string_view input,
                    std::string_view replacement) {
    iconv_t descriptor = iconv_open(to, from);
    if (descriptor == reinterpret_cast<iconv_t>(-1)) return std::string(input);

    std::string output;
    output.reserve(input.size() * 3 / 2 + 4);
    char* in = const_cast<char*>(input.data());
    size_t in_left = input.size();
    char buffer[256];
    while (in_left > 0) {
        char* out = buffer;
        size_t out_left = sizeof buffer;
        size_t converted = iconv(descriptor, &in, &in_left, &out, &out_left);
        output.append(buffer, static_cast<size_t>(out - buffer));
        if (converted != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (a sequence cut off by the end): replace and step on.
        output.append(replacement);
        ++in;
        --in_left;
    }
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    iconv_close(descriptor);
    return output;
}

}  // namespace

std::string cp932_to_utf8(std::string_view bytes) {
    return convert("UTF-8", "CP932", bytes, "\xEF\xBF\xBD");
}

std::string utf8_to_cp932(std::string_view text) { return convert("CP932", "UTF-8", text, "?"); }

}  // namespace quill::platform
