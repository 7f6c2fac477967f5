// main.cpp - parapix.exe: three threads run basic_mt.bas from the current
// directory at the same time, each in its own context, and draw into one
// picture; a click stops them all; when all three have ended, a report gives
// each thread's line, result code and inner code. --help and --version are
// answered on the console it was started from (or in a message box).

#include <string>

#include "load_source.h"
#include "wide_text.h"
#include "window.h"

namespace {

const char usage_text[] =
    "usage: parapix [-h | --help | --version]\n"
    "Runs basic_mt.bas from the current folder on three threads at once,\n"
    "each in a context of its own, drawing into one 640 x 480 picture.\n"
    "A click on the window stops every program; when all three have ended,\n"
    "a report gives each thread's line, result code and inner code.\n"
    "Exit status: 0 once the window has closed, 1 when Parapix cannot start,\n"
    "2 for a wrong argument.\n";

void show_failure(std::string_view text) {
    MessageBoxW(nullptr, quill::platform::wide_from_utf8(text).c_str(),
                quill::platform::wide_from_utf8(parapix::caption).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

int main(int argc, char** argv) {
    using quill::platform::tell_user;
    if (argc > 1) {
        const std::string argument = argv[1];
        if (argument == "--help" || argument == "-h") {
            tell_user(usage_text, false, parapix::caption);
            return 0;
        }
        if (argument == "--version") {
            tell_user(parapix::version_text, false, parapix::caption);
            return 0;
        }
        tell_user("parapix: unknown argument " + argument + "\n" + usage_text, true, parapix::caption);
        return 2;
    }

    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!parapix::Win32Window::register_class(instance)) return 1;
    auto source = quill::host::load_source(parapix::source_file_name);
    if (!source) {
        show_failure(parapix::load_failed);
        return 1;
    }
    HWND window = parapix::Win32Window::create(instance, source->text.get(), source->length);
    if (window == nullptr) {
        show_failure(parapix::init_failed);
        return 1;
    }
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
