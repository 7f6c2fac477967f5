// window_text_windows.cpp - texts in and out of windows and message boxes,
// kept apart from the conversions so that a console program that converts
// text (qlrun.exe) does not import USER32.dll.

#include "wide_text.h"

namespace quill::platform {

void set_window_text(HWND window, std::string_view utf8) {
    SetWindowTextW(window, wide_from_utf8(utf8).c_str());
}

std::string window_text(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return utf8_from_wide(text);
}

void tell_user(std::string_view utf8, bool is_error, std::string_view caption) {
    const DWORD which = is_error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    HANDLE out = GetStdHandle(which);
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS))
        out = GetStdHandle(which);
    DWORD written = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE &&
        WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr))
        return;
    MessageBoxW(nullptr, wide_from_utf8(utf8).c_str(), wide_from_utf8(caption).c_str(),
                is_error ? MB_ICONERROR : MB_ICONINFORMATION);
}

}  // namespace quill::platform
