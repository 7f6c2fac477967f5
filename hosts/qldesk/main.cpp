// main.cpp - qldesk: opens the main dialog, optionally with a source file
// named on the command line, and with --run starts it once the dialog shows.

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "dialog.h"
#include "main_dialog.h"

namespace {

void print_usage(std::FILE* stream) {
    std::fprintf(stream,
                 "usage: qldesk [--run] [FILE]\n"
                 "Opens the QL BASIC dialog.\n"
                 "  FILE        put FILE's full path into the source file name field\n"
                 "  --run FILE  also run FILE once the dialog is shown\n"
                 "  --help      show this text\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Our own options are read before Qt's, so that --help needs no display.
    bool run_at_start = false;
    const char* file_name = nullptr;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            print_usage(stdout);
            return 0;
        }
        if (std::strcmp(argument, "--run") == 0) {
            run_at_start = true;
        } else if (argument[0] == '-' && argument[1] != '\0') {
            continue;  // Qt's own options (-platform, -style, ...) and their values
        } else if (file_name == nullptr) {
            file_name = argument;
        }
    }

    QApplication application(argc, argv);
    // Qt took its own options out of argv; read the file name again from what is left.
    file_name = nullptr;
    for (int index = 1; index < argc; ++index) {
        if (argv[index][0] != '-') {
            file_name = argv[index];
            break;
        }
    }
    if (run_at_start && file_name == nullptr) {
        print_usage(stderr);
        return 2;
    }

    qldesk::MainDialog dialog;
    if (file_name != nullptr)
        dialog.set_file_name(QFileInfo(QString::fromLocal8Bit(file_name)).absoluteFilePath());
    if (!dialog.open_desk()) return 1;
    if (run_at_start) QTimer::singleShot(0, &dialog, [&dialog] { dialog.press_run(); });
    dialog.exec();
    return 0;
}
