// run_thread.h - the life of one program run on a thread of its own, as every
// host with a window lives it: the thread starts (or is made held, to begin
// on release), runs its body, and then says that it has finished; the
// window's thread waits for that with a time-out when it closes, asks the
// run to stop when the time runs out, and tries again later (close_run).
//
// Plain C++: the body posts the end of the run to the window itself, in the
// host's own way, before it returns.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

#include "event.h"

namespace quill::host {

// Starts a thread that runs body; throws std::system_error when no thread
// can be made, as std::thread does. Tests put a failing one in its place.
using ThreadLauncher = std::function<std::thread(std::function<void()> body)>;
std::thread launch_std_thread(std::function<void()> body);

class RunThread {
public:
    RunThread() = default;
    // A thread still there is waited for: its owner stops the run first.
    ~RunThread();
    RunThread(const RunThread&) = delete;
    RunThread& operator=(const RunThread&) = delete;

    // Starts body; a held thread waits for release() before it begins.
    // False when no thread could be made (nothing runs then).
    bool start(std::function<void()> body, bool held = false,
               const ThreadLauncher& launch = launch_std_thread);
    void release() { go_.set(); }

    // From start until join: the thread is there, running or finished.
    bool running() const { return thread_.joinable(); }
    // True once the body has returned, waiting up to milliseconds
    // (quill::platform::wait_forever: without limit).
    bool wait_for_end(uint32_t milliseconds) const { return finished_.wait(milliseconds); }
    // Waits for the body to return and forgets the thread.
    void join();

private:
    std::thread thread_;
    quill::platform::Event go_;
    // Thread: set by the run thread last thing, waited on by the window's.
    quill::platform::Event finished_;
};

// The close protocol of a window whose run may still go on: true when no
// run is left (it ended within milliseconds and is joined); false when it
// still runs, after setting stop: the window then asks again later.
bool close_run(RunThread& run, quill::platform::Event& stop, uint32_t milliseconds);

}  // namespace quill::host
