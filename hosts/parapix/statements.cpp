// statements.cpp - mkrgb, pset and the stop check. They run on the program
// threads, concurrently, so they keep no state of their own: pset reaches
// the shared picture only through the canvas and its lock.

#include "statements.h"

#include <algorithm>
#include <cmath>

#include "canvas.h"
#include "event.h"
#include "truncation.h"

namespace parapix {
namespace {

using quill::truncate_to_int32;
using quill::truncate_to_int64;

// Text left behind the last value of a statement.
constexpr intptr_t missing_comma_code = QUILL_MISSING_COMMA;

int32_t clamp_channel(double value) { return std::clamp(truncate_to_int32(value), 0, 255); }

}  // namespace

double QUILL_CALL mkrgb(double* arg_values, intptr_t, intptr_t* error_word, intptr_t) {
    *error_word = 0;
    int32_t red = clamp_channel(arg_values[0]);
    int32_t green = clamp_channel(arg_values[1]);
    int32_t blue = clamp_channel(arg_values[2]);
    return red + green * 256.0 + blue * 65536.0;
}

intptr_t QUILL_CALL pset_statement(Quill_context* context, char* args, uintptr_t,
                                   void* handler_data) {
    double values[3];
    char* text = args;
    if (intptr_t code = Quill_getargs(context, &text, values, 3); code != 0) return code;
    if (*text != '\0') return missing_comma_code;

    int x = std::clamp(truncate_to_int32(values[0]), 0, canvas_width - 1);
    int y = std::clamp(truncate_to_int32(values[1]), 0, canvas_height - 1);
    auto colour = static_cast<uint32_t>(truncate_to_int64(values[2]));
    static_cast<Canvas*>(handler_data)->set_pixel(x, y, colour);
    return 0;
}

}  // namespace parapix
