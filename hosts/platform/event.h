// event.h - the manual-reset event that every host uses for its stop
// request: set from the window's thread, tested without waiting or waited on
// (with a time-out) by the threads that run programs. On Windows it is a
// system event; elsewhere a mutex and a condition variable.
#pragma once

#include <atomic>
#include <cstdint>

#ifndef _WIN32
#include <condition_variable>
#include <mutex>
#endif

namespace quill::platform {

// Waits of this many milliseconds never time out.
inline constexpr uint32_t wait_forever = 0xFFFFFFFFu;

class Event {
public:
    explicit Event(bool initially_set = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // False when the system could not make the event (Windows only); it
    // must not be used then.
    bool valid() const;

    // Stays set, waking every waiter, until reset.
    void set();
    void reset();
    // Does not wait: programs test it before every statement, on several
    // threads at once.
    bool is_set() const;

    // True when the event is set, false when the time ran out first.
    bool wait(uint32_t milliseconds) const;

private:
#ifdef _WIN32
    void* handle_;
#else
    // The mutex orders a change against a waiter's test, so that no wake-up
    // is lost.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
#endif
    // What is_set reads: a test before every statement must cost no system
    // call (under Wine one went to the server and made programs crawl).
    std::atomic<bool> is_set_;
};

}  // namespace quill::platform
