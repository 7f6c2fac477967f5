// program_threads.h - the heart of Parapix without its window: three thread
// slots, each with its own context and program record over one shared
// program text, the threads that run them, the stop event, the count of
// finished threads, the report, and the close protocol.
//
// The window's thread owns this object and is the only one that calls it.
// The program threads touch only their own slot, the read-only text, the
// canvas (under its lock) and the stop event, and tell the window that they
// ended only by posting a message through EndNotice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "canvas.h"
#include "event.h"
#include "quill.h"
#include "run_thread.h"

namespace parapix {

inline constexpr int thread_count = 3;

// How a program thread tells the window that it has ended: a posted
// message, handled later on the window's thread. Must be callable from any
// thread.
class EndNotice {
public:
    virtual void post_thread_ended() = 0;

protected:
    ~EndNotice() = default;
};

struct ThreadSlot {
    EndNotice* window = nullptr;
    int64_t result = 0;
    Quill_context context{};
    Quill_program program{};
};

// The names one thread's programs see (mkrgb, win_width, win_height,
// thread_cnt, thread_id) and reject_hex_names; false when a registration
// fails. Parapix runs three threads; the benchmark also runs the same
// program on one thread that draws every row.
bool set_up_names(Quill_context& context, int thread_id, int thread_cnt = thread_count);

// The statement table entry of pset, drawing into canvas.
Quill_user_statement pset_entry(Canvas& canvas);

// The program record of a slot: source and length, stacks of 16, the stop
// check as on_start and on_poll, the one statement pset.
void set_up_program(Quill_program& program, const char* source, size_t length,
                    quill::platform::Event& stop_event, Quill_user_statement& pset_entry);

// Starts a thread that runs body; tests put a failing one in its place.
using quill::host::launch_std_thread;
using quill::host::ThreadLauncher;

class ProgramThreads {
public:
    // source: length bytes followed by a NUL; it must outlive this object.
    ProgramThreads(const char* source, size_t length, Canvas& canvas);
    // Stops and waits for threads that still run, then releases the contexts.
    ~ProgramThreads();
    ProgramThreads(const ProgramThreads&) = delete;
    ProgramThreads& operator=(const ProgramThreads&) = delete;

    // Sets up the three contexts and program records, creates the threads
    // suspended and resumes them in the order 0, 1, 2. On failure nothing is
    // left running or allocated and false comes back.
    bool start(EndNotice& window, const ThreadLauncher& launch = launch_std_thread);

    // A click: every program ends at its next check with -900.
    void request_stop() { stop_event_.set(); }
    bool stop_requested() const { return stop_event_.is_set(); }

    // The window got one end message. True when it was the third.
    bool thread_ended() { return ++finished_count_ == thread_count; }
    int finished_count() const { return finished_count_; }

    // Waits up to milliseconds for every thread to end (wait_forever waits
    // without limit); true when none runs any more.
    bool wait_for_threads(uint32_t milliseconds);

    // Once wait_for_threads said true: joins the threads and releases the
    // three contexts. Safe to call more than once.
    void release();

    // One line per slot, slot 0 first:
    // "Thread 0 : line    12  ret  -900   ql_ret 0\r\n". Read it only
    // after the third end message has arrived.
    std::string report() const;

    const ThreadSlot& slot(int index) const { return slots_[index]; }

private:
    bool set_up_slot(int index, EndNotice& window);
    void release_contexts(int count);
    void run_thread_main(int index);

    const char* source_;
    size_t source_length_;
    Canvas& canvas_;
    quill::platform::Event stop_event_;
    Quill_user_statement pset_entry_;
    std::array<ThreadSlot, thread_count> slots_;
    // Created held (suspended), released in order; their ends are what the
    // window's thread waits on with a time-out.
    std::array<quill::host::RunThread, thread_count> runs_;
    int contexts_set_up_ = 0;
    int finished_count_ = 0;
};

}  // namespace parapix
