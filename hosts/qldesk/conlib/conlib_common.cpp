// conlib_common.cpp - what conlib does alike on every platform, whatever
// shows the console: waking the waits of the run thread, the plain write of
// the error statement, and the messages of conlib's own result codes.

#include "arguments.h"
#include "conlib.h"
#include "console.h"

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

void conlib_wake(console_handles* handles) {
    if (handles->input != nullptr) handles->input->wake();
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
