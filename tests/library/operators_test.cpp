// Operators: every operation, the precedence groups, signs and logical not,
// and the limits of a level.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "evaluation_cases.h"
#include "operators.h"

namespace {

using quill_test::TestContext;

double QUILL_CALL not_a_number(double*, intptr_t, intptr_t*, intptr_t) {
    return std::numeric_limits<double>::quiet_NaN();
}

TEST(Operators, Arithmetic) {
    TestContext context;
    expect_cases(context, {
        {"2^3", 0, 8.0},
        {"2^3^2", 0, 64.0},  // left to right
        {"2^-1", 0, 0.5},
        {"(-2)^3", 0, -8.0},
        {"(-8)^(1/3)", -3},
        {"0^2", 0, 0.0},
        {"0^0", -3},
        {"0^-1", -3},
        {"10^400", -10},
        {"7%3", 0, 1.0},
        {"-7%3", 0, -1.0},
        {"7.5%2", 0, 1.5},
        {"7%-3", 0, 1.0},
        {"1%0", -2},
        {"1/0", -2},
        {"0/0", -2},
        {"7/2", 0, 3.5},
        {"8/4/2", 0, 1.0},
        {"3*4", 0, 12.0},
        {"3-2-1", 0, 0.0},
        {"1+2", 0, 3.0},
        {"1e308*10", -10},  // not finite at the end of the level
        {"1e308+1e308", -10},
        {"1e308*10-1e308*10", -10},
    });
}

TEST(Operators, ShiftsAndBits) {
    TestContext context;
    expect_cases(context, {
        {"1<<31", 0, 2147483648.0},
        {"1<<32", 0, 1.0},  // the count is taken modulo 32
        {"1<<-1", 0, 2147483648.0},
        {"3<<31", 0, 2147483648.0},
        {"-8>>1", 0, 2147483644.0},
        {"256>>4", 0, 16.0},
        {"5~3", 0, 6.0},
        {"5&3", 0, 1.0},
        {"5|3", 0, 7.0},
        {"-1|0", 0, 4294967295.0},
        {"-1&255", 0, 255.0},
        {"2.9&3", 0, 2.0},
        {"-2.9|0", 0, 4294967294.0},
        {"4294967296|1", 0, 1.0},   // only the low 32 bits count
        {"1e30|0", 0, 0.0},         // out of the 64-bit range: the most negative integer
    });
}

TEST(Operators, Comparisons) {
    TestContext context;
    add_host(context, "nan", 0, not_a_number);
    expect_cases(context, {
        {"1<2", 0, 1.0},   {"2<1", 0, 0.0},  {"2>1", 0, 1.0},  {"1>1", 0, 0.0},
        {"1<=1", 0, 1.0},  {"2<=1", 0, 0.0}, {"1>=1", 0, 1.0}, {"1>=2", 0, 0.0},
        {"1=1", 0, 1.0},   {"1=2", 0, 0.0},  {"1<>2", 0, 1.0}, {"2!=1", 0, 1.0},
        {"1<>1", 0, 0.0},  {"1!=1", 0, 0.0},
        {"1 < = 2", 0, 1.0},  // white space between the two characters
        {"1 ! = 2", 0, 1.0},
        {"1<2<3", 0, 1.0},
        {"3>2>1", 0, 0.0},
        {"2<-1", 0, 0.0},  // the - is a sign, not part of the operator
        {"2>-1", 0, 1.0},
        {"1==1", -12},
        {"1&&1", -12},
        {"1||1", -12},
        {"1=<2", -12},
        {"nan()=nan()", 0, 0.0},
        {"nan()<nan()", 0, 0.0},
        {"nan()>=nan()", 0, 0.0},
        {"nan()<>nan()", 0, 1.0},
        {"nan()!=1", 0, 1.0},
        {"!nan()", 0, 0.0},
        {"(-1)^nan()", -3},
        {"1/nan()", -10},
        {"nan()/0", -2},
    });
}

TEST(Operators, Precedence) {
    TestContext context;
    expect_cases(context, {
        {"1+2*3", 0, 7.0},
        {"2*3^2", 0, 18.0},
        {"1+2*3-4/2", 0, 5.0},
        {"2*3+4*5", 0, 26.0},
        {"2*3*4+1", 0, 25.0},
        {"1<<2+1", 0, 8.0},
        {"1+1<<2", 0, 8.0},
        {"1<2+1", 0, 1.0},
        {"1<<3>4", 0, 1.0},
        {"1<2=1", 0, 1.0},
        {"2=2&3", 0, 1.0},
        {"6~3&5", 0, 7.0},  // & binds tighter than ~
        {"1|2&3", 0, 3.0},
        {"1|2~3", 0, 1.0},  // ~ binds tighter than |
        {"2^2*3+1<<1<30=1&3~2|8", 0, 11.0},  // 26 < 30 = 1 & 3 ~ 2 | 8
        {"1-2^2*3", 0, -11.0},
    });
}

TEST(Operators, SignsAndLogicalNot) {
    TestContext context;
    expect_cases(context, {
        {"+1", 0, 1.0},
        {"-5", 0, -5.0},
        {"-2^2", 0, 4.0},  // a sign binds to its operand first
        {"2*-3", 0, -6.0},
        {"2--3", 0, 5.0},
        {"2-+3", 0, -1.0},
        {"2^-1", 0, 0.5},
        {"-1+-2*-3", 0, 5.0},
        {"!0", 0, 1.0},
        {"!5", 0, 0.0},
        {"!0+1", 0, 2.0},
        {"-!0", 0, -1.0},
        {"-!0*3", 0, -3.0},
        {"1+!0", 0, 2.0},
        {"!(1-1)", 0, 1.0},
        {"!-1", -12},
        {"--1", -12},
        {"+-1", -12},
        {"!!1", -12},
        {"1 !2", -12},
        {"1 2", 0, 12.0},
        {"2 3+4", 0, 27.0},
        {"-", -1},
        {"!", -1},
        {"1+", -1},
        {"1!", -1},
        {"1*", -1},
        {"*1", -12},
        {"1+*2", -12},
    });
}

TEST(Operators, LevelLimits) {
    TestContext context;
    std::string sum64 = "1";
    for (int i = 1; i < 64; ++i) sum64 += "+1";
    std::string signs64(64, '-');
    expect_cases(context, {
        {sum64.c_str(), 0, 64.0},
        {(sum64 + "+1").c_str(), -7},   // a 65th operand
        {(sum64 + "+-1").c_str(), -7},  // a 65th operator kind
        {(signs64 + "1").c_str(), -12},
        {(signs64 + "-1").c_str(), -7},
        {("(" + sum64 + ")+(" + sum64 + ")").c_str(), 0, 128.0},  // each level has its own record
    });
}

// Reduce and the operations on a level record built by hand.
TEST(Operators, ReduceAppliesGroupsInOrder) {
    quill::Level level;
    // 1 | 2 < 3 ^ 2 - 5: the power, then -, then <, then |
    const quill::OperatorKind ops[] = {quill::OP_OR, quill::OP_LT, quill::OP_POW, quill::OP_SUB};
    const double operands[] = {1, 2, 3, 2, 5};
    for (double v : operands) level.operands[level.operand_count++] = v;
    for (quill::OperatorKind kind : ops) {
        level.ops[level.op_count++] = kind;
        level.pass_mask |= quill::operator_group(kind);
    }
    level.sign_count = 1;
    ASSERT_EQ(quill::reduce(level), 0);
    EXPECT_EQ(level.operands[0], 1.0);  // 1 | (2 < 4)

    double result = -1;
    EXPECT_EQ(quill::apply_operator(quill::OP_NE, 1, 1, result), 0);
    EXPECT_EQ(result, 0.0);
    EXPECT_EQ(quill::apply_operator(quill::OP_MOD, 1, 0, result), -2);
}

}  // namespace
