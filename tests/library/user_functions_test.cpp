// Functions and constants that the host registers: the registration rules,
// removal, and (through the evaluator) the calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "memory.h"
#include "name_table.h"
#include "quill.h"
#include "allocation_sweep.h"
#include "test_context.h"
#include "variable_helpers.h"

namespace {

using quill_sweep::fail_each_allocation;
using quill_test::new_scalar;
using quill_test::TableSnapshot;
using quill_test::TestContext;

class UserFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        // The built-in names are loaded so that registrations can be tested for collisions with
        // sin, pi, if and the like.
        ASSERT_TRUE(context.ready());
        quill_test::ensure_builtin_names(context.get());
    }
    // Clears the allocation counters so that a sweep's state does not carry into the next test.
    void TearDown() override { quill::testing::reset_allocation_counters(); }

    Quill_context* ctx() { return context.get(); }

    TestContext context;
};

// The simplest host callback: it takes the argument values, their count, the error word and the
// user data, and returns 0.
double QUILL_CALL host_zero(double*, intptr_t, intptr_t*, intptr_t) { return 0.0; }

TEST_F(UserFunctions, SetfuncChecksTheArgumentCountAndTheName) {
    ASSERT_EQ(new_scalar(ctx(), "var"), 1);
    ASSERT_EQ(Quill_setfunc(ctx(), "tick", 0, host_zero, 0), 1);
    struct Case {
        const char* name;
        intptr_t arg_count;
        intptr_t expected;
    };
    // Refused: counts outside 0 to 32, names of a built-in function, a built-in constant, a
    // keyword, a variable or a function differing only in case, names starting with a digit or
    // holding '.', the empty name, and 34 characters. The limits 32 and 33 are accepted.
    const Case cases[] = {
        {"f33", 33, -1},   {"fneg", -1, -1}, {"fmin", INTPTR_MIN, -1},
        {"sin", 1, -1},    {"pi", 0, -1},    {"if", 0, -1},  {"var", 0, -1}, {"Tick", 0, -1},
        {"9f", 0, -1},     {"f.g", 0, -1},   {"", 0, -1},
        {"abcdefghijklmnopqrstuvwxyzabcdefgh", 0, -1},  // 34 characters
        {"f32", 32, 1},    {"f0", 0, 1},
        {"abcdefghijklmnopqrstuvwxyzabcdefg", 2, 1},   // 33 characters
    };
    for (const Case& c : cases) {
        // Each call is compared with a snapshot taken just before it, so a refusal is shown to
        // leave every entry unchanged.
        TableSnapshot before(*ctx());
        EXPECT_EQ(Quill_setfunc(ctx(), c.name, c.arg_count, host_zero, 0), c.expected) << c.name;
        if (c.expected != 1) {
            EXPECT_TRUE(TableSnapshot(*ctx()) == before) << c.name;
        }
    }
    // A refused registration replaced nothing.
    EXPECT_EQ(quill::find_name(ctx(), "var")->attr, ATTR_SCALAR);
    // is_user 0 shows that sin is still the built-in function after the refused "sin"
    // registration.
    EXPECT_EQ(quill::find_name(ctx(), "sin")->payload.function.is_user, 0);

    // No function to call: refused, so that f(1) is an unknown name and not a
    // call through a null pointer.
    TableSnapshot before(*ctx());
    // A null function pointer is refused like any bad argument.
    EXPECT_EQ(Quill_setfunc(ctx(), "f", 1, nullptr, 0), -1);
    EXPECT_TRUE(TableSnapshot(*ctx()) == before);
    EXPECT_EQ(context.eval("f(1)").code, -21);
}

