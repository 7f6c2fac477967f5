// thread_windows.cpp - the held thread as a Windows thread created suspended
// and resumed; its end is the thread handle becoming signalled.

#include "thread.h"

#include <windows.h>

namespace quill::platform {
namespace {

DWORD WINAPI thread_main(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return 0;
}

}  // namespace

Thread::~Thread() {
    resume();
    join();
}

bool Thread::create_held(std::function<void()> body) {
    if (exists()) return false;
    body_ = std::make_unique<std::function<void()>>(std::move(body));
    handle_ = CreateThread(nullptr, 0, thread_main, body_.get(), CREATE_SUSPENDED, nullptr);
    if (handle_ == nullptr) {
        body_.reset();
        return false;
    }
    return true;
}

void Thread::resume() {
    // A thread resumed once more stays running: the count never goes below 0.
    if (handle_ != nullptr) ResumeThread(handle_);
}

bool Thread::exists() const { return handle_ != nullptr; }

bool Thread::wait(uint32_t milliseconds) const {
    return handle_ == nullptr || WaitForSingleObject(handle_, milliseconds) == WAIT_OBJECT_0;
}

void Thread::join() {
    if (handle_ == nullptr) return;
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
    body_.reset();
}

}  // namespace quill::platform
