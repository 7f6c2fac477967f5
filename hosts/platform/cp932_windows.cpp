// cp932_windows.cpp - the cp932 conversions on Windows, through the system's
// code page 932, one character at a time past any byte that does not convert
// (the same results as cp932.cpp gives with iconv).

#include "cp932.h"

#include <windows.h>

namespace quill::platform {
namespace {

bool is_lead_byte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
size_t utf8_length(unsigned char byte) {
    if (byte >= 0xF0 && byte <= 0xF4) return 4;
    if (byte >= 0xE0) return 3;
    if (byte >= 0xC2 && byte <= 0xDF) return 2;
    return 1;
}

// One character from code page `from` to code page `to`; false when it has no conversion.
bool convert_character(UINT from, UINT to, std::string_view character, std::string& output) {
    wchar_t wide[2];
    const int wide_count = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, character.data(),
                                               static_cast<int>(character.size()), wide, 2);
    if (wide_count <= 0) return false;
    char bytes[8];
    BOOL used_default = FALSE;
    const int count = WideCharToMultiByte(to, to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, wide_count,
                                          bytes, sizeof bytes, nullptr, to == CP_UTF8 ? nullptr : &used_default);
    if (count <= 0 || used_default) return false;
    output.append(bytes, static_cast<size_t>(count));
    return true;
}

}  // namespace

std::string cp932_to_utf8(std::string_view bytes) {
    std::string output;
    output.reserve(bytes.size() * 3 / 2 + 4);
    size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        size_t length = is_lead_byte(byte) && at + 1 < bytes.size() ? 2 : 1;
        if (byte < 0x80) {
            output += static_cast<char>(byte);
        } else if (!convert_character(932, CP_UTF8, bytes.substr(at, length), output)) {
            output.append("\xEF\xBF\xBD");
            length = 1;
        }
        at += length;
    }
    return output;
}

std::string utf8_to_cp932(std::string_view text) {
    std::string output;
    output.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        size_t length = utf8_length(byte);
        if (at + length > text.size()) length = 1;
        if (byte < 0x80) {
            output += static_cast<char>(byte);
        } else if (!convert_character(CP_UTF8, 932, text.substr(at, length), output)) {
            output += '?';
            length = 1;
        }
        at += length;
    }
    return output;
}

}  // namespace quill::platform