TEST_F(UserFunctions, RegisteredEntriesCarryTheHostsValues) {
    ASSERT_EQ(Quill_setfunc(ctx(), "mkrgb", 3, host_zero, 1234), 1);
    // Lookup ignores case, while the stored name keeps the spelling given at registration.
    const Quill_entry* function = quill::find_name(ctx(), "MKRGB");
    ASSERT_NE(function, nullptr);
    EXPECT_STREQ(function->name, "mkrgb");
    EXPECT_EQ(function->attr, ATTR_FUNCTION);
    EXPECT_EQ(function->payload.function.arg_count, 3);
    EXPECT_EQ(function->payload.function.func.host, &host_zero);
    EXPECT_EQ(function->payload.function.is_user, 1);
    // user_data is kept as given and handed back on each call, as sum_and_log uses it.
    EXPECT_EQ(function->payload.function.user_data, 1234);

    ASSERT_EQ(Quill_setconst(ctx(), "Win_Width", 640.0), 1);
    const Quill_entry* constant = quill::find_name(ctx(), "win_width");
    ASSERT_NE(constant, nullptr);
    EXPECT_STREQ(constant->name, "Win_Width");
    EXPECT_EQ(constant->attr, ATTR_CONSTANT);
    EXPECT_EQ(constant->payload.value, 640.0);
}

TEST_F(UserFunctions, SetconstRefusesExistingAndBadNames) {
    ASSERT_EQ(new_scalar(ctx(), "var"), 1);
    ASSERT_EQ(Quill_setconst(ctx(), "g0", 2.5), 1);
    TableSnapshot before(*ctx());
    // Refused: a case variant of g0, a variable, a built-in function, a built-in constant, a
    // keyword, a leading digit, a '-' and the empty name.
    for (const char* name : {"G0", "var", "sin", "pi", "then", "0g", "g-1", ""})
        EXPECT_EQ(Quill_setconst(ctx(), name, 1.0), -1) << name;
    EXPECT_TRUE(TableSnapshot(*ctx()) == before);
    EXPECT_EQ(quill::find_name(ctx(), "g0")->payload.value, 2.5);
}

TEST_F(UserFunctions, HostConstantsCannotBeDeletedOneByOne) {
    ASSERT_EQ(Quill_setconst(ctx(), "g0", 2.5), 1);
    TableSnapshot before(*ctx());
    // Neither single delete removes a host constant. The two bulk deletes succeed but keep it, so
    // the table still equals the snapshot.
    EXPECT_EQ(Quill_delete_param(ctx(), "g0"), -1);
    EXPECT_EQ(Quill_delete_userfunc(ctx(), "g0"), -1);
    EXPECT_EQ(Quill_delete_tempparam(ctx()), 1);
    EXPECT_EQ(Quill_delete_param_all(ctx()), 1);
    EXPECT_TRUE(TableSnapshot(*ctx()) == before);
}

TEST_F(UserFunctions, DeleteUserfuncRemovesOnlyHostFunctions) {
    ASSERT_EQ(new_scalar(ctx(), "var"), 1);
    ASSERT_EQ(Quill_setconst(ctx(), "hostc", 1.0), 1);
    ASSERT_EQ(Quill_setfunc(ctx(), "tick", 0, host_zero, 0), 1);
    TableSnapshot before(*ctx());
    // Refused: built-in function and constant, host constant, variable, an unknown name, a bad
    // name, the empty name, and "ticks", which only starts with a registered name.
    for (const char* refused : {"sin", "pi", "hostc", "var", "nothing", "1tick", "", "ticks"})
        EXPECT_EQ(Quill_delete_userfunc(ctx(), refused), -1) << refused;
    EXPECT_TRUE(TableSnapshot(*ctx()) == before);

    // Deletion matches the name regardless of case.
    EXPECT_EQ(Quill_delete_userfunc(ctx(), "TICK"), 1);
    EXPECT_EQ(quill::find_name(ctx(), "tick"), nullptr);
    // A second delete finds nothing and fails.
    EXPECT_EQ(Quill_delete_userfunc(ctx(), "tick"), -1);
    // The name is free again, for a function or anything else.
    EXPECT_EQ(Quill_setfunc(ctx(), "tick", 1, host_zero, 0), 1);
    EXPECT_EQ(Quill_delete_userfunc(ctx(), "tick"), 1);
    EXPECT_EQ(new_scalar(ctx(), "tick"), 1);
}

