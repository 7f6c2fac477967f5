// event_windows.cpp - the manual-reset event as a Windows event object,
// waited on with WaitForSingleObject; its state is mirrored in a flag that
// the tests without waiting read.

#include "event.h"

#include <windows.h>

namespace quill::platform {

Event::Event(bool initially_set)
    : handle_(CreateEventW(nullptr, TRUE, initially_set, nullptr)), is_set_(initially_set) {}

Event::~Event() {
    if (handle_ != nullptr) CloseHandle(handle_);
}

bool Event::valid() const { return handle_ != nullptr; }

bool Event::is_set() const { return is_set_.load(std::memory_order_acquire); }

// The flag changes first when set and last when reset, so that a waiter
// woken by the event always finds it set.
void Event::set() {
    is_set_.store(true, std::memory_order_release);
    SetEvent(handle_);
}

void Event::reset() {
    ResetEvent(handle_);
    is_set_.store(false, std::memory_order_release);
}

bool Event::wait(uint32_t milliseconds) const {
    // wait_forever is INFINITE.
    return WaitForSingleObject(handle_, milliseconds) == WAIT_OBJECT_0;
}

}  // namespace quill::platform
