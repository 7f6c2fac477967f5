// message_box.cpp - the report of a failed run in a Windows message box,
// shown through the UTF-16 interface so that it reads right in any locale.

#include <windows.h>

#include <string>

#include "msglib.h"

namespace {

std::wstring wide_text(UINT code_page, const std::string& text) {
    int count = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(count > 0 ? count : 0), L'\0');
    if (count > 0)
        MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), count);
    return wide;
}

// The report's lines end with LF; a message box wants CR LF.
std::string with_crlf(const std::string& text) {
    std::string result;
    for (char byte : text) {
        if (byte == '\n') result += '\r';
        result += byte;
    }
    return result;
}

}  // namespace

extern "C" {

// The caption is the caller's cp932 text, the report UTF-8.
void errormes_V39(msglib_owner owner, intptr_t code, const Quill_program* program,
                  const char* caption) {
    std::string report = msglib_report(code, program ? program->error_line : -1,
                                       program ? program->error_inner : 0);
    MessageBoxW(owner, wide_text(CP_UTF8, with_crlf(report)).c_str(),
                wide_text(932, caption ? caption : "").c_str(), MB_OK | MB_ICONERROR);
}

}
