// main.cpp - Parapix: three threads run basic_mt.bas from the current
// directory at the same time, each in its own context, and draw into one
// picture. A click stops them all; when all three have ended, a report
// gives each thread's line, result code and inner code.
//
// Parapix takes no arguments of its own beyond --help and --version; Qt's options
// (-platform, -display, ...) still work.

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "app.h"
#include "dialog.h"
#include "qt_options.h"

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

}  // namespace

int main(int argc, char** argv) {
    // The arguments are read before Qt starts, so that --help, --version and
    // a wrong argument need no display. Qt's own options are left to Qt.
    std::vector<std::string> arguments = quill::platform::arguments_without_qt_options(argc, argv);
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage_text, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::fputs(parapix::version_text, stdout);
            return 0;
        }
    }
    if (!arguments.empty()) {
        std::fprintf(stderr, "parapix: unknown argument %s\n", arguments.front().c_str());
        std::fputs(usage_text, stderr);
        return 2;
    }

    QApplication application(argc, argv);
    quill::platform::load_japanese_qt_texts(application);
    return parapix::run_parapix();
}
