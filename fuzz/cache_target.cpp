// cache_target.cpp - fuzzes the compiled texts that a context keeps for the
// texts it evaluates again, against a twin context that reads every text
// (tests/support/cache_differential.h).
//
// The same call is made six times on both contexts, so that the text is
// seen, compiled and then run compiled, with the table changed alike on both
// sides after the second and the fourth call: names move, disappear, come
// back as other kinds. Every call must give the same code, result, cursor,
// expr_text, paren_depth, values, text pointer, errno and next rnd draw, and
// call the host functions as often.
//
// Options: byte 0 picks the call (Quill, Quill_n, Quill_getargs,
// Quill_get_parenargs), byte 1 the number of values, byte 2 the context
// flags, byte 3 the table changes, byte 4 paren_limit.

#include <string>

#include "cache_differential.h"
#include "fuzz_support.h"
#include "name_table.h"

namespace quill_fuzz {
namespace {

constexpr const char* target = "cache";

constexpr intptr_t paren_limits[] = {64, 0, 1, 2, 3, 255, INTPTR_MAX, -1};

long host_calls[2];  // of the cached side and of the reading side

double QUILL_CALL counted_host(double* args, intptr_t, intptr_t*, intptr_t side) {
    ++host_calls[side];
    return args[0] + 1.0;
}

void prepare(Context& context, intptr_t side, const Input& input) {
    Quill_context* q = context.get();
    add_scalar(q, "i", 1.0);
    add_scalar(q, "FFh", 99.0);
    require(Quill_setfunc(q, "qf_count", 1, counted_host, side) == 1, target, "could not add qf_count");
    apply_context_options(q, input.option(2));
    q->paren_limit = paren_limits[input.option(4) % 8];
}

void change_table(Quill_context* context, uint8_t change, intptr_t side) {
    move_and_drop_names(context, change);
    if (change & 8) {  // a function where a name was, and new values
        Quill_setfunc(context, "y", 1, counted_host, side);
        if (Quill_entry* i = quill::find_name(context, "i")) i->payload.value = -0.5;
    }
    if (change & 16) context->paren_limit = 2;
}

}  // namespace

int cache(const uint8_t* data, size_t size) {
    Input input(data, size);
    Run run(target);
    const auto kind = static_cast<quill_test::CallKind>(input.option(0) % 4);
    const intptr_t count = input.option(1) % quill_test::max_values + 1;
    const std::string text(input.text(), input.length());
    host_calls[0] = host_calls[1] = 0;
    {
        Context cached(target);
        Context reading(target);
        prepare(cached, 0, input);
        prepare(reading, 1, input);
        for (int call = 0; call < 6; ++call) {
            if (call == 2 || call == 4) {
                const uint8_t change = call == 2 ? input.option(3) : input.option(3) >> 4 | 0x10;
                change_table(cached.get(), change, 0);
                change_table(reading.get(), change, 1);
            }
            const std::string difference = quill_test::compare_call(cached.get(), reading.get(), kind, text, count);
            require(difference.empty(), target, "call " + std::to_string(call + 1) + ": " + difference);
            require(host_calls[0] == host_calls[1], target,
                    "call " + std::to_string(call + 1) + ": host functions called " + std::to_string(host_calls[0]) +
                        " times on the cached side, " + std::to_string(host_calls[1]) + " times reading");
            cached.check_table("after a cached call");
        }
    }
    return 0;
}

}  // namespace quill_fuzz
