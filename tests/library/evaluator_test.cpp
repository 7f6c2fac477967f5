// The evaluator: operators, precedence, names, calls, arrays, parentheses,
// the single character memory, Quill and Quill_n.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "quill.h"
#include "test_context.h"

namespace {

using quill_test::TestContext;

struct Case {
    const char* text;
    intptr_t code;
    double value;
};

void expect_cases(TestContext& context, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        auto [code, value] = context.eval(c.text);
        EXPECT_EQ(code, c.code) << "text: " << c.text;
        if (c.code == 0)
            EXPECT_DOUBLE_EQ(value, c.value) << "text: " << c.text;
        else
            EXPECT_EQ(value, 0.0) << "text: " << c.text;
    }
}

TEST(Evaluator, BasicTable) {
    TestContext context;
    ASSERT_TRUE(context.ready());
    expect_cases(context, {
        {"", 0, 0.0},
        {"   ", 0, 0.0},
        {"1+2*3", 0, 7.0},
        {"2 3+4", 0, 27.0},
        {"-2^2", 0, 4.0},
        {"(1+2", -4, 0.0},
        {"1+2)", -4, 0.0},
        {"1,2", -1, 0.0},
        {"1+", -1, 0.0},
    });
}

}  // namespace
