// Built-in functions and constants as expressions use them, through Quill.
#include <gtest/gtest.h>

#include <cmath>

#include "evaluation_cases.h"
#include "quill.h"
#include "test_context.h"

namespace {

using quill_test::expect_cases;
using quill_test::TestContext;

// Each case runs a whole text through the evaluator and gives the expected code, plus the value
// when the code is 0. Names match whatever their case, as SIN and Atan2 show. An error inside a
// larger text, as in 1 + dfu(2, 0, 1), still sets the code of the whole text, and exp(-1000)
// underflows to a plain 0.
TEST(BuiltinEvaluation, FunctionCallsAndTheirFailures) {
    TestContext context;
    ASSERT_TRUE(context.ready());
    expect_cases(context, {
                              {"sin(pi/2)", 0, 1.0},
                              {"SIN(0)", 0, 0.0},
                              {"Atan2(1, 0)*2", 0, 3.141592653589793},
                              {"fact(5.9)", 0, 120.0},
                              {"perm(5, 2) + cmb(5, 2)", 0, 30.0},
                              {"root(-8, 3)", 0, -2.0},
                              {"max(min(3, 4), 2)", 0, 3.0},
                              {"not(0)", 0, 4294967295.0},
                              {"dfu(2, 2, 1)", 0, 0.5},
                              {"fact(171)", -9},
                              {"sqrt(-1)", -9},
                              {"asin(2)", -9},
                              {"acosh(0.5)", -9},
                              {"bessel2(0, 0)", -9},
                              {"1 + dfu(2, 0, 1)", -9},
                              {"exp(1000)", -10},
                              {"gamma(171.7)", -10},
                              {"lcm(0.5, 0.5)", -10},  // 0/0, refused as not finite
                              {"exp(-1000)", 0, 0.0},
                              {"sin", -22},
                              {"sin(1, 2)", -23},
                              {"atan2(1)", -8},
                          });
}

TEST(BuiltinEvaluation, RndDrawsFromTheSeededSequence) {
    TestContext context;
    ASSERT_TRUE(context.ready());
    // The generator is shared state, so the three calls must run in this order. After seed 1 they
    // draw 41, 18467 and 6334, and the last draw is scaled to 6334 * 0.001 = 6.334.
    Quill_srand(1);
    expect_cases(context, {{"rnd(1)", 0, 41.0}, {"rnd(1)", 0, 18467.0}, {"rnd(0.001)", 0, 6.334}});
}

TEST(BuiltinEvaluation, ConstantsAndUnits) {
    TestContext context;
    ASSERT_TRUE(context.ready());
    // kibi * kibi - mebi is exactly 0 because the binary prefixes are powers of two. 2 * maxval
    // overflows and reads -10, and a constant called with an argument gets its own code, -29.
    expect_cases(context, {
                              {"pi", 0, 3.141592653589793},
                              {"PI", 0, 3.141592653589793},
                              {"Pi", 0, 3.141592653589793},
                              {"maxval", 0, 1.7976931348623157e308},
                              {"minval", 0, 2.2250738585072014e-308},
                              {"kibi * kibi - mebi", 0, 0.0},
                              {"yobi - kibi * kibi * kibi * kibi * kibi * kibi * kibi * kibi", 0, 0.0},
                              {"3 * mile", 0, 4828.032},
                              {"5 * kilo", 0, 5000.0},
                              {"ukgallon", 0, 4.54596},
                              {"2 * maxval", -10},
                              {"pi(2)", -29},
                          });
    // 12 * 0.0254 is checked here with an explicit absolute tolerance of 1e-16.
    EXPECT_NEAR(context.eval("12 * inch").value, 0.3048, 1e-16);
}

}  // namespace
