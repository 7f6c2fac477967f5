// wide_text_windows.cpp - conversions to and from UTF-16 with
// MultiByteToWideChar and WideCharToMultiByte; bytes that do not convert
// become U+FFFD on the way in.

#include "wide_text.h"

namespace quill::platform {
namespace {

std::wstring to_wide(UINT code_page, std::string_view bytes) {
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    const int count = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
    if (count <= 0) return {};
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), count);
    return wide;
}

}  // namespace

std::wstring wide_from_cp932(std::string_view bytes) { return to_wide(932, bytes); }

std::wstring wide_from_utf8(std::string_view text) { return to_wide(CP_UTF8, text); }

std::string utf8_from_wide(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int count = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return {};
    std::string bytes(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), count, nullptr, nullptr);
    return bytes;
}

}  // namespace quill::platform
