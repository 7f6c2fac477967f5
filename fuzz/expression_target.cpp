// expression_target.cpp - fuzzes Quill and Quill_n on arbitrary text.
//
// Options: byte 0 picks paren_limit, byte 1 the context flags, byte 2 makes
// one allocation of Quill_n fail. Beyond not crashing, it requires what every
// evaluation promises: a code of 0 or below, result 0.0 after a failure, the
// cursor inside the text, the same answer from Quill and Quill_n, expr_text
// restored by Quill_n, and a name table that evaluation never changes.

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "memory.h"
#include "table_check.h"

namespace quill_fuzz {
namespace {

constexpr const char* target = "expression";

constexpr intptr_t paren_limits[] = {64, 0, 1, 2, 255, 4096, INTPTR_MAX, -1};

struct Answer {
    intptr_t code;
    double result;
};

bool same(const Answer& a, const Answer& b) {
    return a.code == b.code && std::memcmp(&a.result, &b.result, sizeof a.result) == 0;
}

std::string describe(const Answer& answer) {
    return "code " + std::to_string(answer.code) + ", result " + std::to_string(answer.result);
}

}  // namespace

int expression(const uint8_t* data, size_t size) {
    Input input(data, size);
    Run run(target);
    Context context(target);
    context->paren_limit = paren_limits[input.option(0) % 8];
    apply_context_options(context.get(), input.option(1));
    const quill_test::TableRecord before(*context.get());
    const char* text = input.text();

    // rnd draws from a per-thread generator: both evaluations start from one seed.
    Quill_srand(1);
    context->expr_text = text;
    const Answer quill{Quill(context.get()), context->result};
    require(quill.code <= 0, target, "Quill returned a positive code");
    require(quill.code == 0 || quill.result == 0.0, target, "result not 0.0 after a failure");
    require(context->cursor >= text && context->cursor <= text + input.length(), target,
            "cursor outside the text");

    // Quill_n reads exactly length bytes: a block without NUL catches any read past them.
    const char* marker = "untouched";
    context->expr_text = marker;
    Quill_srand(1);
    const Answer counted{Quill_n(context.get(), input.unterminated(), static_cast<intptr_t>(input.length())),
                         context->result};
    require(context->expr_text == marker, target, "Quill_n did not restore expr_text");
    require(same(quill, counted), target, "Quill gave " + describe(quill) + ", Quill_n " + describe(counted));

    // The same call with one of its allocations failing: -100 or the same answer.
    if (input.option(2) != 0) {
        Quill_srand(1);
        quill::testing::fail_allocation_at(input.option(2));
        const Answer starved{Quill_n(context.get(), input.unterminated(), static_cast<intptr_t>(input.length())),
                             context->result};
        quill::testing::fail_allocation_at(0);
        require(same(starved, quill) || (starved.code == -100 && starved.result == 0.0), target,
                "Quill_n without memory gave " + describe(starved));
    }

    require(quill_test::TableRecord(*context.get()) == before, target, "evaluation changed the name table");
    return 0;
}

}  // namespace quill_fuzz
