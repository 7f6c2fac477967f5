// app.cpp - the start-up of Parapix and its two failure messages.

#include "app.h"

#include <QApplication>

#include "dialog.h"
#include "load_source.h"
#include "window.h"

namespace parapix {
namespace {

void show_failure(std::string_view text) {
    quill::platform::message_box(nullptr, QString::fromUtf8(text.data(), text.size()),
                                 QString::fromUtf8(caption.data(), caption.size()), QMessageBox::Critical);
}

}  // namespace

int run_parapix(const ThreadLauncher& launch) {
    // If basic_mt.bas cannot be read, nothing more is tried: the user sees the message and the
    // exit status is 1.
    auto source = quill::host::load_source(source_file_name);
    if (!source) {
        show_failure(load_failed);
        return 1;
    }
    // window is declared after source and so is destroyed first: its threads stop before the text
    // they run from goes away.
    auto window = Window::create(source->text.get(), source->length, launch);
    if (!window) {
        show_failure(init_failed);
        return 1;
    }
    window->show();
    // Gives the event loop's status once the window has closed.
    return QApplication::exec();
}

}  // namespace parapix
