// message_box.cpp - the report of a failed run in a Windows message box,
// shown through the UTF-16 interface so that it reads right in any locale.

#include "windows_api.h"

#include <string>

#include "msglib.h"
#include "wide_text.h"

namespace {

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
    MessageBoxW(owner, quill::platform::wide_from_utf8(with_crlf(report)).c_str(),
                quill::platform::wide_from_cp932(caption ? caption : "").c_str(), MB_OK | MB_ICONERROR);
}

}
