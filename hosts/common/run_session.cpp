// run_session.cpp - a host's run session: contexts, start, stop, end, close.

#include "run_session.h"

#include <cstring>

#include "tick.h"
#include "stop_request.h"

namespace quill::host {

using quill::platform::wait_forever;

// Each record is copied into its own Run. count_ stays fixed for the session's life.
RunSession::RunSession(RunView& view, std::vector<RunRecord> records)
    : view_(view), count_(static_cast<int>(records.size())), runs_(new Run[records.size()]) {
    for (int index = 0; index < count_; ++index) runs_[index].record = records[index];
}

// The stop for good comes before the join, so runs end at their next stop check instead of running
// to their end. The contexts go only after that, because close_contexts does nothing while threads
// exist.
RunSession::~RunSession() {
    if (running()) {
        stop_for_good();
        join_runs();
    }
    close_contexts();
}

bool RunSession::open() {
    if (open_) return true;
    // Without its stop event no run could ever be stopped.
    if (!stop_.valid()) return false;
    for (int index = 0; index < count_; ++index) {
        RunRecord& record = runs_[index].record;
        // A result below 1 is a failure. The contexts made before it are ended again, so a failed
        // open leaves none.
        if (Quill_init(record.context) < 1) {
            while (index-- > 0) Quill_term(runs_[index].record.context);
            return false;
        }
        record.context->reject_hex_names = 1;
        Quill_program& program = *record.program;
        // The record is cleared whole first, so settings from an earlier use do not carry over.
        program = Quill_program{};
        program.if_stack_size = 16;
        program.for_stack_size = 16;
        program.gosub_stack_size = 16;
        program.check_duplicate_labels = 1;
        program.on_poll = check_stop;
        program.host_data = this;
    }
    open_ = true;
    return true;
}

void RunSession::close_contexts() {
    if (!open_ || running()) return;
    // The contexts are ended in the reverse of the order open made them.
    for (int index = count_ - 1; index >= 0; --index) Quill_term(runs_[index].record.context);
    open_ = false;
}

bool create_held_thread(quill::platform::Thread& thread, std::function<void()> body) {
    return thread.create_held(std::move(body));
}

bool RunSession::start(SourceText source, RunBody body, const ThreadLauncher& launch) {
    if (!open_ || running()) return false;
    source_ = std::move(source);
    for (int index = 0; index < count_; ++index) {
        Quill_program& program = *runs_[index].record.program;
        // Every record points into the one buffer held by source_. It stays alive until
        // forget_source, which runs only after the threads are joined.
        program.source = source_.text.get();
        program.source_length = source_.length;
        runs_[index].result = 0;
    }
    if (!body)
        body = [](Quill_context& context, Quill_program& program) { return Quill_BASIC(&context, &program); };
    // The serial is bumped so that ends posted by an earlier start no longer match in run_ended.
    stop_for_good_.store(false);
    stop_.reset();
    ended_ = 0;
    ++serial_;

    for (int index = 0; index < count_; ++index) {
        Run& run = runs_[index];
        // The serial is taken here, on the window's thread: the end it posts
        // is matched against it there.
        auto main = [this, &run, body, serial = serial_] {
            run.result = body(*run.record.context, *run.record.program);
            view_.post([this, serial] { run_ended(serial); });
        };
        if (!launch(run.thread, main)) {
            // The threads made so far begin only to see the stop request.
            stop_for_good();
            for (int started = 0; started < index; ++started) runs_[started].thread.resume();
            join_runs();
            return false;
        }
    }
    // The threads are resumed only once every one of them exists.
    for (int index = 0; index < count_; ++index) runs_[index].thread.resume();
    return true;
}

bool RunSession::running() const {
    for (int index = 0; index < count_; ++index)
        if (runs_[index].thread.exists()) return true;
    return false;
}

void RunSession::stop_for_good() {
    // First the flag, then the event: take_back_stop looks at the flag again
    // after it resets the event, so it cannot take this stop back.
    stop_for_good_.store(true);
    stop_.set();
}

bool RunSession::take_back_stop() {
    if (!stop_.is_set() || stop_for_good_.load()) return false;
    stop_.reset();
    // The flag is checked again after the reset. If stop_for_good ran in between, the event is set
    // again and the stop stands.
    if (!stop_for_good_.load()) return true;
    stop_.set();
    return false;
}

bool RunSession::wait_for_end(uint32_t milliseconds) const {
    // All threads share one deadline, and each wait gets only the time left. With 100 ms, if the
    // first thread takes 70, the second waits at most 30. wait_forever passes through unchanged.
    uint64_t deadline = quill::platform::tick_count() + milliseconds;
    for (int index = 0; index < count_; ++index) {
        const quill::platform::Thread& thread = runs_[index].thread;
        if (!thread.exists()) continue;
        uint32_t left = wait_forever;
        if (milliseconds != wait_forever) {
            uint64_t now = quill::platform::tick_count();
            left = now >= deadline ? 0 : uint32_t(deadline - now);
        }
        if (!thread.wait(left)) return false;
    }
    return true;
}

void RunSession::join_runs() {
    // running() is read before the join. Only when threads existed is the source forgotten and the
    // serial bumped, which makes ends still queued from those runs be ignored.
    bool had_runs = running();
    for (int index = 0; index < count_; ++index) runs_[index].thread.join();
    if (!had_runs) return;
    forget_source();
    ++serial_;
}

bool RunSession::close(uint32_t milliseconds) {
    if (running()) {
        // On a timeout the contexts stay and the runs are told to stop for good. The window asks
        // again later.
        if (!wait_for_end(milliseconds)) {
            stop_for_good();
            return false;
        }
        join_runs();
    }
    close_contexts();
    return true;
}

void RunSession::run_ended(uint64_t serial) {
    // An end of runs already joined (a close got there first) is ignored.
    if (serial != serial_ || ++ended_ < count_) return;
    join_runs();
    // The last text shown, should its call still be on its way.
    if (auto latest = output_.take()) view_.on_output(*latest);
    view_.on_end(runs_[0].result);
}

void RunSession::forget_source() {
    for (int index = 0; index < count_; ++index) {
        Quill_program& program = *runs_[index].record.program;
        program.source = nullptr;
        program.source_length = 0;
    }
    source_ = {};
}

bool RunSession::show_output(std::string_view text) {
    try {
        // put gives true only when no call is queued, so at most one call waits. A bad_alloc from
        // the text or the posted call gives false.
        if (output_.put(text))
            view_.post([this] {
                if (auto latest = output_.take()) view_.on_output(*latest);
            });
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

intptr_t QUILL_CALL RunSession::note_start(Quill_context*, void* host_data) {
    // The tick is stored on the session that host_data names; elapsed_ms reads it after the end.
    static_cast<RunSession*>(host_data)->start_tick_ = quill::platform::tick_count();
    return 0;
}

intptr_t QUILL_CALL RunSession::note_end(Quill_context*, void* host_data) {
    static_cast<RunSession*>(host_data)->end_tick_ = quill::platform::tick_count();
    return 0;
}

std::optional<SourceText> copy_source(std::string_view text) {
    SourceText copy;
    // One extra byte holds the NUL. An empty text gives a buffer holding just the NUL, with length
    // 0.
    copy.text.reset(static_cast<char*>(std::malloc(text.size() + 1)));
    if (!copy.text) return std::nullopt;
    std::memcpy(copy.text.get(), text.data(), text.size());
    copy.text[text.size()] = '\0';
    copy.length = text.size();
    return copy;
}

}  // namespace quill::host
