// jotter_dialog.cpp - dialog 101 on Windows and the export JotterDlg. The
// dialog only shows what the run cycle (jotter_run) tells it and forwards
// its clicks, Enter and its close request there; texts cross into it
// through the UTF-16 interfaces.

#include "jotter.h"

#include "dialog_ids.h"
#include "jotter_run.h"
#include "posted_call.h"
#include "wide_text.h"

namespace jotter {
namespace {

// The module instance, stored when the DLL is attached: the dialog's
// resource lives in it.
HINSTANCE module_instance = nullptr;

// The run thread's calls onto the dialog's thread. Not WM_USER, the first
// private message of a plain window: in a dialog that number is
// DM_GETDEFID, which IsDialogMessage sends when Enter is pressed.
constexpr UINT posted_message = WM_APP;

class Win32Dialog final : private Window {
public:
    explicit Win32Dialog(HWND dialog) : dialog_(dialog) {}

    // Gives false after showing why the dialog cannot open.
    bool open() {
        std::string failure = jotter_.open();
        if (failure.empty()) return true;
        MessageBoxW(GetParent(dialog_), quill::platform::wide_from_utf8(failure).c_str(),
                    quill::platform::wide_from_utf8(caption).c_str(), MB_OK | MB_ICONERROR);
        return false;
    }

    INT_PTR handle(UINT message, WPARAM wparam, LPARAM lparam) {
        switch (message) {
        case WM_COMMAND:
            if (HIWORD(wparam) != BN_CLICKED) return FALSE;
            if (LOWORD(wparam) == JOTTER_RUN)
                jotter_.run(quill::platform::window_text(GetDlgItem(dialog_, JOTTER_SOURCE)));
            else if (LOWORD(wparam) == JOTTER_STOP)
                jotter_.stop();
            return TRUE;
        case posted_message:
            quill::platform::run_posted_call(lparam);
            return TRUE;
        case WM_CLOSE:
            if (!jotter_.close()) {
                // The run has been asked to stop: ask again once the queue comes round.
                PostMessageW(dialog_, WM_CLOSE, 0, 0);
                return TRUE;
            }
            DestroyWindow(dialog_);
            return TRUE;
        default:
            return FALSE;
        }
    }

private:
    void set_output(const std::string& text) override {
        quill::platform::set_window_text(GetDlgItem(dialog_, JOTTER_OUTPUT), text);
    }

    void enable_controls(ControlStates states) override {
        const std::pair<int, bool> controls[] = {
            {JOTTER_SOURCE, states.source}, {JOTTER_OUTPUT, states.output},
            {JOTTER_RUN, states.run}, {JOTTER_STOP, states.stop}};
        // A control that is disabled while it has the focus would leave the
        // keyboard nowhere: the focus goes to the first one enabled.
        HWND focus = GetFocus();
        for (auto [id, enabled] : controls) EnableWindow(GetDlgItem(dialog_, id), enabled);
        if (focus != nullptr && !IsWindowEnabled(focus)) {
            for (auto [id, enabled] : controls)
                if (enabled) {
                    SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog_, id)), TRUE);
                    break;
                }
        }
    }

    void post(std::function<void()> call) override {
        quill::platform::post_call(dialog_, posted_message, std::move(call));
    }

    HWND dialog_;
    // Last, so that it stops its run thread before the rest goes.
    Jotter jotter_{*this};
};

INT_PTR CALLBACK dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* owner = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        owner = new Win32Dialog(dialog);
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(owner));
        if (!owner->open()) DestroyWindow(dialog);
        return TRUE;
    }
    if (message == WM_NCDESTROY) {
        quill::platform::drop_posted_calls(dialog, posted_message);
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        delete owner;
        return FALSE;
    }
    return owner != nullptr ? owner->handle(message, wparam, lparam) : FALSE;
}

}  // namespace
}  // namespace jotter

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) jotter::module_instance = instance;
    return TRUE;
}

extern "C" HWND WINAPI JotterDlg(HWND parent) {
    HWND dialog = CreateDialogParamW(jotter::module_instance, MAKEINTRESOURCEW(JOTTER_DIALOG), parent,
                                     jotter::dialog_procedure, 0);
    // A dialog that could not open has destroyed itself already.
    if (dialog == nullptr || !IsWindow(dialog)) return nullptr;
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    return dialog;
}
