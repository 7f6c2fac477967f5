// conlib.cpp - the console's life (alloc, wake, free), the plain write that
// the error statement uses, and the messages of conlib's own result codes.

#include "conlib.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>

#include "arguments.h"
#include "console.h"
#include "console_window.h"

namespace {

struct Message {
    intptr_t code;
    const char* text;
};

constexpr Message messages[] = {
    {conlib::code::outside_screen, "locate の位置が画面の外です（x は 0～79、y は 0～24）"},
    {conlib::code::bad_colour, "color の色番号は 0～15 です"},
    {conlib::code::text_too_long, "文字列が配列に入りきりません"},
    {conlib::code::not_a_text_array, "文字列を入れる 1 次元配列の名前が必要です"},
    {conlib::code::nested_too_deeply, "quill の入れ子が深過ぎます"},
};

}  // namespace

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

void conlib_wake(console_handles* handles) {
    if (handles->input != nullptr) handles->input->wake();
}

void conlib_free(console_handles* handles) {
    if (handles->output != nullptr) delete handles->output->window;
    delete handles->input;
    delete handles->output;
    handles->input = nullptr;
    handles->output = nullptr;
}

void conlib_write(console_handles* handles, const char* bytes, size_t count) {
    if (handles->output != nullptr) handles->output->write(std::string_view(bytes, count));
}

const char* conlib_message(intptr_t code) {
    for (const Message& message : messages)
        if (message.code == code) return message.text;
    return nullptr;
}

}  // extern "C"
