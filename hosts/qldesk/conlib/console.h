// console.h - conlib's two objects behind console_handles: the output (the
// screen and the history of rows that scrolled off it, under one lock, and
// the call that tells the window that something changed) and the input (the
// key queue that the window fills and the run thread takes keys from,
// waiting when it must).
//
// No Qt here: the window hooks itself in through output's notify call, so
// the rules run and are tested without a window.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>

#include "event.h"
#include "history.h"
#include "quill.h"
#include "screen.h"
#include "shared_export.h"

class QWidget;

namespace conlib {

inline constexpr intptr_t stop_requested = QUILL_INTERRUPTED;

// The most keys that wait in the queue; keys beyond it are dropped, as a
// keyboard buffer does.
inline constexpr size_t key_queue_limit = 256;

}  // namespace conlib

struct conlib_output {
    conlib_output() { screen.keep_history_in(&history); }

    // Thread: the run thread edits the screen (and, by scrolling, the
    // history) under the lock and never waits for the window; the window
    // copies what it shows under the same lock.
    template <typename Edit>
    void edit(Edit&& change) {
        {
            std::lock_guard lock(mutex);
            change(screen);
        }
        announce(false);
    }

    void write(std::string_view bytes) {
        edit([bytes](conlib::Screen& target) { target.write(bytes); });
    }

    conlib::Screen snapshot() const {
        std::lock_guard lock(mutex);
        conlib::Screen copy = screen;
        copy.keep_history_in(nullptr);
        return copy;
    }

    template <typename Look>
    auto read(Look&& look) const {
        std::lock_guard lock(mutex);
        return look(screen);
    }

    // The screen and the history seen together, as the window needs them.
    template <typename Look>
    auto read_with_history(Look&& look) const {
        std::lock_guard lock(mutex);
        return look(screen, history);
    }

    // Tells the window once until it has taken the news (repaint_taken):
    // so a program that prints fast posts at most one call per repaint.
    // wants_input asks the window to come to the front for typing too.
    void announce(bool wants_input) {
        if (wants_input) input_wanted.store(true);
        if (!change_posted.exchange(true) && notify) notify();
    }

    // The window calls this right before it copies the screen for painting.
    void repaint_taken() { change_posted.store(false); }

    mutable std::mutex mutex;
    conlib::Screen screen;
    conlib::History history{conlib::history_rows};  // allocated once, with the console
    std::atomic<bool> change_posted{false};
    std::atomic<bool> input_wanted{false};
    std::function<void()> notify;  // set once before any run; posts to the window
    std::atomic<bool> window_shown{false};
    QWidget* window = nullptr;  // the console window, owned by conlib_alloc/conlib_free
};

struct QUILL_HOST_EXPORT conlib_input {
    explicit conlib_input(quill::platform::Event* stop) : stop_event(stop) {}

    // Window thread: queues the codes of one key (a double-byte character
    // gives two codes, queued together).
    void push(const int* codes, size_t count);

    // Run thread: the next code, or 0 when no key is waiting.
    int take_now();

    // Run thread: waits for the next code; -900 once the stop event is set
    // (also when it was set before the wait began), else 0.
    intptr_t wait_key(int& code);

    // Window thread (qldesk, right after setting the stop event): wakes the
    // waits so they see it. The test of the event happens under the same
    // lock, so no wake is lost.
    void wake();

    bool is_waiting() const;

    quill::platform::Event* stop_event;
    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::deque<int> keys;
    bool waiting = false;
};
