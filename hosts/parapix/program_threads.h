// program_threads.h - the heart of Parapix without its window: three slots,
// each with its own context and program record, run by one run session over
// one copy of the program text, with one stop flag for all three; the
// report, and the close (the run session's protocol).
//
// The window's thread owns this object and is the only one that calls it.
// The program threads touch only their own slot, the read-only text, the
// canvas (under its lock) and the stop flag, and tell the window that they
// ended only through the session's view: its on_end comes once all three
// have ended.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "canvas.h"
#include "quill.h"
#include "quill_version.h"
#include "run_session.h"

namespace parapix {

inline constexpr int thread_count = 3;

// The program file, read from the current directory, and the texts that
// both windows show (UTF-8).
inline constexpr const char* source_file_name = "basic_mt.bas";
inline constexpr std::string_view caption = "Parapix";
inline constexpr std::string_view stopped_title = "Parapix - 停止";
inline constexpr std::string_view load_failed = "basic_mt.basの読み込みに失敗しました";
inline constexpr std::string_view init_failed = "初期化に失敗しました";
inline constexpr char version_text[] = "parapix (Quill) " QUILL_VERSION_TEXT "\n" QUILL_LICENSE_TEXT;

struct ThreadSlot {
    Quill_context context{};
    Quill_program program{};
};

// The names one thread's programs see (mkrgb, win_width, win_height,
// thread_cnt, thread_id); false when a registration fails. Parapix runs
// three threads; the benchmark also runs the same program on one thread that
// draws every row.
bool set_up_names(Quill_context& context, int thread_id, int thread_cnt = thread_count);

// The statement table entry of pset, drawing into canvas.
Quill_user_statement pset_entry(Canvas& canvas);

// What Parapix adds to a program record that its run session has set up:
// a program that ends inside a subroutine is fine, the stop check runs
// before the first statement too, and the one statement is pset.
void set_up_program(Quill_program& program, Quill_user_statement& pset_entry);

// Makes a held thread; tests put a failing one in its place.
using quill::host::create_held_thread;
using quill::host::ThreadLauncher;

class ProgramThreads {
public:
    // source: length bytes; it is copied when the threads start. window hears
    // of the end of the three programs.
    ProgramThreads(const char* source, size_t length, Canvas& canvas, quill::host::RunView& window);
    // Stops and waits for threads that still run, then releases the contexts.
    ~ProgramThreads() = default;
    ProgramThreads(const ProgramThreads&) = delete;
    ProgramThreads& operator=(const ProgramThreads&) = delete;

    // Sets up the three contexts and program records, creates the threads
    // held and releases them in the order 0, 1, 2. On failure nothing is
    // left running or allocated and false comes back.
    bool start(const ThreadLauncher& launch = create_held_thread);

    // A click: every program ends at its next check with -900.
    void request_stop() { session_.request_stop(); }
    bool stop_requested() const { return session_.stop_set(); }
    bool running() const { return session_.running(); }

    // Waits up to milliseconds for every thread to end (wait_forever waits
    // without limit); true when none runs any more.
    bool wait_for_threads(uint32_t milliseconds) { return session_.wait_for_end(milliseconds); }

    // The close protocol (the run session's): true once no thread is left
    // (they ended within milliseconds) and the three contexts are released;
    // false after asking every program to stop for good: the window asks
    // again later. Safe to call more than once.
    bool close(uint32_t milliseconds) { return session_.close(milliseconds); }

    // One line per slot, slot 0 first:
    // "Thread 0 : line    12  ret  -900   ql_ret 0\r\n". Read it only
    // once the window has heard of the end.
    std::string report() const;

    const ThreadSlot& slot(int index) const { return slots_[index]; }
    intptr_t result(int index) const { return session_.result(index); }

private:
    std::string_view source_;
    Quill_user_statement pset_entry_;
    std::array<ThreadSlot, thread_count> slots_;
    // Last: it stops and waits for the threads before the slots go.
    quill::host::RunSession session_;
};

}  // namespace parapix
