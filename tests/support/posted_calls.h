// posted_calls.h - the queue of a stand-in window: calls posted from any
// thread wait here until the test delivers them on its own thread, as a
// window's event loop would.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace quill_test {

class PostedCalls {
public:
    void post(std::function<void()> call) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(call));
        }
        posted_.notify_all();
    }

    // Delivers posted calls until condition holds; false after 10 s.
    template <typename Condition>
    bool deliver_until(Condition condition) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            std::unique_lock lock(mutex_);
            if (!posted_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) return false;
            auto call = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            call();
        }
        return true;
    }

    // Runs every call posted so far.
    void deliver_all() {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard lock(mutex_);
            calls.swap(queue_);
        }
        for (auto& call : calls) call();
    }

    size_t queued() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace quill_test
