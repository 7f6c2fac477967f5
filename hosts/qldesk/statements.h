// statements.h - qldesk's own statements (sleep, delete, pause, externalcode),
// the whole statement table in its fixed order, the registered function
// "tick" and the stop check that the interpreter calls before statements.
#pragma once

#include <cstdint>

#include "quill.h"
#include "stop_request.h"

namespace qldesk {

class Desk;

// Result codes of qldesk's own that the library has no message for.
inline constexpr intptr_t externalcode_file_failed = -2005;
inline constexpr intptr_t externalcode_too_deep = -3000;
inline constexpr intptr_t stop_requested = quill::host::stop_requested;

// Deepest nesting of externalcode runs inside one run.
inline constexpr int64_t externalcode_depth_limit = 17;

intptr_t QUILL_CALL sleep_statement(Quill_context* context, char* args, uintptr_t args_length,
                                    void* handler_data);
intptr_t QUILL_CALL delete_statement(Quill_context* context, char* args, uintptr_t args_length,
                                     void* handler_data);
intptr_t QUILL_CALL pause_statement(Quill_context* context, char* args, uintptr_t args_length,
                                    void* handler_data);
intptr_t QUILL_CALL externalcode_statement(Quill_context* context, char* args,
                                           uintptr_t args_length, void* handler_data);

// The 31 entries with their handler_data, all pointing into desk.
void fill_statement_table(Desk& desk, Quill_user_statement* table);

// The poll callback of every host; host_data is the desk's run session,
// which also times the run (on_start, on_end).
using quill::host::check_stop;

// The registered function "tick": the millisecond tick counter.
double QUILL_CALL tick(double* arg_values, intptr_t arg_count, intptr_t* error_word,
                       intptr_t user_data);

}  // namespace qldesk
