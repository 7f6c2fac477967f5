// event.cpp - the manual-reset event over a mutex and a condition variable.

#include "event.h"

#include <chrono>

namespace quill::platform {

void Event::set() {
    {
        std::lock_guard lock(mutex_);
        is_set_ = true;
    }
    changed_.notify_all();
}

void Event::reset() {
    std::lock_guard lock(mutex_);
    is_set_ = false;
}

bool Event::is_set() const {
    std::lock_guard lock(mutex_);
    return is_set_;
}

bool Event::wait(uint32_t milliseconds) const {
    std::unique_lock lock(mutex_);
    if (milliseconds == wait_forever) {
        changed_.wait(lock, [this] { return is_set_; });
        return true;
    }
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this] { return is_set_; });
}

}  // namespace quill::platform
