// end_messages.h - stands in for Parapix's window where no window is: keeps
// the calls that the run session posts, counts them, and delivers them when
// the caller says, as the window's thread would. The core tests and the
// benchmark share it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "run_session.h"

namespace parapix {

class EndMessages final : public quill::host::RunView {
public:
    void post(std::function<void()> call) override {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(call));
            ++count_;
        }
        arrived_.notify_all();
    }
    void on_end(intptr_t) override { ++ends; }

    // Waits until count calls have been posted.
    void wait_for(int count) {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return count_ >= count; });
    }
    // Runs the calls posted so far, on the caller's thread.
    void deliver() {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard lock(mutex_);
            calls.swap(queue_);
        }
        for (auto& call : calls) call();
    }

    // How often the session said that every program had ended.
    int ends = 0;

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> queue_;
    int count_ = 0;
};

}  // namespace parapix
