// msglib.cpp - the report of a failed run in a Qt message box on Linux.

#include "msglib.h"

#include <QString>

#include <string>

#include "dialog.h"

extern "C" {

void errormes_V39(msglib_owner owner, intptr_t code, const Quill_program* program,
                  const char* caption) {
    std::string report = msglib_report(code, program ? program->error_line : -1,
                                       program ? program->error_inner : 0);
    quill::platform::message_box(owner, QString::fromStdString(report),
                                 QString::fromUtf8(caption ? caption : ""),
                                 QMessageBox::Critical);
}

}
