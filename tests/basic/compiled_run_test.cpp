// Programs whose expressions run in compiled form while the host changes
// what they depend on: names removed and made again (so remembered places in
// the table go stale), paren_limit lowered, host functions and rnd that must
// run exactly once per evaluation, and reads of one scalar whose variable
// disappears during the read.

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "basic_host.h"
#include "random.h"

using basic_test::BasicHost;
using basic_test::Outcome;

namespace {

// "@churn": removes every variable named in its argument list and makes
// it again as a scalar holding 100 + its position in the list, after a name
// that sorts before it in its bucket, so that its entry moves.
intptr_t QUILL_CALL churn(Quill_context* context, char* args, uintptr_t, void*) {
    std::string list(args);
    size_t start = 0;
    int position = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (!name.empty()) {
            Quill_delete_param(context, name.c_str());
            Quill_varinfo before{};
            std::snprintf(before.name, sizeof before.name, "%ca%d", name[0], position);
            Quill_new_param(context, &before);
            std::string assignment = name + " = " + std::to_string(100 + position);
            if (Quill_substitution(context, assignment.c_str(), 0, nullptr, nullptr, nullptr) != 0) return -1;
        }
        ++position;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return 0;
}

// "@limit n": sets paren_limit.
intptr_t QUILL_CALL set_limit(Quill_context* context, char* args, uintptr_t, void*) {
    context->paren_limit = std::atoi(args);
    return 0;
}

struct Counter {
    int calls = 0;
};

double QUILL_CALL counted(double* args, intptr_t, intptr_t*, intptr_t user_data) {
    ++reinterpret_cast<Counter*>(user_data)->calls;
    return args[0] * 2;
}

// "@seen": appends what the last evaluation left in the context (the text
// from expr_text to cursor, paren_depth and result) to a string.
intptr_t QUILL_CALL seen(Quill_context* context, char*, uintptr_t, void* data) {
    char line[160];
    std::snprintf(line, sizeof line, "[%.*s|%d|%.17g]", static_cast<int>(context->cursor - context->expr_text),
                  context->expr_text, static_cast<int>(context->paren_depth), context->result);
    *static_cast<std::string*>(data) += line;
    return 0;
}

// "@drop name": removes a variable.
intptr_t QUILL_CALL drop(Quill_context* context, char* args, uintptr_t, void*) {
    Quill_delete_param(context, args);
    return 0;
}

// A host function that removes the variable v while a data item is read.
double QUILL_CALL remove_v(double*, intptr_t, intptr_t*, intptr_t user_data) {
    Quill_delete_param(reinterpret_cast<Quill_context*>(user_data), "v");
    return 7;
}

TEST(CompiledRun, NamesMovedByTheHostAreFoundAgain) {
    BasicHost host;
    host.add_statement("churn", churn, nullptr);
    // Each pass reads xm, ym and the array element before and after the host
    // has moved every entry; the remembered places must not give stale values.
    Outcome outcome = host.run(
        "xm = 1 : ym = 2 : dim a(3)\n"
        "a(1) = 5\n"
        "for k = 1 to 2\n"
        "  s = xm * 10 + ym\n"
        "  @print s, a(1) + xm, xm\n"
        "  @churn xm, ym\n"
        "  @print xm * 10 + ym, xm\n"
        "  a(1) = xm + ym\n"
        "next\n"
        "@print k, a(1)\n");
    EXPECT_EQ(outcome, (Outcome{0, -1, 0, "12,6,1 1101,100 1101,301,100 1101,100 3,201"}));
}

TEST(CompiledRun, ParenLimitIsReadAtEveryEvaluation) {
    BasicHost host;
    host.add_statement("limit", set_limit, nullptr);
    Outcome outcome = host.run(
        "for k = 1 to 2\n"
        "  z = ((k)) + 1\n"
        "  @print z\n"
        "  @limit 1\n"
        "next\n");
    // The second pass meets "((" with a limit of 1: the assignment fails as
    // the text evaluator says (-5 inside the assignment's -207).
    EXPECT_EQ(outcome.output, "2");
    EXPECT_EQ(outcome.code, -207);
    EXPECT_EQ(outcome.line, 2);
    EXPECT_EQ(outcome.inner, -5);
}

TEST(CompiledRun, SideEffectsHappenOncePerEvaluation) {
    BasicHost host;
    Counter counter;
    ASSERT_EQ(Quill_setfunc(host.context(), "twice", 1, counted, reinterpret_cast<intptr_t>(&counter)), 1);
    Outcome outcome = host.run(
        "t = 0\n"
        "for k = 1 to 5\n"
        "  t = t + twice(k) % 7\n"
        "  if twice(1) = 2 then u = 1\n"
        "next\n"
        "@print t\n");
    EXPECT_EQ(outcome, (Outcome{0, -1, 0, "16"}));
    EXPECT_EQ(counter.calls, 10);

    // rnd moves the sequence on once per call: a seeded run prints what the
    // same seed gives when the numbers are drawn one by one.
    quill::seed_random(42);
    std::string expected;
    for (int k = 0; k < 3; ++k) {
        if (!expected.empty()) expected += ",";
        char number[64];
        std::snprintf(number, sizeof number, "%.15g", host.value("rnd(1000) + 1"));
        expected += number;
    }
    host.program().apply_random_seed = 1;
    host.program().random_seed = 42;
    outcome = host.run("a = rnd(1000) + 1 : b = rnd(1000) + 1 : c = rnd(1000) + 1\n@print a, b, c\n");
    EXPECT_EQ(outcome, (Outcome{0, -1, 0, expected}));
}

// "@round up" / "@round near": the host changes the rounding mode.
intptr_t QUILL_CALL set_rounding(Quill_context*, char* args, uintptr_t, void*) {
    std::fesetround(std::string(args) == "up" ? FE_UPWARD : FE_TONEAREST);
    return 0;
}

// A statement's compiled form holds constants rounded under the mode of the
// moment it was compiled; run under another mode, the statement gives what
// reading it under that mode gives (0.7 is rounded: upward it is one step
// above nearest).
TEST(CompiledRun, StatementsFollowTheRoundingModeInForce) {
    BasicHost host;
    host.add_statement("round", set_rounding, nullptr);
    const Outcome outcome = host.run(
        "for k = 1 to 2\n"
        "  y = 0.7\n"
        "  @round near\n"
        "  @print (y - 0.7) * 1e17\n"
        "  @round up\n"
        "next\n"
        "@round near\n");
    // 0.7 as the library reads it upward (each platform's C library
    // converts it in its own way).
    std::fesetround(FE_UPWARD);
    const volatile double upward = host.value("0.7");
    std::fesetround(FE_TONEAREST);
    char expected[64];
    std::snprintf(expected, sizeof expected, "0 %.15g", (upward - 0.7) * 1e17);
    EXPECT_NE(std::string(expected), "0 0");
    EXPECT_EQ(outcome, (Outcome{0, -1, 0, expected}));
}

TEST(CompiledRun, FormsStayValidWhileTheRunsMemoryGrows) {
    // A loop body long enough that its compiled forms fill several blocks
    // of the run's memory: each form must still be where it was made.
    std::string program;
    for (int i = 0; i < 300; ++i) program += "a" + std::to_string(i) + " = 0\n";
    program += "for k = 1 to 3\n";
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        program += "a" + n + " = a" + n + " + k * " + n + "\n";
    }
    program += "next\n@print a0, a150, a299\n";
    BasicHost host;
    EXPECT_EQ(host.run(program), (Outcome{0, -1, 0, "0,900,1794"}));
}

