// run_thread.cpp - a program run's thread, its end, and the close protocol.

#include "run_thread.h"

#include <system_error>

namespace quill::host {

std::thread launch_std_thread(std::function<void()> body) { return std::thread(std::move(body)); }

RunThread::~RunThread() {
    // A held thread that was never released still has to begin to end.
    release();
    join();
}

bool RunThread::start(std::function<void()> body, bool held, const ThreadLauncher& launch) {
    if (running()) return false;
    finished_.reset();
    if (held) go_.reset();
    else go_.set();
    try {
        thread_ = launch([this, body = std::move(body)] {
            go_.wait(quill::platform::wait_forever);
            body();
            finished_.set();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void RunThread::join() {
    if (thread_.joinable()) thread_.join();
}

bool close_run(RunThread& run, quill::platform::Event& stop, uint32_t milliseconds) {
    if (!run.running()) return true;
    if (!run.wait_for_end(milliseconds)) {
        stop.set();
        return false;
    }
    run.join();
    return true;
}

}  // namespace quill::host
