// window.cpp - the Windows side of Parapix: window class and window, the
// compatible bitmap, pixel writes under draw_lock, BitBlt on paint, and the
// messages of a click, a thread's end, the close box and the destruction.

#include "window.h"

#include "wide_text.h"

namespace parapix {
namespace {

const wchar_t class_name[] = L"Parapix";
constexpr DWORD window_style = WS_CAPTION | WS_SYSMENU;
constexpr DWORD window_ex_style = WS_EX_APPWINDOW;

}  // namespace

bool Win32Window::register_class(HINSTANCE instance) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = class_name;
    return RegisterClassW(&window_class) != 0;
}

HWND Win32Window::create(HINSTANCE instance, const char* source, size_t length) {
    RECT outer{0, 0, canvas_width, canvas_height};
    AdjustWindowRectEx(&outer, window_style, FALSE, window_ex_style);
    auto* owner = new Win32Window(source, length);
    // WM_CREATE sets up the surface and starts the programs; on failure the
    // window is destroyed and WM_NCDESTROY deletes owner.
    return CreateWindowExW(window_ex_style, class_name, quill::platform::wide_from_utf8(caption).c_str(),
                           window_style, CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                           outer.bottom - outer.top, GetDesktopWindow(), nullptr, instance, owner);
}

Win32Window::Win32Window(const char* source, size_t length)
    : programs_(std::make_unique<ProgramThreads>(source, length, canvas_,
                                                 static_cast<quill::host::RunView&>(*this))) {}

Win32Window::~Win32Window() {
    // The threads end before the surface they draw into goes away.
    programs_.reset();
    release_surface();
    if (memory_dc_ != nullptr) {
        SelectObject(memory_dc_, old_bitmap_);
        DeleteDC(memory_dc_);
    }
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

LRESULT CALLBACK Win32Window::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* owner = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        owner->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    }
    auto* owner = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        quill::platform::drop_posted_calls(window, ended_message);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete owner;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return owner->handle(message, wparam, lparam);
}

LRESULT Win32Window::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        if (!set_up_surface()) return -1;
        canvas_.set_sink(this);
        // The threads are created suspended and resumed 0, 1, 2.
        if (!programs_->start()) return -1;
        SetTimer(window_, refresh_timer, refresh_interval_ms, nullptr);
        return 0;
    case WM_TIMER:
        if (wparam == refresh_timer) InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC target = BeginPaint(window_, &paint);
        copy_picture(target, paint.rcPaint);
        EndPaint(window_, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
        programs_->request_stop();
        return 0;
    case ended_message:
        quill::platform::run_posted_call(lparam);
        return 0;
    case WM_CLOSE:
        if (!programs_->close(250)) {
            // The programs were asked to stop: come back until they have ended.
            closing_ = true;
            PostMessageW(window_, WM_CLOSE, 0, 0);
            return 0;
        }
        release_surface();
        DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window_, message, wparam, lparam);
    }
}

bool Win32Window::set_up_surface() {
    window_dc_ = GetDC(window_);
    if (window_dc_ == nullptr) return false;
    memory_dc_ = CreateCompatibleDC(window_dc_);
    bitmap_ = CreateCompatibleBitmap(window_dc_, canvas_width, canvas_height);
    if (memory_dc_ == nullptr || bitmap_ == nullptr) return false;
    old_bitmap_ = SelectObject(memory_dc_, bitmap_);
    HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    SelectObject(memory_dc_, black);
    SelectObject(window_dc_, black);
    PatBlt(memory_dc_, 0, 0, canvas_width, canvas_height, PATCOPY);
    return true;
}

void Win32Window::release_surface() {
    if (window_dc_ == nullptr) return;
    KillTimer(window_, refresh_timer);
    InvalidateRect(window_, nullptr, FALSE);
    canvas_.set_sink(nullptr);
    ReleaseDC(window_, window_dc_);
    window_dc_ = nullptr;
}

void Win32Window::copy_picture(HDC target, const RECT& area) {
    // draw_lock: GDI copies from the bitmap while no program writes into it.
    std::lock_guard lock(canvas_.draw_lock());
    BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, memory_dc_,
           area.left, area.top, SRCCOPY);
}

void Win32Window::draw_pixel(int x, int y, uint32_t windows_colour) {
    // A COLORREF is the Windows colour value 0x00BBGGRR itself. The window
    // gets the pixel with the next block copy (refresh_timer): a second
    // SetPixel on the window's context goes through the Wine server for
    // every pixel and made a picture take minutes instead of seconds.
    SetPixel(memory_dc_, x, y, windows_colour & 0x00FFFFFFu);
}

void Win32Window::post(std::function<void()> call) {
    quill::platform::post_call(window_, ended_message, std::move(call));
}

void Win32Window::on_end(intptr_t) {
    if (window_dc_ == nullptr) return;
    release_surface();
    // The last thread may end between two tries of a close; the close comes next.
    if (closing_) return;
    quill::platform::set_window_text(window_, stopped_title);
    MessageBoxW(window_, quill::platform::wide_from_utf8(programs_->report()).c_str(),
                quill::platform::wide_from_utf8(caption).c_str(), MB_OK | MB_ICONINFORMATION);
    InvalidateRect(window_, nullptr, FALSE);
}

}  // namespace parapix
