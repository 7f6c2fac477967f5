// end_messages.h - stands in for Parapix's window where no window is: counts
// the end messages that the program threads post, and lets the caller wait
// for them. The core tests and the benchmark share it.
#pragma once

#include <condition_variable>
#include <mutex>

#include "program_threads.h"

namespace parapix {

class EndMessages final : public EndNotice {
public:
    void post_thread_ended() override {
        {
            std::lock_guard lock(mutex_);
            ++count_;
        }
        arrived_.notify_all();
    }
    void wait_for(int count) {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return count_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    int count_ = 0;
};

}  // namespace parapix
