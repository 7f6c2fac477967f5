// compiled_target.cpp - fuzzes the compiled form of expressions and
// assignments that BASIC runs again and again, against the text evaluator
// and the assignment routine.
//
// The text is compiled as an expression and as an assignment. Whatever the
// compiled form does must be what the text does: either it gives the same
// value bit for bit, leaves the same cursor, expr_text and paren_depth and
// stores the same value, or it gives up having changed nothing at all (no
// context field, no name, no value, no host call, no draw from rnd), after
// which the text gives its own answer. Each compiled form runs twice, with
// the table changed in between, so that the names' remembered places point
// at other entries or at none.
//
// Options: byte 0 picks paren_limit for the first run and byte 3 for the
// second (0 keeps it), byte 1 the context flags, byte 2 the table change
// between the runs.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "assignment.h"
#include "compiled/expression.h"
#include "evaluator.h"
#include "fuzz_support.h"
#include "name_table.h"
#include "random.h"
#include "table_check.h"

namespace quill_fuzz {
namespace {

constexpr const char* target = "compiled";

constexpr intptr_t paren_limits[] = {64, 0, 1, 2, 255, 4096, INTPTR_MAX, -1};

using quill_test::TableRecord;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_record(const Quill_context& a, const Quill_context& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string describe(const Quill_context& context, intptr_t code) {
    char text[96];
    std::snprintf(text, sizeof text, "code %ld, result %.17g", static_cast<long>(code), context.result);
    return text;
}

std::string offsets(const Quill_context& context, const char* text) {
    return "cursor at " + std::to_string(context.cursor - text) + ", expr_text at " +
           std::to_string(context.expr_text - text) + ", paren_depth " + std::to_string(context.paren_depth);
}

double QUILL_CALL counted_host(double* args, intptr_t, intptr_t*, intptr_t user_data) {
    ++*reinterpret_cast<long*>(user_data);
    return args[0] + 1.0;
}

// The shared context and a few more names: loop-like scalars, an infinite
// one, one that hides the literal FFh, a constant k, filled elements of m,
// and a host function that counts its calls.
void add_names(Context& context, long* host_calls, const Input& input) {
    Quill_context* q = context.get();
    add_scalar(q, "i", 1.0);
    add_scalar(q, "j", 2.0);
    add_scalar(q, "s", 12345.0);
    add_scalar(q, "infv", INFINITY);
    add_scalar(q, "FFh", 99.0);
    require(Quill_setconst(q, "k", 2.5) == 1, target, "could not add k");
    require(Quill_setfunc(q, "qf_count", 1, counted_host, reinterpret_cast<intptr_t>(host_calls)) == 1, target,
            "could not add qf_count");
    const Quill_entry* m = quill::find_name(q, "m");
    for (int p = 0; p < 12; ++p) m->payload.array.data[p] = 100 + p;
    // After the names: reject_hex_names would refuse FFh.
    apply_context_options(q, input.option(1));
    q->paren_limit = paren_limits[input.option(0) % 8];
}

// The change between the two runs, chosen by the option byte.
void change_table(Quill_context* context, uint8_t change) {
    move_and_drop_names(context, change);
    if (change & 8) {  // i back, after the names that moved in front of it
        add_scalar(context, "i", 2.0);
        add_scalar(context, "ia", 3.0);
    }
}

void set_sentinels(Quill_context* context) {
    context->cursor = "sentinel";
    context->expr_text = "sentinel";
    context->paren_depth = 17;
    context->result = -123.25;
}

void check_expression(Quill_context* context, const long& host_calls, const char* text,
                      quill::CompiledExpression& compiled) {
    set_sentinels(context);
    const Quill_context before = *context;
    const TableRecord table(*context);

    Quill_srand(1);
    const intptr_t code = quill::evaluate_text(context, text);
    const Quill_context reference = *context;
    const int next_draw = quill::next_random();

    *context = before;
    const long calls = host_calls;
    Quill_srand(1);
    double value = -456.5;
    const bool answered = quill::evaluate_compiled(context, compiled, text, &value);
    require(host_calls == calls, target, "the compiled expression called a host function");
    require(TableRecord(*context) == table, target, "the compiled expression changed the table");
    if (answered) {
        require(code == 0, target,
                "the compiled expression gave " + describe(*context, 0) + ", the text " + describe(reference, code));
        require(same_bits(value, reference.result) && same_bits(value, context->result), target,
                "the compiled expression gave " + describe(*context, 0) + " (value " + std::to_string(value) +
                    "), the text " + describe(reference, code));
        require(same_record(*context, reference), target,
                "after the compiled expression " + offsets(*context, text) + ", after the text " +
                    offsets(reference, text));
    } else {
        require(same_record(*context, before), target, "a compiled expression that gave up changed the context");
        const intptr_t again = quill::evaluate_text(context, text);
        require(again == code && same_record(*context, reference), target,
                "after a compiled expression gave up the text gave " + describe(*context, again) + " instead of " +
                    describe(reference, code));
    }
    require(quill::next_random() == next_draw, target, "the compiled expression drew from rnd");
}

// Runs the assignment on the compiled side (compiled form, then assign if it
// gives up) and on the text side (assign), and requires the same outcome.
void check_assignment(Context& compiled_side, const long& compiled_calls, Context& text_side, const char* text,
                      quill::CompiledExpression& compiled) {
    set_sentinels(compiled_side.get());
    set_sentinels(text_side.get());
    Quill_srand(1);
    const intptr_t code = quill::assign(text_side.get(), text, 0, nullptr, nullptr, nullptr);
    const int next_draw = quill::next_random();

    Quill_context* q = compiled_side.get();
    const Quill_context before = *q;
    const TableRecord table(*q);
    const long calls = compiled_calls;
    Quill_srand(1);
    const bool performed = quill::assign_compiled(q, compiled, text);
    require(compiled_calls == calls, target, "the compiled assignment called a host function");
    intptr_t compiled_code = 0;
    if (performed) {
        require(code == 0, target, "the compiled assignment succeeded, assign gave " + std::to_string(code));
    } else {
        require(same_record(*q, before) && TableRecord(*q) == table, target,
                "a compiled assignment that gave up changed the context or the table");
        compiled_code = quill::assign(q, text, 0, nullptr, nullptr, nullptr);
    }
    require(quill::next_random() == next_draw, target, "the compiled assignment drew from rnd");
    const Quill_context& other = *text_side.get();
    require(compiled_code == code && same_bits(q->result, other.result), target,
            std::string(performed ? "the compiled assignment" : "assign after the compiled one gave up") + " gave " +
                describe(*q, compiled_code) + ", assign " + describe(other, code));
    require(q->cursor == other.cursor && q->expr_text == other.expr_text && q->paren_depth == other.paren_depth,
            target, "after the compiled assignment " + offsets(*q, text) + ", after assign " + offsets(other, text));
    require(TableRecord(*q).comparable() == TableRecord(other).comparable(), target,
            "the compiled assignment left another table than assign");
}

struct Owned {
    quill::CompiledExpression* form = nullptr;
    ~Owned() { quill::release_compiled(form); }
};

bool compile(quill::CompileResult (*compiler)(const char*, quill::CompiledExpression**), const char* text,
             Owned& owned) {
    const quill::CompileResult result = compiler(text, &owned.form);
    require(result != quill::CompileResult::out_of_memory, target, "compiling ran out of memory");
    require((result == quill::CompileResult::compiled) == (owned.form != nullptr), target,
            "a compiled form without its result, or the reverse");
    return result == quill::CompileResult::compiled;
}

void set_second_limit(Quill_context* context, const Input& input) {
    if (input.option(3) != 0) context->paren_limit = paren_limits[input.option(3) % 8];
}

}  // namespace

int compiled(const uint8_t* data, size_t size) {
    Input input(data, size);
    Run run(target);
    const char* text = input.text();
    const uint8_t change = input.option(2);

    Owned expression;
    if (compile(quill::compile_expression, text, expression)) {
        long host_calls = 0;
        Context context(target);
        add_names(context, &host_calls, input);
        check_expression(context.get(), host_calls, text, *expression.form);
        change_table(context.get(), change);
        set_second_limit(context.get(), input);
        check_expression(context.get(), host_calls, text, *expression.form);
        context.check_table("after the compiled expressions");
    }

    Owned assignment;
    if (compile(quill::compile_assignment, text, assignment)) {
        long compiled_calls = 0;
        long text_calls = 0;
        Context compiled_side(target);
        Context text_side(target);
        add_names(compiled_side, &compiled_calls, input);
        add_names(text_side, &text_calls, input);
        check_assignment(compiled_side, compiled_calls, text_side, text, *assignment.form);
        change_table(compiled_side.get(), change);
        change_table(text_side.get(), change);
        set_second_limit(compiled_side.get(), input);
        set_second_limit(text_side.get(), input);
        check_assignment(compiled_side, compiled_calls, text_side, text, *assignment.form);
        compiled_side.check_table("after the compiled assignments");
    }
    return 0;
}

}  // namespace quill_fuzz
