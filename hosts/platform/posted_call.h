// posted_call.h - Windows only: a call posted to a window, to run later on
// the window's thread (the threads' only way onto it). Each call travels as
// one posted message of the window's choosing; calls still queued when the
// window goes are dropped with it.
#pragma once

#include <functional>

#include "windows_api.h"

namespace quill::platform {

// Any thread: posts message to window, carrying call. False (and the call
// dropped) when the window is gone or its queue is full.
bool post_call(HWND window, UINT message, std::function<void()> call);

// The window procedure, for message: runs the call it carries (lparam).
void run_posted_call(LPARAM lparam);

// The window procedure, at WM_NCDESTROY: drops the calls still queued.
void drop_posted_calls(HWND window, UINT message);

}  // namespace quill::platform
