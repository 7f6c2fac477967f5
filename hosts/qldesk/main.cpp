// main.cpp - qldesk: opens the main dialog, optionally with a source file
// named on the command line, and with --run starts it once the dialog shows.

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <cstdio>

#include "command_line.h"
#include "dialog.h"
#include "main_dialog.h"
#include "qt_options.h"

int main(int argc, char** argv) {
    // The options are read before Qt starts, so that --help, --version and a
    // wrong option need no display.
    qldesk::CommandLine line =
        qldesk::parse_command_line(quill::platform::arguments_without_qt_options(argc, argv));
    if (line.action == qldesk::CommandLine::Action::help) {
        std::fputs(qldesk::usage_text, stdout);
        return 0;
    }
    if (line.action == qldesk::CommandLine::Action::version) {
        std::fputs(qldesk::version_text, stdout);
        return 0;
    }
    if (line.action == qldesk::CommandLine::Action::usage_error) {
        std::fprintf(stderr, "qldesk: %s\n%s", line.problem.c_str(), qldesk::usage_text);
        return 2;
    }

    QApplication application(argc, argv);
    quill::platform::load_japanese_qt_texts(application);

    // The settings and the last file are kept per user (on Linux under
    // ~/.config/Quill/qldesk.conf).
    QSettings store(QStringLiteral("Quill"), QStringLiteral("qldesk"));
    qldesk::MainDialog dialog;
    if (!line.file.empty())
        dialog.set_file_name(
            QFileInfo(QString::fromLocal8Bit(line.file.c_str())).absoluteFilePath());
    if (!dialog.open_desk()) return 1;
    dialog.keep_in(&store);
    // Shown without modality: a modal main dialog would block the windows
    // that belong to no dialog (pause's box, the graphics window).
    QObject::connect(&dialog, &QDialog::finished, &application, &QApplication::quit);
    dialog.show();
    // The dialog is what people type into first: Enter runs the file.
    dialog.raise();
    dialog.activateWindow();
    if (line.run_at_start) QTimer::singleShot(0, &dialog, [&dialog] { dialog.press_run(); });
    application.exec();
    return 0;
}
