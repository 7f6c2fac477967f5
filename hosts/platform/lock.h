// lock.h - the critical section of the hosts: one lock that serialises a
// short piece of work between threads (Parapix's draw_lock, the latest text
// of a run). A CRITICAL_SECTION on Windows, a std::mutex elsewhere; it
// works with std::lock_guard.
#pragma once

#ifdef _WIN32
#include "windows_api.h"
#else
#include <mutex>
#endif

namespace quill::platform {

class Lock {
public:
#ifdef _WIN32
    Lock() { InitializeCriticalSection(&section_); }
    ~Lock() { DeleteCriticalSection(&section_); }
    void lock() { EnterCriticalSection(&section_); }
    void unlock() { LeaveCriticalSection(&section_); }
#else
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
#endif
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
#ifndef _WIN32
    Lock() = default;
#endif

private:
#ifdef _WIN32
    CRITICAL_SECTION section_;
#else
    std::mutex mutex_;
#endif
};

}  // namespace quill::platform
