// app.cpp - the start-up of Parapix and its two failure messages.

#include "app.h"

#include <QApplication>

#include "dialog.h"
#include "load_source.h"
#include "window.h"

namespace parapix {
namespace {

void show_failure(const QString& text) {
    quill::platform::message_box(nullptr, text, QStringLiteral("Parapix"),
                                 QMessageBox::Critical);
}

}  // namespace

int run_parapix(const ThreadLauncher& launch) {
    auto source = quill::host::load_source(source_file_name);
    if (!source) {
        show_failure(QStringLiteral("basic_mt.basの読み込みに失敗しました"));
        return 1;
    }
    auto window = Window::create(source->text.get(), source->length, launch);
    if (!window) {
        show_failure(QStringLiteral("初期化に失敗しました"));
        return 1;
    }
    window->show();
    return QApplication::exec();
}

}  // namespace parapix
