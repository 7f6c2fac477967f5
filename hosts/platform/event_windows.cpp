// event_windows.cpp - the manual-reset event as a Windows event object:
// tests without waiting and timed waits through WaitForSingleObject.

#include "event.h"

#include <windows.h>

namespace quill::platform {

Event::Event(bool initially_set) : handle_(CreateEventW(nullptr, TRUE, initially_set, nullptr)) {}

Event::~Event() {
    if (handle_ != nullptr) CloseHandle(handle_);
}

bool Event::valid() const { return handle_ != nullptr; }

bool Event::is_set() const { return WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }

void Event::set() { SetEvent(handle_); }

void Event::reset() { ResetEvent(handle_); }

bool Event::wait(uint32_t milliseconds) const {
    // wait_forever is INFINITE.
    return WaitForSingleObject(handle_, milliseconds) == WAIT_OBJECT_0;
}

}  // namespace quill::platform
