// posted_call_windows.cpp - calls carried by posted window messages.

#include "posted_call.h"

#include <memory>

namespace quill::platform {

bool post_call(HWND window, UINT message, std::function<void()> call) {
    auto carried = std::make_unique<std::function<void()>>(std::move(call));
    if (!PostMessageW(window, message, 0, reinterpret_cast<LPARAM>(carried.get()))) return false;
    carried.release();  // the message owns it now
    return true;
}

void run_posted_call(LPARAM lparam) {
    std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lparam));
    (*call)();
}

void drop_posted_calls(HWND window, UINT message) {
    MSG queued;
    while (PeekMessageW(&queued, window, message, message, PM_REMOVE)) {
        // PeekMessage hands out WM_QUIT whatever the filter: the window's
        // PostQuitMessage of WM_DESTROY must reach the message loop still.
        if (queued.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(queued.wParam));
            return;
        }
        delete reinterpret_cast<std::function<void()>*>(queued.lParam);
    }
}

}  // namespace quill::platform
