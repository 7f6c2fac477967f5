// whole_file_windows.cpp - reads a file whole through CreateFile, with the
// file opened for reading without sharing, as the hosts' Windows originals
// read their programs.

#include "whole_file.h"

#include <windows.h>

#include <cstdint>

#include "wide_text.h"

namespace quill::platform {
namespace {

struct CloseHandleOnExit {
    HANDLE handle;
    ~CloseHandleOnExit() { CloseHandle(handle); }
};

}  // namespace

std::optional<WholeFile> read_whole_file(const char* file_name) {
    HANDLE file = CreateFileW(wide_from_utf8(file_name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    CloseHandleOnExit closing{file};

    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0 || size.QuadPart > INT32_MAX) return std::nullopt;

    WholeFile whole;
    whole.length = static_cast<size_t>(size.QuadPart);
    whole.text.reset(static_cast<char*>(std::malloc(whole.length + 1)));
    if (!whole.text) return std::nullopt;
    DWORD read = 0;
    if (!ReadFile(file, whole.text.get(), static_cast<DWORD>(whole.length), &read, nullptr) ||
        read != whole.length)
        return std::nullopt;
    whole.text[whole.length] = '\0';
    return whole;
}

}  // namespace quill::platform
