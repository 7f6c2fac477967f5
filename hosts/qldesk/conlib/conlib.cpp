// conlib.cpp - the console's life on Linux: the Qt window that conlib_alloc
// opens and conlib_free closes.

#include "conlib.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>

#include "console.h"
#include "console_window.h"

extern "C" {

bool conlib_alloc(console_handles* handles, quill::platform::Event* stop_event) {
    if (QApplication::instance() == nullptr) return false;
    auto* output = new conlib_output;
    auto* input = new conlib_input(stop_event);
    auto* window = new conlib::ConsoleWindow(output, input);
    output->window = window;
    // Thread: the run thread posts this call to the window; the window
    // takes it on the GUI thread, and a window already gone drops it.
    output->notify = [window] {
        QMetaObject::invokeMethod(window, [window] { window->take_change(); },
                                  Qt::QueuedConnection);
    };
    handles->input = input;
    handles->output = output;
    return true;
}

void conlib_set_owner(console_handles* handles, QWidget* owner) {
    if (handles->output != nullptr)
        static_cast<conlib::ConsoleWindow*>(handles->output->window)->set_owner(owner);
}

void conlib_free(console_handles* handles) {
    if (handles->output != nullptr) delete handles->output->window;
    delete handles->input;
    delete handles->output;
    handles->input = nullptr;
    handles->output = nullptr;
}

}  // extern "C"
