// program_threads.cpp - setting up the three slots, the program threads and
// their end, the report, and the waits of the close protocol.

#include "program_threads.h"

#include <cinttypes>
#include <cstdio>

#include "statements.h"
#include "tick.h"

namespace parapix {

using quill::platform::Event;
using quill::platform::wait_forever;

bool set_up_names(Quill_context& context, int thread_id, int thread_cnt) {
    const struct {
        const char* name;
        double value;
    } constants[] = {
        {"win_width", canvas_width},
        {"win_height", canvas_height},
        {"thread_cnt", double(thread_cnt)},
        {"thread_id", double(thread_id)},
    };
    if (Quill_setfunc(&context, "mkrgb", 3, mkrgb, 0) < 1) return false;
    for (const auto& constant : constants)
        if (Quill_setconst(&context, constant.name, constant.value) < 1) return false;
    context.reject_hex_names = 1;
    return true;
}

Quill_user_statement pset_entry(Canvas& canvas) {
    Quill_user_statement entry{};
    entry.name = "pset";
    entry.name_length = 4;
    entry.handler = pset_statement;
    // The one thing pset needs besides its arguments is the picture.
    entry.handler_data = &canvas;
    return entry;
}

void set_up_program(Quill_program& program, const char* source, size_t length, Event& stop_event,
                    Quill_user_statement& pset_entry) {
    program = Quill_program{};
    program.source = source;
    program.source_length = length;
    program.if_stack_size = 16;
    program.for_stack_size = 16;
    program.gosub_stack_size = 16;
    program.end_in_subroutine_ok = 1;
    program.check_duplicate_labels = 1;
    program.on_start = check_stop;
    program.on_poll = check_stop;
    program.host_data = &stop_event;
    program.statements = &pset_entry;
    program.statement_count = 1;
}

ProgramThreads::ProgramThreads(const char* source, size_t length, Canvas& canvas)
    : source_(source), source_length_(length), canvas_(canvas), pset_entry_(pset_entry(canvas)) {}

ProgramThreads::~ProgramThreads() {
    stop_event_.set();
    wait_for_threads(wait_forever);
    release();
}

bool ProgramThreads::set_up_slot(int index, EndNotice& window) {
    ThreadSlot& slot = slots_[index];
    if (Quill_init(&slot.context) < 1) return false;
    if (!set_up_names(slot.context, index)) {
        Quill_term(&slot.context);
        return false;
    }
    set_up_program(slot.program, source_, source_length_, stop_event_, pset_entry_);
    slot.window = &window;
    return true;
}

void ProgramThreads::release_contexts(int count) {
    for (int index = count - 1; index >= 0; --index) Quill_term(&slots_[index].context);
}

bool ProgramThreads::start(EndNotice& window, const ThreadLauncher& launch) {
    for (int index = 0; index < thread_count; ++index) {
        if (!set_up_slot(index, window)) {
            release_contexts(index);
            return false;
        }
    }
    contexts_set_up_ = thread_count;

    // Created held (suspended): each thread waits to be released first.
    for (int index = 0; index < thread_count; ++index) {
        if (!runs_[index].start([this, index] { run_thread_main(index); }, true, launch)) {
            // The threads made so far start only to see the stop request.
            stop_event_.set();
            for (int started = index - 1; started >= 0; --started) runs_[started].release();
            wait_for_threads(wait_forever);
            release();
            return false;
        }
    }
    for (quill::host::RunThread& run : runs_) run.release();
    return true;
}

void ProgramThreads::run_thread_main(int index) {
    ThreadSlot& slot = slots_[index];
    slot.result = Quill_BASIC(&slot.context, &slot.program);
    // The window reads the slot only after this message has arrived.
    slot.window->post_thread_ended();
}

bool ProgramThreads::wait_for_threads(uint32_t milliseconds) {
    uint64_t deadline = quill::platform::tick_count() + milliseconds;
    for (int index = 0; index < thread_count; ++index) {
        if (!runs_[index].running()) continue;
        uint32_t left = wait_forever;
        if (milliseconds != wait_forever) {
            uint64_t now = quill::platform::tick_count();
            left = now >= deadline ? 0 : uint32_t(deadline - now);
        }
        if (!runs_[index].wait_for_end(left)) return false;
    }
    return true;
}

void ProgramThreads::release() {
    for (quill::host::RunThread& run : runs_) run.join();
    release_contexts(contexts_set_up_);
    contexts_set_up_ = 0;
}

std::string ProgramThreads::report() const {
    std::string text;
    for (int index = 0; index < thread_count; ++index) {
        const ThreadSlot& slot = slots_[index];
        char line[160];
        // The line is printed unsigned: -1 (no line) shows as 18446744073709551615.
        std::snprintf(line, sizeof line,
                      "Thread %" PRId64 " : line %5" PRIu64 "  ret % 5" PRId64
                      "   ql_ret %" PRId64 "\r\n",
                      int64_t(index), uint64_t(slot.program.error_line), slot.result,
                      int64_t(slot.program.error_inner));
        text += line;
    }
    return text;
}

}  // namespace parapix
