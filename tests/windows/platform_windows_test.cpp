// The Windows-only side of the platform layer, under Wine: calls posted from
// other threads run on the window's thread in order (and are dropped with
// the window), and cp932 and UTF-8 texts reach the UTF-16 interfaces intact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event.h"
#include "posted_call.h"
#include "thread.h"
#include "wide_text.h"

namespace {

using namespace quill::platform;

constexpr UINT call_message = WM_USER;

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == call_message) {
        run_posted_call(lparam);
        return 0;
    }
    if (message == WM_NCDESTROY) drop_posted_calls(window, call_message);
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND make_window() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"PlatformTest";
    RegisterClassW(&window_class);
    return CreateWindowW(L"PlatformTest", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

TEST(PlatformWindows, CallsPostedFromAThreadRunOnTheWindowsThreadInOrder) {
    HWND window = make_window();
    ASSERT_NE(window, nullptr);
    const DWORD window_thread = GetCurrentThreadId();
    std::vector<int> order;
    bool on_window_thread = true;
    Thread thread;
    ASSERT_TRUE(thread.create_held([&] {
        for (int index = 0; index < 3; ++index)
            post_call(window, call_message, [&, index] {
                order.push_back(index);
                on_window_thread = on_window_thread && GetCurrentThreadId() == window_thread;
            });
    }));
    thread.resume();
    thread.join();
    MSG message;
    while (order.size() < 3 && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(on_window_thread);

    // Queued when the window goes: dropped, never run.
    bool ran = false;
    ASSERT_TRUE(post_call(window, call_message, [&] { ran = true; }));
    DestroyWindow(window);
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(post_call(window, call_message, [&] { ran = true; })) << "no window, no call";
}

TEST(PlatformWindows, Cp932AndUtf8ReachUtf16Intact) {
    // "停止" in cp932 and in UTF-8; the machine's own code page plays no part.
    EXPECT_EQ(wide_from_cp932("\x92\xe2\x8e\x7e"), L"\u505c\u6b62");
    EXPECT_EQ(wide_from_utf8("\xe5\x81\x9c\xe6\xad\xa2"), L"\u505c\u6b62");
    EXPECT_EQ(utf8_from_wide(L"\u505c\u6b62 ok"), "\xe5\x81\x9c\xe6\xad\xa2 ok");
    EXPECT_EQ(wide_from_cp932(""), L"");

    HWND edit = CreateWindowW(L"EDIT", L"", 0, 0, 0, 100, 20, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    set_window_text(edit, "\xe5\x81\x9c\xe6\xad\xa2 42");
    EXPECT_EQ(window_text(edit), "\xe5\x81\x9c\xe6\xad\xa2 42");
    DestroyWindow(edit);
}

}  // namespace
