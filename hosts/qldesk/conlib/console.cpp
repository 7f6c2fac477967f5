// console.cpp - the key queue and the waits of the run thread on it.

#include "console.h"

void conlib_input::push(const int* codes, size_t count) {
    {
        std::lock_guard lock(mutex);
        if (keys.size() + count > conlib::key_queue_limit) return;
        keys.insert(keys.end(), codes, codes + count);
    }
    arrived.notify_all();
}

int conlib_input::take_now() {
    std::lock_guard lock(mutex);
    if (keys.empty()) return 0;
    int code = keys.front();
    keys.pop_front();
    return code;
}

intptr_t conlib_input::wait_key(int& code) {
    std::unique_lock lock(mutex);
    waiting = true;
    for (;;) {
        if (stop_event != nullptr && stop_event->is_set()) {
            waiting = false;
            return conlib::stop_requested;
        }
        if (!keys.empty()) {
            code = keys.front();
            keys.pop_front();
            waiting = false;
            return 0;
        }
        arrived.wait(lock);
    }
}

void conlib_input::wake() {
    // Taking the lock orders this wake after a waiter's test of the event or
    // before it: either it sees the event set or it is already waiting.
    { std::lock_guard lock(mutex); }
    arrived.notify_all();
}

bool conlib_input::is_waiting() const {
    std::lock_guard lock(mutex);
    return waiting;
}
