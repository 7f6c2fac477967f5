// wide_text.h - Windows only: text shown through the UTF-16 interfaces of
// Windows, so that the Japanese texts read right whatever the machine's own
// code page. Programs' bytes stay cp932 and the hosts' own texts UTF-8 inside;
// they become UTF-16 only at the window's edge, and back.
#pragma once

#include <string>
#include <string_view>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace quill::platform {

std::wstring wide_from_cp932(std::string_view bytes);
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

// A window's or control's text, set and read as UTF-8.
void set_window_text(HWND window, std::string_view utf8);
std::string window_text(HWND window);

}  // namespace quill::platform
