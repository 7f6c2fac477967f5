// stop_request.h - how a host's window stops the program it runs: it sets
// its run session's stop flag, and the interpreter, which calls check_stop
// before every statement, ends the run with -900. Statements that wait watch
// the same flag (RunSession::stop_event).
#pragma once

#include <cstdint>

#include "quill.h"

namespace quill::host {

// The code a run ends with when it is asked to stop.
inline constexpr intptr_t stop_requested = QUILL_INTERRUPTED;

// on_poll (and on_start where a program must not begin after a stop):
// stop_requested once the stop flag of the run session (host_data, a
// quill::host::RunSession) is set, else 0. Tested without waiting or locking.
intptr_t QUILL_CALL check_stop(Quill_context* context, void* host_data);

}  // namespace quill::host
