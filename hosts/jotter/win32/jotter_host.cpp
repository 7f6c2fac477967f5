// jotter_host.cpp - jotter-host.exe, a program that uses jotter64.dll as any
// caller would: it loads the DLL by name, calls JotterDlg with its own main
// window as the owner and runs the message loop that dispatches the dialog's
// messages. Closing the main window closes the dialog first, through the
// dialog's own close protocol, so a run in progress is stopped before
// anything goes.
//
//   jotter-host [-h | --help | --version] [DLL]   (default: jotter64.dll)

#include <string>
#include <vector>

#include "host_options.h"
#include "host_usage.h"
#include "jotter.h"
#include "wide_text.h"

namespace {

const char usage_text[] =
    "usage: jotter-host [-h | --help | --version] [DLL]\n"
    "Loads the jotter DLL (jotter64.dll, found beside this program or on the\n"
    "PATH, unless DLL names another), opens its one-line BASIC dialog and\n"
    "runs it until the main window is closed.\n"
    "Exit status: 0 once the windows have closed, 1 when the DLL or its\n"
    "dialog cannot be had, 2 for a wrong argument.\n";

const wchar_t title[] = L"jotter-host";

HWND dialog = nullptr;
bool closing = false;

void show_error(const std::wstring& text) { MessageBoxW(nullptr, text.c_str(), title, MB_OK | MB_ICONERROR); }

LRESULT CALLBACK main_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CLOSE:
        if (dialog != nullptr && IsWindow(dialog)) {
            // The dialog may have to stop a run first; this window goes once it has.
            closing = true;
            PostMessageW(dialog, WM_CLOSE, 0, 0);
            return 0;
        }
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

HWND make_main_window(HINSTANCE instance, const std::wstring& dll) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = main_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = L"JotterHost";
    if (RegisterClassW(&window_class) == 0) return nullptr;
    HWND window = CreateWindowExW(0, L"JotterHost", title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  420, 100, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return nullptr;
    HWND label = CreateWindowExW(0, L"STATIC", (L"Jotter: " + dll).c_str(), WS_CHILD | WS_VISIBLE, 10, 10, 390,
                                 20, window, nullptr, instance, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    // The same command line as the Linux jotter-host: one rule for both.
    using Action = quill::host::HostOptions::Action;
    quill::host::HostOptions line =
        quill::host::parse_host_options(std::vector<std::string>(argv + 1, argv + argc), {}, "library");
    switch (line.action) {
    case Action::help: quill::platform::tell_user(usage_text, false, "jotter-host"); return 0;
    case Action::version: quill::platform::tell_user(jotter::host_version_text, false, "jotter-host"); return 0;
    case Action::usage_error:
        quill::platform::tell_user("jotter-host: " + line.problem + "\n" + usage_text, true, "jotter-host");
        return 2;
    case Action::open: break;
    }
    const std::wstring dll = line.name.empty() ? L"jotter64.dll" : quill::platform::wide_from_utf8(line.name);

    // The DLL stays loaded for the life of the process: its dialog lives in
    // the message loop until the very end.
    HMODULE library = LoadLibraryW(dll.c_str());
    if (library == nullptr) {
        show_error(dll + L" を読み込めません (" + std::to_wstring(GetLastError()) + L")");
        return 1;
    }
    auto open_jotter = reinterpret_cast<JotterDlgFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "JotterDlg")));
    if (open_jotter == nullptr) {
        show_error(dll + L" に JotterDlg がありません");
        return 1;
    }

    HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND main_window = make_main_window(instance, dll);
    if (main_window == nullptr) return 1;
    ShowWindow(main_window, SW_SHOWDEFAULT);
    UpdateWindow(main_window);
    dialog = open_jotter(main_window);
    if (dialog == nullptr) return 1;

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsWindow(dialog) || !IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // The dialog has gone (its last close came through either branch).
        if (closing && !IsWindow(dialog)) {
            closing = false;
            DestroyWindow(main_window);
        }
    }
    return 0;
}