// An inner for starts its variable through a compiled assignment: moved by
// the host, it is found again; removed, the start makes it again (the third
// pass of the first loop never enters the inner one).
TEST(CompiledRun, ForStartFindsItsVariableAgain) {
    BasicHost host;
    host.add_statement("churn", churn, nullptr);
    host.add_statement("drop", drop, nullptr);
    Outcome outcome = host.run(
        "for r = 1 to 3\n"
        "  for k = r to 2\n"
        "    @churn k\n"
        "  next\n"
        "  @print k\n"
        "next\n"
        "for r = 1 to 3\n"
        "  for k = r * 10 to 1 : next\n"
        "  @print k\n"
        "  @drop k\n"
        "next\n");
    EXPECT_EQ(outcome, (Outcome{0, -1, 0, "101 101 3 10 20 30"}));
}

TEST(CompiledRun, ReadOfOneScalarFollowsTheTable) {
    BasicHost host;
    ASSERT_EQ(Quill_setfunc(host.context(), "gone", 0, remove_v, reinterpret_cast<intptr_t>(host.context())), 1);
    // The item's host function removes v before the value is stored.
    Outcome outcome = host.run("v = 1\nread v\ndata gone()\n");
    EXPECT_EQ(outcome, (Outcome{-6, 2, 0, ""}));
    EXPECT_TRUE(std::isnan(host.value("v")));

    // Plain reads of one scalar, with restore, and a name that is an array.
    outcome = host.run(
        "dim w(2)\n"
        "for k = 1 to 3 : read v : next\n"
        "restore : read q\n"
        "@print v, q\n"
        "read w\n"
        "data 4, 5, 6\n");
    EXPECT_EQ(outcome, (Outcome{-22, 5, 0, "6,4"}));
}

// Items that are a constant alone are read without running their compiled
// form: the values, failures and the context a host statement sees after the
// read are those of reading the item's text (a program without restore or
// skip reads the texts; one with a restore it never reaches, the forms).
TEST(CompiledRun, ReadOfConstantItemsLeavesWhatReadingTheTextLeaves) {
    const std::string body =
        "for k = 1 to 5 : read v : @seen : next\n"
        "@limit 0\n"
        "read v : @seen\n"
        "read v : @seen\n"
        "end\n"
        "data 3, (4), -2.5, 0.7, 1e3 + 1, 6, (7)\n";
    std::string as_text;
    std::string as_forms;
    BasicHost text_host;
    text_host.add_statement("seen", seen, &as_text);
    text_host.add_statement("limit", set_limit, nullptr);
    BasicHost form_host;
    form_host.add_statement("seen", seen, &as_forms);
    form_host.add_statement("limit", set_limit, nullptr);
    const Outcome by_text = text_host.run(body);
    const Outcome by_forms = form_host.run(body + "restore\n");
    // (7) with a limit of 0 fails as the text evaluator says.
    EXPECT_EQ(by_text.code, -211);
    EXPECT_EQ(by_text.line, 4);
    EXPECT_EQ(by_forms, by_text);
    EXPECT_EQ(as_forms, as_text);
    EXPECT_NE(as_text.find("[6|0|6]"), std::string::npos) << as_text;
}

}  // namespace
