// thread.h - a thread of the hosts, made held: it exists from create_held on
// but begins its body only at resume, so that a host can make all its
// threads first and let none run alone. On Windows it is a thread created
// suspended (CreateThread); elsewhere a std::thread that waits for a start
// event.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "event.h"

#ifndef _WIN32
#include <thread>
#endif

namespace quill::platform {

class Thread {
public:
    Thread() = default;
    // A thread still there is resumed (if held) and waited for: its owner
    // asks its body to end first.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Makes the thread, held. False when no thread can be made (nothing
    // runs then) or one exists already.
    bool create_held(std::function<void()> body);
    void resume();

    // From create_held until join: the thread is there, held, running or
    // finished.
    bool exists() const;
    // True once the body has returned, waiting up to milliseconds
    // (wait_forever: without limit). A held thread never ends by itself.
    bool wait(uint32_t milliseconds) const;
    // Waits for the body to return and lets the thread go.
    void join();

private:
    std::unique_ptr<std::function<void()>> body_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    std::thread thread_;
    Event go_;
    // Set by the thread last thing, waited on by its owner.
    Event finished_;
#endif
};

}  // namespace quill::platform
