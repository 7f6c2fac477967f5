// gui_probe.cpp - reads what a person sees in the Windows hosts, from inside
// the same Wine session: windows found by class or caption, controls by
// their ids, a message box's text, where a window's picture lies on the
// screen. The test scripts type, click and take screenshots with xdotool
// and ImageMagick; this only looks.
//
//   gui_probe wait CLASS|- TITLE|- MS           a window appears (exit 1: not in time)
//   gui_probe gone CLASS|- TITLE|- MS           it is gone
//   gui_probe text TITLE ID                     a control's text (UTF-8)
//   gui_probe wait-text TITLE ID TEXT MS        the control shows TEXT
//   gui_probe center TITLE ID                   a control's middle on the screen: "X Y"
//   gui_probe enabled TITLE ID                  "1" or "0"
//   gui_probe stop-latency TITLE STOP OUT TEXT MS  once STOP is disabled, ms until OUT shows TEXT
//   gui_probe box-text CAPTION MS               the text of a message box with that caption
//   gui_probe client-origin CLASS               where a window's inside begins on the screen: "X Y"
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "wide_text.h"

namespace {

using quill::platform::utf8_from_wide;
using quill::platform::wide_from_utf8;

std::wstring argument(const char* text) { return std::string(text) == "-" ? std::wstring() : wide_from_utf8(text); }

HWND find(const std::wstring& class_name, const std::wstring& title) {
    return FindWindowW(class_name.empty() ? nullptr : class_name.c_str(), title.empty() ? nullptr : title.c_str());
}

template <typename Condition>
bool wait_for(DWORD milliseconds, Condition condition) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    while (!condition()) {
        if (GetTickCount64() > deadline) return false;
        Sleep(5);
    }
    return true;
}

std::string control_text(HWND control) {
    // WM_GETTEXT reads the text of a control of another process too.
    std::wstring text(4096, L'\0');
    LRESULT length = SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return utf8_from_wide(text);
}

HWND control(const char* title, const char* id) {
    HWND dialog = find(L"#32770", argument(title));
    if (dialog == nullptr) dialog = find(L"", argument(title));
    return dialog == nullptr ? nullptr : GetDlgItem(dialog, std::atoi(id));
}

// A message box is dialog #32770 with its text in the static control 0xFFFF.
HWND message_box(const std::wstring& caption) {
    struct Search {
        std::wstring caption;
        HWND found;
    } search{caption, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            wchar_t name[64], title[256];
            GetClassNameW(window, name, 64);
            GetWindowTextW(window, title, 256);
            if (std::wstring(name) == L"#32770" && search->caption == title && GetDlgItem(window, 0xFFFF)) {
                search->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int usage() {
    std::fputs("gui_probe: see the head of gui_probe.cpp for its commands\n", stderr);
    return 2;
}

}  // namespace

int main() {
    // The arguments as the system has them (UTF-16), so Japanese titles arrive whole.
    int argc = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> arguments;
    for (int index = 0; index < argc; ++index) arguments.push_back(utf8_from_wide(wide[index]));
    std::vector<const char*> argv;
    for (const std::string& text : arguments) argv.push_back(text.c_str());
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if ((command == "wait" || command == "gone") && argc == 5) {
        const std::wstring class_name = argument(argv[2]), title = argument(argv[3]);
        const bool present = command == "wait";
        return wait_for(std::atoi(argv[4]), [&] { return (find(class_name, title) != nullptr) == present; }) ? 0 : 1;
    }
    if (command == "text" && argc == 4) {
        HWND item = control(argv[2], argv[3]);
        if (item == nullptr) return 1;
        std::printf("%s\n", control_text(item).c_str());
        return 0;
    }
    if (command == "wait-text" && argc == 6) {
        HWND item = nullptr;
        std::string last;
        const bool shown = wait_for(std::atoi(argv[5]), [&] {
            item = control(argv[2], argv[3]);
            return item != nullptr && (last = control_text(item)) == argv[4];
        });
        if (!shown) std::fprintf(stderr, "gui_probe: control %s shows \"%s\"\n", argv[3], last.c_str());
        return shown ? 0 : 1;
    }
    if (command == "center" && argc == 4) {
        HWND item = control(argv[2], argv[3]);
        RECT rect;
        if (item == nullptr || !GetWindowRect(item, &rect)) return 1;
        std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        return 0;
    }
    if (command == "enabled" && argc == 4) {
        HWND item = control(argv[2], argv[3]);
        if (item == nullptr) return 1;
        std::printf("%d\n", IsWindowEnabled(item) ? 1 : 0);
        return 0;
    }
    if (command == "stop-latency" && argc == 7) {
        HWND stop = control(argv[2], argv[3]), output = control(argv[2], argv[4]);
        if (stop == nullptr || output == nullptr) return 1;
        if (!wait_for(std::atoi(argv[6]), [&] { return !IsWindowEnabled(stop); })) return 1;
        const ULONGLONG pressed = GetTickCount64();
        if (!wait_for(std::atoi(argv[6]), [&] { return control_text(output) == argv[5]; })) return 1;
        std::printf("%llu\n", static_cast<unsigned long long>(GetTickCount64() - pressed));
        return 0;
    }
    if (command == "box-text" && argc == 4) {
        HWND box = nullptr;
        if (!wait_for(std::atoi(argv[3]), [&] { return (box = message_box(argument(argv[2]))) != nullptr; }))
            return 1;
        std::printf("%s\n", control_text(GetDlgItem(box, 0xFFFF)).c_str());
        return 0;
    }
    if (command == "client-origin" && argc == 3) {
        HWND window = find(argument(argv[2]), L"");
        POINT origin{0, 0};
        if (window == nullptr || !ClientToScreen(window, &origin)) return 1;
        std::printf("%ld %ld\n", origin.x, origin.y);
        return 0;
    }
    return usage();
}