TEST_F(UserFunctions, DeletingTheOnlyHostFunctionOfABucketEmptiesIt) {
    // Buckets are indexed by the first letter minus 'a'. The 'j' bucket starts empty, so jfunc is
    // its only entry.
    ASSERT_EQ(context->buckets['j' - 'a'].count, 0);
    ASSERT_EQ(Quill_setfunc(ctx(), "jfunc", 2, host_zero, 0), 1);
    EXPECT_EQ(Quill_delete_userfunc(ctx(), "jfunc"), 1);
    // Removing the last entry leaves a null entry array and a count of 0, the same state the
    // bucket started in.
    EXPECT_EQ(context->buckets['j' - 'a'].entries, nullptr);
    EXPECT_EQ(context->buckets['j' - 'a'].count, 0);
}

TEST_F(UserFunctions, DeleteParamAllKeepsHostRegistrations) {
    ASSERT_EQ(Quill_setfunc(ctx(), "tick", 0, host_zero, 0), 1);
    ASSERT_EQ(Quill_setconst(ctx(), "thread_id", 2.0), 1);
    ASSERT_EQ(new_scalar(ctx(), "t1"), 1);
    EXPECT_EQ(Quill_delete_param_all(ctx()), 1);
    EXPECT_NE(quill::find_name(ctx(), "tick"), nullptr);
    EXPECT_NE(quill::find_name(ctx(), "thread_id"), nullptr);
    EXPECT_EQ(quill::find_name(ctx(), "t1"), nullptr);
}

TEST_F(UserFunctions, OutOfMemoryChangesNothing) {
    ASSERT_EQ(Quill_setfunc(ctx(), "mfunc", 0, host_zero, 0), 1);
    ASSERT_EQ(Quill_setconst(ctx(), "mconst", 0.0), 1);
    // Each registration and deletion runs under the allocation sweep. The checks below show that
    // each took effect in the end.
    EXPECT_EQ(fail_each_allocation(ctx(), [&] { return Quill_setfunc(ctx(), "mkrgb", 3, host_zero, 0); }, 1, 0), 1);
    EXPECT_EQ(fail_each_allocation(ctx(), [&] { return Quill_setconst(ctx(), "mwidth", 640.0); }, 1, 0), 1);
    EXPECT_EQ(fail_each_allocation(ctx(), [&] { return Quill_delete_userfunc(ctx(), "mfunc"); }, 1, 0), 1);
    EXPECT_EQ(quill::find_name(ctx(), "mfunc"), nullptr);
    EXPECT_NE(quill::find_name(ctx(), "mkrgb"), nullptr);
    EXPECT_NE(quill::find_name(ctx(), "mwidth"), nullptr);
}

// ---- Calls through the evaluator -----------------------------------------

struct CallLog {
    // Counts calls, so a test can tell that the host ran once, or not at all.
    int calls = 0;
    // Must hold at least 32 values, because the 32-argument call stores to index 31.
    double arguments[QUILL_MAX_ARGUMENTS];
    intptr_t arg_count = -1;
    // Starts at -1, so a logged 0 shows that the evaluator handed over a cleared error word.
    intptr_t error_word_on_entry = -1;
    intptr_t user_data = 0;
};

// user_data carries the address of a CallLog and is turned back into a pointer. The callback logs
// the count, the error word, the user data and each argument, then returns their sum. arg_count
// must not exceed QUILL_MAX_ARGUMENTS.
double QUILL_CALL sum_and_log(double* arg_values, intptr_t arg_count, intptr_t* error_word, intptr_t user_data) {
    auto* log = reinterpret_cast<CallLog*>(user_data);
    ++log->calls;
    log->arg_count = arg_count;
    log->error_word_on_entry = *error_word;
    log->user_data = user_data;
    double sum = 0.0;
    for (intptr_t k = 0; k < arg_count; ++k) {
        log->arguments[k] = arg_values[k];
        sum += arg_values[k];
    }
    return sum;
}

double QUILL_CALL interrupt(double*, intptr_t, intptr_t* error_word, intptr_t) {
    *error_word = -900;
    // The 123 is discarded: with the word set, the evaluation reports 0.0.
    return 123.0;
}

// -3000 has no message, yet the evaluation passes it back unchanged.
double QUILL_CALL own_code(double*, intptr_t, intptr_t* error_word, intptr_t) {
    *error_word = -3000;
    return 0.0;
}

double QUILL_CALL positive_code(double*, intptr_t, intptr_t* error_word, intptr_t) {
    *error_word = 42;
    return 1.0;
}

