// pause_answer.cpp - the serial, the answered state and the answer of the
// pause that waits now, under one lock.

#include "pause_answer.h"

namespace qldesk {

uint64_t PauseAnswer::begin() {
    std::lock_guard lock(mutex_);
    answered_ = false;
    ok_ = false;
    return ++serial_;
}

bool PauseAnswer::answer(uint64_t serial, bool ok) {
    {
        std::lock_guard lock(mutex_);
        if (serial != serial_ || answered_) return false;
        answered_ = true;
        ok_ = ok;
    }
    changed_.notify_all();
    return true;
}

std::optional<bool> PauseAnswer::wait(const quill::platform::Event& stop) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return answered_ || stop.is_set(); });
    // An answer already given wins over a stop seen at the same time.
    if (answered_) return ok_;
    return std::nullopt;
}

void PauseAnswer::wake() {
    // Taking the lock orders this against a wait that is testing the event.
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

}  // namespace qldesk
