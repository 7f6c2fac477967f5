// window.h - the Parapix window on Windows: the window class "Parapix", its
// 640 x 480 compatible bitmap (every pixel written into it under draw_lock,
// copied to the window on paint and every 20 ms while the programs draw),
// the click that
// stops every program, the close box (the run session's close protocol) and
// the report once all three threads have ended. What it decides is asked of
// ProgramThreads.
#pragma once

#include <memory>

#include "canvas.h"
#include "posted_call.h"
#include "program_threads.h"

namespace parapix {

class Win32Window final : private quill::host::RunView, private PixelSink {
public:
    // Registers the window class; false when it cannot be registered.
    static bool register_class(HINSTANCE instance);

    // Makes the window over source (which must outlive it) and starts the
    // programs; null when the bitmap, a context or a thread cannot be set up
    // (nothing is left running then).
    static HWND create(HINSTANCE instance, const char* source, size_t length);

    // The user message: a program thread has ended (a call posted by the run
    // session).
    static constexpr UINT ended_message = WM_USER;
    static constexpr UINT_PTR refresh_timer = 1;
    static constexpr UINT refresh_interval_ms = 20;

private:
    Win32Window(const char* source, size_t length);
    ~Win32Window();

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    bool set_up_surface();
    void release_surface();
    void copy_picture(HDC target, const RECT& area);

    // The run session's view and the canvas's sink.
    void post(std::function<void()> call) override;
    void on_end(intptr_t result) override;
    void draw_pixel(int x, int y, uint32_t windows_colour) override;

    HWND window_ = nullptr;
    // The window's device context, held from the start until every thread
    // has ended; the memory context with the bitmap selected.
    HDC window_dc_ = nullptr;
    HDC memory_dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_bitmap_ = nullptr;
    Canvas canvas_;
    std::unique_ptr<ProgramThreads> programs_;
    // A close is waiting for the programs to stop: their end shows no report.
    bool closing_ = false;
};

}  // namespace parapix