// 1e308 * 10 overflows to +infinity.
double QUILL_CALL infinite(double*, intptr_t, intptr_t*, intptr_t) { return 1e308 * 10; }

double QUILL_CALL not_a_number(double*, intptr_t, intptr_t*, intptr_t) { return std::nan(""); }

TEST_F(UserFunctions, HostFunctionsAreCalledWithTheirArgumentsInOrder) {
    CallLog log;
    const intptr_t data = reinterpret_cast<intptr_t>(&log);
    ASSERT_EQ(Quill_setfunc(ctx(), "mkrgb", 3, sum_and_log, data), 1);
    // 255 + 6 + (-1) = 260, plus 1 gives 261.
    quill_test::Evaluation result = context.eval("mkrgb(255, 2 * 3, -1) + 1");
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.value, 261.0);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.arg_count, 3);
    EXPECT_EQ(log.error_word_on_entry, 0);
    EXPECT_EQ(log.user_data, data);
    EXPECT_EQ(log.arguments[0], 255.0);
    EXPECT_EQ(log.arguments[1], 6.0);
    EXPECT_EQ(log.arguments[2], -1.0);
}

TEST_F(UserFunctions, CallFormsOfZeroAndThirtyTwoArguments) {
    CallLog log;
    ASSERT_EQ(Quill_setfunc(ctx(), "tick", 0, sum_and_log, reinterpret_cast<intptr_t>(&log)), 1);
    ASSERT_EQ(Quill_setfunc(ctx(), "f32", 32, sum_and_log, reinterpret_cast<intptr_t>(&log)), 1);
    std::string all = "f32(1";
    // Builds "f32(1,2,...,32"; the arguments sum to 32*33/2 = 528.
    for (int k = 2; k <= 32; ++k) all += "," + std::to_string(k);
    struct Case {
        std::string text;
        intptr_t code;
        double value;
    };
    // A zero-argument function needs "()", with or without a blank inside. A bare name gives -22,
    // too many arguments give -23 and too few give -8, the same codes Quill_get_parenargs gives.
    const Case cases[] = {
        {"tick()", 0, 0.0},  {"tick( )", 0, 0.0}, {all + ")", 0, 528.0},
        {"tick", -22, 0.0},  {"tick(1)", -23, 0.0}, {all + ",33)", -23, 0.0}, {"f32(1)", -8, 0.0},
    };
    for (const Case& c : cases) {
        quill_test::Evaluation result = context.eval(c.text);
        EXPECT_EQ(result.code, c.code) << c.text;
        EXPECT_EQ(result.value, c.value) << c.text;
    }
    // The 32nd argument of the successful call landed at index 31.
    EXPECT_EQ(log.arguments[31], 32.0);
}

