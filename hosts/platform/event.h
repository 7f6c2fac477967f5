// event.h - the manual-reset event that every host uses for its stop
// request: set from the window's thread, tested without waiting or waited on
// (with a time-out) by the threads that run programs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quill::platform {

// Waits of this many milliseconds never time out.
inline constexpr uint32_t wait_forever = 0xFFFFFFFFu;

class Event {
public:
    explicit Event(bool initially_set = false) : is_set_(initially_set) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Stays set, waking every waiter, until reset.
    void set();
    void reset();
    // Takes no lock: programs test it before every statement, on several
    // threads at once.
    bool is_set() const { return is_set_.load(std::memory_order_acquire); }

    // True when the event is set, false when the time ran out first.
    bool wait(uint32_t milliseconds) const;

private:
    // The mutex orders a change against a waiter's test, so that no wake-up
    // is lost; the flag itself is atomic for the tests that take no lock.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::atomic<bool> is_set_;
};

}  // namespace quill::platform
