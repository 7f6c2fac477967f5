// wide_text.h - Windows only: text shown through the UTF-16 interfaces of
// Windows, so that the Japanese texts read right whatever the machine's own
// code page. Programs' bytes stay cp932 and the hosts' own texts UTF-8 inside;
// they become UTF-16 only at the window's edge, and back.
#pragma once

#include <string>
#include <string_view>

#include "windows_api.h"

namespace quill::platform {

std::wstring wide_from_cp932(std::string_view bytes);
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

// A window's or control's text, set and read as UTF-8.
void set_window_text(HWND window, std::string_view utf8);
std::string window_text(HWND window);

// A program with windows answers --help and the like on the console that
// started it (or where its output is redirected); without one, in a
// message box with caption.
void tell_user(std::string_view utf8, bool is_error, std::string_view caption);

}  // namespace quill::platform