TEST_F(UserFunctions, AFailingHostFunctionEndsTheEvaluationWithItsCode) {
    ASSERT_EQ(Quill_setfunc(ctx(), "stop", 1, interrupt, 0), 1);
    ASSERT_EQ(Quill_setfunc(ctx(), "own", 0, own_code, 0), 1);
    ASSERT_EQ(Quill_setfunc(ctx(), "plus", 0, positive_code, 0), 1);
    ASSERT_EQ(Quill_setfunc(ctx(), "inf", 0, infinite, 0), 1);
    ASSERT_EQ(Quill_setfunc(ctx(), "nan", 0, not_a_number, 0), 1);
    ASSERT_EQ(new_scalar(ctx(), "x"), 1);
    quill::find_name(ctx(), "x")->payload.value = 4.0;
    struct Case {
        const char* text;
        intptr_t code;
        double value;
    };
    // A comparison with NaN is false, so nan() > 1 gives a finite 0, and inf() > 1 gives 1. The
    // parentheses in (nan()) end a level before the comparison can act, so that case fails.
    const Case cases[] = {
        {"1 + stop(2)", -900, 0.0}, {"own()", -3000, 0.0},
        // Any nonzero word fails the evaluation and comes back unchanged,
        // a positive one too.
        {"1 + plus()", 42, 0.0},
        // A value that is not finite fails when its level ends, unless an
        // operator of that level has made a number of it first.
        {"inf()", -10, 0.0}, {"nan() + 1", -10, 0.0}, {"(nan()) > 1", -10, 0.0},
        {"nan() > 1", 0, 0.0}, {"inf() > 1", 0, 1.0},
    };
    for (const Case& c : cases) {
        // context->result is preset to 7 so that a leftover value cannot pass for the 0.0
        // expected.
        context->result = 7.0;
        quill_test::Evaluation result = context.eval(c.text);
        EXPECT_EQ(result.code, c.code) << c.text;
        EXPECT_EQ(result.value, c.value) << c.text;
    }
    TableSnapshot before(*ctx());
    // A failed substitution returns the host's code and leaves the table and x's value 4 as they
    // were.
    EXPECT_EQ(Quill_substitution(ctx(), "x = stop(1)", 0, nullptr, nullptr, nullptr), -900);
    EXPECT_TRUE(TableSnapshot(*ctx()) == before);
    EXPECT_EQ(context.eval("x").value, 4.0);
    // A positive code also comes back unchanged from a substitution.
    EXPECT_EQ(Quill_substitution(ctx(), "x = plus()", 0, nullptr, nullptr, nullptr), 42);

    // In a program the code is the inner code of the statement that failed.
    const char source[] = "x = 5\ny = plus()";
    Quill_program program{};
    program.source = source;
    // The length leaves out the terminating NUL.
    program.source_length = sizeof source - 1;
    program.if_stack_size = program.for_stack_size = program.gosub_stack_size = 1;
    EXPECT_EQ(Quill_BASIC(ctx(), &program), -207);
    EXPECT_EQ(program.error_line, 2);
    EXPECT_EQ(program.error_inner, 42);
    EXPECT_EQ(context.eval("x").value, 5.0);
}

TEST_F(UserFunctions, ADeletedFunctionIsUnknownUntilRegisteredAgain) {
    CallLog log;
    ASSERT_EQ(Quill_setfunc(ctx(), "tick", 0, sum_and_log, reinterpret_cast<intptr_t>(&log)), 1);
    ASSERT_EQ(Quill_delete_userfunc(ctx(), "tick"), 1);
    // Once deleted, the name gives -21 like any unregistered name.
    EXPECT_EQ(context.eval("tick()").code, -21);
    ASSERT_EQ(Quill_setfunc(ctx(), "tick", 0, sum_and_log, reinterpret_cast<intptr_t>(&log)), 1);
    EXPECT_EQ(context.eval("tick()").code, 0);
    // A count of 1 shows that only the call after re-registration reached the host.
    EXPECT_EQ(log.calls, 1);
}

TEST_F(UserFunctions, HostConstantsReadLikeBuiltInOnesAndCannotBeAssigned) {
    ASSERT_EQ(Quill_setconst(ctx(), "g0", 2.5), 1);
    EXPECT_EQ(context.eval("2 * g0").value, 5.0);
    // Calling a constant with an argument gives -29.
    EXPECT_EQ(context.eval("G0(1)").code, -29);
    // Assigning to a host constant gives -6, and the value stays 2.5.
    EXPECT_EQ(Quill_substitution(ctx(), "g0 = 1", 0, nullptr, nullptr, nullptr), -6);
    EXPECT_EQ(context.eval("g0").value, 2.5);
}

TEST_F(UserFunctions, RegistrationsSurviveTheDeletionOfAllVariables) {
    CallLog log;
    ASSERT_EQ(Quill_setfunc(ctx(), "tick", 0, sum_and_log, reinterpret_cast<intptr_t>(&log)), 1);
    ASSERT_EQ(Quill_setconst(ctx(), "g0", 2.5), 1);
    // Variables made by substitution with either value of the third argument are all removed
    // below.
    ASSERT_EQ(Quill_substitution(ctx(), "v = 1", 1, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(Quill_substitution(ctx(), "w = 1", 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(Quill_delete_param_all(ctx()), 1);
    quill_test::Evaluation result = context.eval("sin(0) + pi - pi + tick() + g0");
    EXPECT_EQ(result.code, 0);
    // sin(0) is 0, pi - pi is 0, tick() with no arguments sums to 0, and g0 adds 2.5.
    EXPECT_EQ(result.value, 2.5);
    EXPECT_EQ(context.eval("v").code, -21);
    EXPECT_EQ(context.eval("w").code, -21);
}

}  // namespace
