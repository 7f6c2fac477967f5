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
    // --help is answered before Qt starts, so that it needs no display.
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--help") == 0 || std::strcmp(argv[index], "-h") == 0) {
            print_usage(stdout);
            return 0;
        }
    }

    QApplication application(argc, argv);
    // Qt has taken its own options (-platform, ...) out of argv by now.
    bool run_at_start = false;
    const char* file_name = nullptr;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--run") == 0 && !run_at_start) {
            run_at_start = true;
        } else if (file_name == nullptr) {
            file_name = argv[index];
        } else {
            print_usage(stderr);
            return 2;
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
    // Shown without modality: a modal main dialog would block the windows
    // that belong to no dialog (pause's box, the graphics window).
    QObject::connect(&dialog, &QDialog::finished, &application, &QApplication::quit);
    dialog.show();
    if (run_at_start) QTimer::singleShot(0, &dialog, [&dialog] { dialog.press_run(); });
    application.exec();
    return 0;
}
