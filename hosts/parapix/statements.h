// statements.h - what programs call in Parapix: the function mkrgb, the
// statement pset, and check_stop, the start and poll callback that ends a
// program once the run session's stop flag is set.
#pragma once

#include <cstdint>

#include "quill.h"
#include "stop_request.h"

namespace parapix {

// mkrgb(red, green, blue): each truncated and clamped to 0..255; the result
// is the Windows colour value red + green * 256 + blue * 65536.
double QUILL_CALL mkrgb(double* arg_values, intptr_t arg_count, intptr_t* error_word,
                        intptr_t user_data);

// @pset x, y, colour: x clamped to 0..639, y to 0..479, the colour's low 32
// bits as a Windows colour value. handler_data is the Canvas to draw into.
intptr_t QUILL_CALL pset_statement(Quill_context* context, char* args, uintptr_t args_length,
                                   void* handler_data);

// on_start and on_poll: -900 once the stop flag of the run session
// (host_data) is set, as in every host.
using quill::host::check_stop;

// The code with which a stopped program ends.
inline constexpr intptr_t stopped_code = quill::host::stop_requested;

}  // namespace parapix
