// program_threads.cpp - setting up the three slots, starting them through
// the run session, and the report.

#include "program_threads.h"

#include <cinttypes>
#include <cstdio>
#include <optional>
#include <vector>

#include "statements.h"

namespace parapix {

// Registers mkrgb and the four constants in one context, stopping at the first registration that
// returns less than 1; names after that one stay unregistered.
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
    return true;
}

Quill_user_statement pset_entry(Canvas& canvas) {
    Quill_user_statement entry{};
    entry.name = "pset";
    // The length of "pset"; it must change along with the name.
    entry.name_length = 4;
    entry.handler = pset_statement;
    // The one thing pset needs besides its arguments is the picture.
    entry.handler_data = &canvas;
    return entry;
}

void set_up_program(Quill_program& program, Quill_user_statement& pset_entry) {
    program.end_in_subroutine_ok = 1;
    program.on_start = check_stop;
    // The record points at the caller's entry (pset_entry_ in ProgramThreads), so that entry must
    // stay where it is while the threads run.
    program.statements = &pset_entry;
    program.statement_count = 1;
}

namespace {

std::vector<quill::host::RunRecord> records_of(std::array<ThreadSlot, thread_count>& slots) {
    std::vector<quill::host::RunRecord> records;
    // Each record holds the addresses of one slot's context and program. slots_ is built before
    // session_, and ProgramThreads cannot be copied, so these addresses stay valid.
    for (ThreadSlot& slot : slots) records.push_back({&slot.context, &slot.program});
    return records;
}

}  // namespace

ProgramThreads::ProgramThreads(const char* source, size_t length, Canvas& canvas,
                               quill::host::RunView& window)
    : source_(source, length), pset_entry_(pset_entry(canvas)), session_(window, records_of(slots_)) {}

bool ProgramThreads::start(const ThreadLauncher& launch) {
    if (!session_.open()) return false;
    for (int index = 0; index < thread_count; ++index) {
        // Each slot gets its index as thread_id and the default count of three. On a failure the
        // contexts that open() set up are released before false comes back.
        if (!set_up_names(slots_[index].context, index)) {
            session_.close_contexts();
            return false;
        }
        set_up_program(slots_[index].program, pset_entry_);
    }
    // The threads run from their own copy, not from the buffer behind source_. A failed copy is
    // handled like a failed start.
    std::optional<quill::host::SourceText> source = quill::host::copy_source(source_);
    if (!source || !session_.start(std::move(*source), {}, launch)) {
        session_.close_contexts();
        return false;
    }
    return true;
}

std::string ProgramThreads::report() const {
    std::string text;
    for (int index = 0; index < thread_count; ++index) {
        char line[160];
        // The line is printed unsigned: -1 (no line) shows as 18446744073709551615.
        std::snprintf(line, sizeof line,
                      "Thread %" PRId64 " : line %5" PRIu64 "  ret % 5" PRId64
                      "   ql_ret %" PRId64 "\r\n",
                      int64_t(index), uint64_t(slots_[index].program.error_line),
                      int64_t(session_.result(index)), int64_t(slots_[index].program.error_inner));
        text += line;
    }
    return text;
}

}  // namespace parapix
