// main.cpp - Parapix: three threads run basic_mt.bas from the current
// directory at the same time, each in its own context, and draw into one
// picture. A click stops them all; when all three have ended, a report
// gives each thread's line, result code and inner code.
//
// Parapix takes no arguments of its own beyond --help and --version; Qt's options
// (-platform, -display, ...) still work.

#include <QApplication>

#include <cstdio>
#include <string_view>

#include "app.h"
#include "dialog.h"
#include "quill_version.h"

namespace {

const char usage_text[] =
    "usage: parapix [-h | --help | --version]\n"
    "Runs basic_mt.bas from the current directory on three threads at once,\n"
    "each in a context of its own, drawing into one 640 x 480 picture.\n"
    "A click on the window stops every program; when all three have ended,\n"
    "a report gives each thread's line, result code and inner code.\n"
    "\n"
    "  -h, --help  show this text\n"
    "  --version   show Parapix's version\n"
    "\n"
    "Qt's own options, such as -platform offscreen or -display :1, are taken.\n"
    "Exit status: 0 once the window has closed, 1 when Parapix cannot start\n"
    "(no basic_mt.bas, or no context or thread), 2 for a wrong argument.\n";

const char version_text[] = "parapix (Quill) " QUILL_VERSION_TEXT "\n";

}  // namespace

int main(int argc, char** argv) {
    // --help and --version are answered before Qt starts, so that they need no display.
    for (int index = 1; index < argc; ++index) {
        std::string_view argument = argv[index];
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage_text, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::fputs(version_text, stdout);
            return 0;
        }
    }

    QApplication application(argc, argv);
    // Qt has taken its own options out of argv by now: whatever is left is
    // not for Parapix. (Qt also takes "--platform", so a double dash alone
    // does not tell a wrong argument before Qt has looked.)
    if (argc > 1) {
        std::fprintf(stderr, "parapix: unknown argument %s\n", argv[1]);
        std::fputs(usage_text, stderr);
        return 2;
    }
    quill::platform::load_japanese_qt_texts(application);
    return parapix::run_parapix();
}
