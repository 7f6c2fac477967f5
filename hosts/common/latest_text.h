// latest_text.h - a text that a run thread hands to a window, where only the
// latest one matters (jotter's output field shows the last printed value).
// The run thread replaces it as often as it prints; the window takes it
// when it comes round to it. At most one call waits in the window's queue,
// so a program that prints without end costs the memory of one text, and
// the end of a run is never queued behind a flood of prints.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quill::host {

class LatestText {
public:
    // Run thread: replaces the text. True when the window has to be told
    // (it has taken everything before); false when a call is on its way.
    bool put(std::string_view text) {
        std::lock_guard lock(mutex_);
        text_.assign(text);
        if (waiting_) return false;
        waiting_ = true;
        return true;
    }

    // Window thread: the latest text, or nothing when it was taken already.
    std::optional<std::string> take() {
        std::lock_guard lock(mutex_);
        if (!waiting_) return std::nullopt;
        waiting_ = false;
        return text_;
    }

private:
    // Thread: put on the run thread, take on the window's; one lock for both.
    std::mutex mutex_;
    std::string text_;
    bool waiting_ = false;
};

}  // namespace quill::host
