// thread.cpp - the held thread over std::thread and two events.

#include "thread.h"

#include <system_error>

namespace quill::platform {

// A held thread is still blocked in go_.wait, so without resume the join below would never return.
Thread::~Thread() {
    resume();
    join();
}

bool Thread::create_held(std::function<void()> body) {
    if (exists()) return false;
    // Both events are cleared first: after a join and a second create_held, a finished_ still set
    // from the earlier body would make wait report the new body done at once.
    finished_.reset();
    go_.reset();
    body_ = std::make_unique<std::function<void()>>(std::move(body));
    try {
        thread_ = std::thread([this] {
            go_.wait(wait_forever);
            (*body_)();
            finished_.set();
        });
    } catch (const std::system_error&) {
        body_.reset();
        return false;
    }
    return true;
}

void Thread::resume() { go_.set(); }

bool Thread::exists() const { return thread_.joinable(); }

// No thread counts as finished.
bool Thread::wait(uint32_t milliseconds) const { return !exists() || finished_.wait(milliseconds); }

void Thread::join() {
    if (thread_.joinable()) thread_.join();
    // The body is freed only after the thread that calls it has ended.
    body_.reset();
}

}  // namespace quill::platform
