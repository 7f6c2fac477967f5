// run_session.h - one run session of a host with a window: the program
// records it runs (one per thread, each in its own context, all over one
// program text), the text itself, the stop flag, the run threads, the
// latest output and the end of a run as the window hears of them, and the
// close protocol.
//
// Plain C++: the window is reached only through RunView, which each host
// implements thinly in its own toolkit. qldesk and jotter run one program at
// a time; Parapix runs the same text on three threads at once, stopped
// together by one flag, and hears of the end once all three have ended.
//
// Threads: the window's thread owns the session and is the only one that
// calls it, except for what is marked "run thread". The run threads touch
// their own record, the text (read only), the stop flag and the output
// channel, and reach the window only through RunView::post.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "event.h"
#include "latest_text.h"
#include "load_source.h"
#include "quill.h"
#include "thread.h"

namespace quill::host {

// What a session needs of its window.
class RunView {
public:
    // Callable from any thread: runs call later on the window's thread, in
    // the order of posting, and never once the window is gone.
    virtual void post(std::function<void()> call) = 0;
    // Window's thread: the latest text a run showed (RunSession::show_output).
    virtual void on_output(const std::string& text) { (void)text; }
    // Window's thread: every run has ended and its thread is joined; result
    // is the first run's code (result(index) gives each).
    virtual void on_end(intptr_t result) = 0;

protected:
    ~RunView() = default;
};

// A context and program record that the host owns and the session runs;
// they live at least as long as the session.
struct RunRecord {
    Quill_context* context;
    Quill_program* program;
};

// Runs one run on its thread and gives its result code; the default is
// Quill_BASIC on the record.
using RunBody = std::function<intptr_t(Quill_context& context, Quill_program& program)>;

// Makes thread held, to run body once resumed; false when no thread can be
// made. Tests put a failing one in its place.
using ThreadLauncher = std::function<bool(quill::platform::Thread& thread, std::function<void()> body)>;
bool create_held_thread(quill::platform::Thread& thread, std::function<void()> body);

class RunSession {
public:
    RunSession(RunView& view, std::vector<RunRecord> records);
    // Runs still going are stopped for good and waited for; the contexts go.
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // Creates every context and sets up every program record with what all
    // the hosts share: names that read as hexadecimal numbers refused, stacks
    // of 16, duplicate labels checked, and the stop check before every
    // statement (host_data is this session). The host adds its own settings
    // and statements afterwards. False when a context cannot be made; none is
    // left then.
    bool open();
    bool is_open() const { return open_; }
    // Releases the contexts; nothing may run.
    void close_contexts();

    // Hands source to every record, clears the stop flag and starts one
    // thread per record. The threads are made held and released in order
    // once all exist, so that none runs alone. False when the session is
    // closed or running, or when a thread cannot be made: the threads made by
    // then see a stop request at once and are waited for, and nothing runs.
    bool start(SourceText source, RunBody body = {},
               const ThreadLauncher& launch = create_held_thread);

    // From start until the end is delivered (or join_runs): threads exist.
    bool running() const;
    // A run's result code, once it has ended.
    intptr_t result(int index = 0) const { return runs_[index].result; }
    int run_count() const { return count_; }

    // The stop flag: the stop check ends every run at its next statement with
    // -900, and statements that wait watch stop_event(). A stop for good (the
    // window goes) can never be taken back.
    void request_stop() { stop_.set(); }
    void stop_for_good();
    bool stop_set() const { return stop_.is_set(); }
    quill::platform::Event& stop_event() { return stop_; }
    // Run thread: takes back a stop that ended a nested program only (it was
    // meant for that one), unless the stop is for good. True when taken back.
    bool take_back_stop();

    // True once every run has ended, waiting up to milliseconds
    // (quill::platform::wait_forever: without limit).
    bool wait_for_end(uint32_t milliseconds) const;
    // Waits for every run to end, joins the threads and forgets the runs: an
    // end still on its way is ignored when it arrives.
    void join_runs();
    // The close protocol of every host: true when no run is left (ended
    // within milliseconds, joined) and the contexts are released: the window
    // may go. False after a stop for good while runs go on: the window then
    // asks again later (posting its close to itself once more).
    bool close(uint32_t milliseconds);

    // Run thread: text becomes the latest output. The window takes the
    // latest one when it comes round to it, with at most one call queued, so
    // a program that prints without end costs the memory of one text and its
    // end is never queued behind its prints. False when out of memory.
    bool show_output(std::string_view text);

    // on_start and on_end of a host that times its runs (a session of one
    // run; host_data is the session): elapsed_ms() after the end.
    static intptr_t QUILL_CALL note_start(Quill_context* context, void* host_data);
    static intptr_t QUILL_CALL note_end(Quill_context* context, void* host_data);
    uint64_t elapsed_ms() const { return end_tick_ - start_tick_; }

private:
    struct Run {
        RunRecord record{};
        quill::platform::Thread thread;
        intptr_t result = 0;
    };

    void run_ended(uint64_t serial);
    void forget_source();

    RunView& view_;
    int count_;
    std::unique_ptr<Run[]> runs_;
    bool open_ = false;
    SourceText source_;
    quill::platform::Event stop_;
    // Set with the stop when the window goes; read by take_back_stop.
    std::atomic<bool> stop_for_good_{false};
    LatestText output_;
    // Window's thread: which start an end belongs to, and how many ended.
    uint64_t serial_ = 0;
    int ended_ = 0;
    // Written on the run thread, read after its end.
    uint64_t start_tick_ = 0;
    uint64_t end_tick_ = 0;
};

// A copy of text with a NUL behind it, as a program record takes it;
// nothing when it cannot be allocated.
std::optional<SourceText> copy_source(std::string_view text);

}  // namespace quill::host
