// The evaluator's shortcuts for plain decimals, remainders and name lookup
// must give exactly what the general paths give, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "name_table.h"
#include "test_context.h"

namespace {

using quill_test::TestContext;

// Compares raw bytes, so 0.0 and -0.0 differ, which == would hide.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Shortcuts, PlainDecimalsReadExactlyAsStrtod) {
    TestContext context;
    // The fixed seed gives the same 20000 texts on every run.
    std::mt19937_64 random(12345);
    for (int i = 0; i < 20000; ++i) {
        int digits = 1 + static_cast<int>(random() % 17);  // past the shortcut's 15 too
        std::string text;
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
        // point runs from 0 to size+1. Only size+1 leaves the text without a point, and a point
        // may come first or last, as in ".5" or "5.".
        size_t point = random() % (text.size() + 2);
        if (point <= text.size()) text.insert(point, ".");
        if (text == ".") continue;
        auto evaluation = context.eval(text);
        ASSERT_EQ(evaluation.code, 0) << text;
        // strtod gives the correctly rounded value, and the shortcut must match it bit for bit for
        // up to 17 digits.
        EXPECT_TRUE(same_bits(evaluation.value, std::strtod(text.c_str(), nullptr))) << text;
    }
}

TEST(Shortcuts, RemaindersOfWholeNumbersMatchFmod) {
    TestContext context;
    const double samples[] = {0, 1, -1, 2, -2, 3, -3, 4, -4, 7, -7, 10, 1e15, -1e15,
                              9007199254740991.0, -9007199254740991.0, 9007199254740992.0, 0.5, -2.5};
    for (double a : samples)
        for (double b : samples) {
            if (b == 0) continue;
            char text[128];
            // %.17g prints each double so that it reads back exactly. The parentheses keep a
            // negative operand whole, and %% prints the remainder operator %.
            std::snprintf(text, sizeof text, "(%.17g)%%(%.17g)", a, b);
            auto evaluation = context.eval(text);
            ASSERT_EQ(evaluation.code, 0) << text;
            // fmod keeps the dividend's sign, so (-4)%(2) must be -0.0, which only a bit
            // comparison tells from 0.0. The samples near 2^53 reach the end of the exactly
            // representable integers.
            EXPECT_TRUE(same_bits(evaluation.value, std::fmod(a, b))) << text;
        }
    // Without parentheses around the operands, the result is still negative zero.
    EXPECT_TRUE(std::signbit(context.eval("-4%2").value));
}

TEST(Shortcuts, LookupFoldsCaseAndRefusesOverlongNames) {
    TestContext context;
    Quill_entry entry{};
    std::strcpy(entry.name, "qAbC_9");
    entry.attr = ATTR_SCALAR;
    // Two names in the same bucket, one a prefix of the other, check that lookup compares whole
    // names.
    ASSERT_EQ(quill::insert_entry(context.get(), entry), quill::INSERT_DONE);
    std::strcpy(entry.name, "qabc");
    ASSERT_EQ(quill::insert_entry(context.get(), entry), quill::INSERT_DONE);
    EXPECT_NE(quill::find_name(context.get(), "QABC_9"), nullptr);
    EXPECT_NE(quill::find_name(context.get(), "qaBC"), nullptr);
    // A prefix or an extension of a stored name does not match, whatever the case.
    EXPECT_EQ(quill::find_name(context.get(), "qab"), nullptr);
    EXPECT_EQ(quill::find_name(context.get(), "qabc_"), nullptr);
    // A 200-character name gives null rather than matching after being cut short.
    EXPECT_EQ(quill::find_name(context.get(), std::string(200, 'q').c_str()), nullptr);
}

}  // namespace
