// The values of the table in platform_values.h on the platform at hand: a
// new C library (or compiler, or Wine) that changes one of them is seen here
// first, and docs/windows.md is then brought up to date with the table.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform_values.h"
#include "test_context.h"

namespace {

TEST(PlatformValues, EachPlatformGivesItsOwnValues) {
    if (INTPTR_MAX == INT32_MAX) GTEST_SKIP() << "the table holds the values of the 64-bit builds";
    quill_test::TestContext context;
    ASSERT_TRUE(context.ready());
    for (const quill_test::PlatformValue& row : quill_test::platform_values) {
#ifdef _WIN32
        const double expected = row.windows_value;
#else
        const double expected = row.linux_value;
#endif
        quill_test::Evaluation result = context.eval(row.expression);
        EXPECT_EQ(result.code, 0) << row.expression;
        // Exactly: a change in the last bit is a change.
        EXPECT_EQ(result.value, expected) << row.expression;
    }
}

}  // namespace
