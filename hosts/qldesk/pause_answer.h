// pause_answer.h - the answer to pause's message box, handed from the GUI
// thread to the run thread that waits for it.
//
// Each pause gets a serial number, and an answer counts only for the pause
// that is waiting now: the check and the delivery are one step under one
// lock, so a late answer to an earlier box never answers the next one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "event.h"

namespace qldesk {

class PauseAnswer {
public:
    // Run thread: a new pause begins; answers to earlier ones no longer count.
    uint64_t begin();

    // GUI thread: the answer to pause serial. Dropped (false) unless that
    // pause is the current one and has no answer yet.
    bool answer(uint64_t serial, bool ok);

    // Run thread: waits for the current pause's answer (true for OK), or
    // gives nothing once stop is set.
    std::optional<bool> wait(const quill::platform::Event& stop);

    // Wakes the wait so that it sees the stop event; call right after
    // setting the event. The wait tests the event under the same lock, so
    // no wake is lost.
    void wake();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t serial_ = 0;
    bool answered_ = false;
    bool ok_ = false;
};

}  // namespace qldesk
