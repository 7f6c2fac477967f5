// window_win32.cpp - the graphics window on a thread of its own (grpWindow):
// it paints by copying from the canvas's bitmap, hides when closed and shows
// again when a program draws, ends its thread when a destroy message comes,
// and saves the picture as PNG through the Windows imaging component.

#include "windows_api.h"
#include <commdlg.h>
#include <wincodec.h>

#include <atomic>
#include <string>
#include <vector>

#include "gfxlib.h"
#include "surface.h"
#include "wide_text.h"

namespace quill::gfx {
namespace {

constexpr UINT save_command = 0x0100;  // system menu ids stay below 0xF000
const wchar_t* const window_class = L"QLBasicGraphics";

// Written only by grpWindow's thread, when the window is made and when its loop ends; atomic
// because the run thread reads it in note_program_drew.
std::atomic<HWND> the_window{nullptr};
// grp_start clears it at the start of each run; the first drawing statement of the run sets it,
// and every later one returns at once.
std::atomic<bool> drawn_this_run{false};

// A cancelled dialog returns with no message; only a failed write shows the warning, with the
// chosen path after the text.
void save_picture(HWND window) {
    wchar_t name[MAX_PATH] = L"picture.png";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window;
    // Display text and pattern alternate, split by nulls; the literal's own terminator supplies
    // the second null that ends the list.
    dialog.lpstrFilter = L"PNG (*.png)\0*.png\0";
    dialog.lpstrFile = name;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt = L"png";
    dialog.lpstrTitle = L"\u753B\u50CF\u3092\u4FDD\u5B58";  // 画像を保存
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    // Zero comes back on cancel and on dialog error alike, so both simply return.
    if (!GetSaveFileNameW(&dialog)) return;
    if (!save_png(name))
        MessageBoxW(window, (std::wstring(L"\u753B\u50CF\u3092\u4FDD\u5B58\u3067\u304D\u307E\u305B\u3093\u3067\u3057\u305F\u3002\r\n") + name).c_str(),
                    L"QL BASIC", MB_OK | MB_ICONWARNING);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // Only the area Windows marked invalid is copied, not the whole picture.
        canvas().copy_to(dc, paint.rcPaint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // Nonzero says the background is handled, so nothing is cleared between paints; the class
        // sets no background brush anyway.
        return 1;  // the copy covers everything
    case WM_CLOSE:
        // Closing hides the window; qldesk alone ends it.
        ShowWindow(window, SW_HIDE);
        return 0;
    case WM_KEYDOWN:
        // The high bit of GetKeyState means Ctrl was down when this key message was made; any
        // other key falls through to the default handling.
        if (wparam == 'S' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
            save_picture(window);
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        // The low four bits of a system command's id are masked off first; save_command has them
        // at zero, so it still matches.
        if ((wparam & 0xFFF0) == save_command) {
            save_picture(window);
            return 0;
        }
        break;
    case WM_DESTROY:
        // Posted by qldesk, or sent while the window is destroyed: either
        // way the thread's loop ends.
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

// The relaxed load is the cheap test for every drawing after the first; the exchange lets only one
// caller through per run, even when two race.
void note_program_drew() {
    if (drawn_this_run.load(std::memory_order_relaxed) || drawn_this_run.exchange(true)) return;
    // Asynchronous: the run thread never waits for the window's thread.
    if (HWND window = the_window.load(); window != nullptr && !IsWindowVisible(window))
        ShowWindowAsync(window, SW_SHOWNOACTIVATE);
}

// The picture is copied into a buffer of width × height 32-bit pixels first: at 640 × 480 that is
// 307200 pixels, 1228800 bytes.
bool save_png(const wchar_t* path) {
    Canvas& picture = canvas();
    const UINT width = static_cast<UINT>(picture.width());
    const UINT height = static_cast<UINT>(picture.height());
    std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
    if (!picture.pixels(rows.data())) return false;

    // When COM is already set up on this thread in another mode the call fails, and CoUninitialize
    // is then skipped, so the calls stay balanced.
    bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    // Each step runs only while all earlier ones succeeded, so result ends up holding the first
    // failure.
    HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(result)) result = factory->CreateStream(&stream);
    if (SUCCEEDED(result)) result = stream->InitializeFromFilename(path, GENERIC_WRITE);
    if (SUCCEEDED(result)) result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(result)) result = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(result)) result = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(result)) result = frame->Initialize(nullptr);
    if (SUCCEEDED(result)) result = frame->SetSize(width, height);
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
    // The encoder may swap in a format of its own; the buffer's bytes match only 32bppBGR, so any
    // other format counts as failure.
    if (SUCCEEDED(result) && !IsEqualGUID(format, GUID_WICPixelFormat32bppBGR)) result = E_FAIL;
    if (SUCCEEDED(result))
        result = frame->WritePixels(height, width * 4, width * height * 4,
                                    reinterpret_cast<BYTE*>(rows.data()));
    if (SUCCEEDED(result)) result = frame->Commit();
    if (SUCCEEDED(result)) result = encoder->Commit();
    // Released in the reverse order of creation; objects never made are still null and are
    // skipped.
    if (frame != nullptr) frame->Release();
    if (encoder != nullptr) encoder->Release();
    if (stream != nullptr) stream->Release();
    if (factory != nullptr) factory->Release();
    if (initialised) CoUninitialize();
    return SUCCEEDED(result);
}

}  // namespace quill::gfx

using namespace quill::gfx;

extern "C" {

// Runs on a thread of its own until its message loop ends; 1 means the window could not be made, 0
// a normal end.
uint32_t grpWindow(graphics_params* params) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = window_procedure;
    kind.hInstance = instance;
    kind.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    kind.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));      // IDI_APPLICATION
    kind.lpszClassName = window_class;
    RegisterClassExW(&kind);  // fails harmlessly when it is already registered

    // The canvas takes its size before the window exists, so the first paint already copies a
    // picture of the right size.
    canvas().resize(params->width, params->height);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // AdjustWindowRect grows the rectangle by the caption and borders, so the client area is
    // exactly width × height pixels.
    RECT frame{0, 0, params->width, params->height};
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowExW(0, window_class, quill::platform::wide_from_cp932(params->title ? params->title : "").c_str(), style,
                                  CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                  frame.bottom - frame.top, params->owner, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    if (HMENU menu = GetSystemMenu(window, FALSE)) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, save_command, L"\u753B\u50CF\u3092\u4FDD\u5B58...\tCtrl+S");
    }
    canvas().show_in(window);
    the_window.store(window);
    *params->window = window;
    // Beside the main dialog, which keeps the keyboard.
    ShowWindow(window, SW_SHOWNOACTIVATE);

    MSG message;
    // GetMessageW gives 0 on the quit message and -1 on error; either ends the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Both are cleared first, so neither the canvas nor note_program_drew refers to this window
    // once its loop is over.
    canvas().show_in(nullptr);
    the_window.store(nullptr);
    // The window still exists here only when the loop ended without the destroy message.
    if (IsWindow(window)) DestroyWindow(window);
    return 0;
}

// A new run starts with the note cleared, so its first drawing can bring back a window the user
// closed.
void grp_start(void) { drawn_this_run.store(false); }

void grp_end(void) {}

}
