// event.cpp - the manual-reset event over a mutex and a condition variable.

#include "event.h"

#include <chrono>

namespace quill::platform {

Event::Event(bool initially_set) : is_set_(initially_set) {}

Event::~Event() = default;

bool Event::valid() const { return true; }

bool Event::is_set() const { return is_set_.load(std::memory_order_acquire); }

// The flag is stored under the mutex so a waiter cannot test it between the store and its sleep
// and then miss the wake-up; the notify comes after the lock is released.
void Event::set() {
    {
        std::lock_guard lock(mutex_);
        is_set_.store(true, std::memory_order_release);
    }
    changed_.notify_all();
}

// Reset wakes nobody: waiters keep sleeping until the next set.
void Event::reset() {
    std::lock_guard lock(mutex_);
    is_set_.store(false, std::memory_order_release);
}

bool Event::wait(uint32_t milliseconds) const {
    std::unique_lock lock(mutex_);
    // wait_forever takes the untimed wait instead of being treated as a duration of about 49.7
    // days.
    if (milliseconds == wait_forever) {
        changed_.wait(lock, [this] { return is_set(); });
        return true;
    }
    // The predicate is tested again after each wake-up, and its last value is returned, so a set
    // that lands right at the time-out still gives true.
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this] { return is_set(); });
}

}  // namespace quill::platform
