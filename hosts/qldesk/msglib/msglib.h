// msglib.h - the message library of qldesk: the report of a failed run in a
// message box (errormes_V39) and the "error" statement, which writes the
// same report to the console.
//
// It knows the library's messages and asks conlib, filelib and gfxlib for
// the messages of their own codes.
#pragma once

#include <cstdint>
#include <string>

#include "quill.h"
#include "shared_export.h"

// The owner of the message box: a dialog of the platform's own kind.
#ifdef _WIN32
struct HWND__;
using msglib_owner = HWND__*;
#else
class QWidget;
using msglib_owner = QWidget*;
#endif

extern "C" {

// Shows the report of a run that ended with code (caption, error icon):
// the code and its message, the line (left out when error_line is -1) and,
// for the codes that wrap an expression failure (-200..-212), the inner
// message too.
QUILL_HOST_EXPORT void errormes_V39(msglib_owner owner, intptr_t code, const Quill_program* program,
                                    const char* caption);

// The statement "error"; handler_data is qldesk's console pair.
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_error(Quill_context* context, char* args,
                                                uintptr_t args_length, void* handler_data);

}

// The text of the report that errormes_V39 shows (UTF-8), so that tests and
// the error statement share it.
QUILL_HOST_EXPORT std::string msglib_report(intptr_t code, intptr_t error_line,
                                            intptr_t error_inner);
