// The bodies of the built-in functions, called as the evaluator calls them:
// errno cleared, body called, EDOM read as -9, ERANGE or a value that is not
// finite as -10.
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "builtin_functions.h"
#include "builtin_table.h"
#include "quill.h"
#include "random.h"

namespace {

// The code is one the evaluator would report: 0, -9 or -10, or 1 when no body was found. The value
// is the body's raw result.
struct Outcome {
    intptr_t code;
    double value;
};

// Only the record of the name's first letter is searched, so the name must start with a lowercase
// letter from a to z. Both the name and the argument count must match, and nullptr means no such
// body.
Quill_builtin_function find_body(const std::string& name, size_t arg_count) {
    const quill::LetterLoadRecord& letter = quill::builtin_load_table[name[0] - 'a'];
    for (intptr_t i = 0; i < letter.function_count; ++i) {
        const quill::BuiltinFunction& function = letter.functions[i];
        if (name == function.name && static_cast<size_t>(function.arg_count) == arg_count) return function.body;
    }
    return nullptr;
}

Outcome call(const std::string& name, const std::vector<double>& args) {
    Quill_builtin_function body = find_body(name, args.size());
    if (body == nullptr) {
        ADD_FAILURE() << "no built-in " << name << " with " << args.size() << " arguments";
        // Code 1 matches no expected code, so the ASSERT_EQ in check stops the list right after
        // this failure is reported.
        return {1, 0.0};
    }
    // errno is cleared first so that only what this body sets is read. A value left over from an
    // earlier call would otherwise turn a good result into -9 or -10.
    errno = 0;
    double value = body(args.data());
    int reported = errno;
    // EDOM is tested before finiteness, so a domain error reads -9 even when the value is infinite
    // or NaN. A NaN with errno still 0, as lcm(0.5, 0.5) gives, lands in -10.
    if (reported == EDOM) return {-9, value};
    if (reported == ERANGE || !std::isfinite(value)) return {-10, value};
    return {0, value};
}

// tolerance 0 asks for the very same double (the sign of a zero included);
// otherwise it is absolute below 1 and relative above.
struct Case {
    const char* name;
    std::vector<double> args;
    intptr_t code;
    double expected;
    double tolerance;
};

std::string describe(const Case& c) {
    std::string text = std::string(c.name) + "(";
    for (size_t i = 0; i < c.args.size(); ++i) {
        char number[40];
        std::snprintf(number, sizeof number, "%.17g", c.args[i]);
        text += (i ? ", " : "") + std::string(number);
    }
    return text + ")";
}

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c));
        Outcome outcome = call(c.name, c.args);
        // ASSERT_EQ returns from check, so the first wrong code skips the remaining cases of that
        // list.
        ASSERT_EQ(outcome.code, c.code);
        if (c.code != 0) continue;
        if (c.tolerance == 0.0) {
            // Comparing bits makes 0.0 and -0.0 differ, which the signed-zero cases such as
            // sqrt(-0.0) and max(0.0, -0.0) rely on.
            EXPECT_EQ(std::bit_cast<uint64_t>(outcome.value), std::bit_cast<uint64_t>(c.expected))
                << outcome.value << " != " << c.expected;
        } else {
            // The bound scales with the expected value only above 1. cmb(52, 5) with rounding
            // allows 2598960 * 4e-16, about 1.04e-9, while dnu(1.959964) expecting 0.025 gets
            // table_precision itself, 1e-7.
            EXPECT_NEAR(outcome.value, c.expected, c.tolerance * std::fmax(1.0, std::fabs(c.expected)));
        }
    }
}

constexpr double pi = 3.141592653589793;
constexpr double rounding = 4e-16;  // a few units in the last place
constexpr double table_precision = 1e-7;  // published quantiles carry six or seven digits

TEST(BuiltinFunctions, ElementaryFunctions) {
    // hypot straddles the largest double: sqrt(2) * 1e308 is about 1.41e308 and finite, but
    // sqrt(2) * 1.5e308 is about 2.12e308 and must read -10. exp(1000) and cosh(1000) overflow
    // too, while tanh(1000) saturates at exactly 1.
    check({
        {"abs", {-2.5}, 0, 2.5, 0},
        {"abs", {-0.0}, 0, 0.0, 0},
        {"acos", {1}, 0, 0.0, 0},
        {"acos", {2}, -9, 0, 0},
        {"asin", {1}, 0, pi / 2, 0},
        {"asin", {-1.5}, -9, 0, 0},
        {"atan", {1}, 0, pi / 4, 0},
        // The first argument is the ordinate.
        {"atan2", {1, 0}, 0, pi / 2, 0},
        {"atan2", {0, 1}, 0, 0.0, 0},
        {"atan2", {0, -1}, 0, pi, 0},
        {"cos", {0}, 0, 1.0, 0},
        {"cosh", {0}, 0, 1.0, 0},
        {"cosh", {1000}, -10, 0, 0},
        {"sinh", {-1000}, -10, 0, 0},
        {"exp", {0}, 0, 1.0, 0},
        {"exp", {1}, 0, 2.718281828459045, rounding},
        {"exp", {1000}, -10, 0, 0},
        {"exp", {-1000}, 0, 0.0, 0},  // underflow is a result, not an error
        {"hypot", {3, 4}, 0, 5.0, 0},
        {"hypot", {1e308, 1e308}, 0, 1.4142135623730951e308, rounding},
        {"hypot", {1.5e308, 1.5e308}, -10, 0, 0},
        {"ln", {1}, 0, 0.0, 0},
        {"ln", {0}, -9, 0, 0},
        {"ln", {-2}, -9, 0, 0},
        {"log", {1000}, 0, 3.0, 0},
        {"log", {0}, -9, 0, 0},
        {"sin", {0}, 0, 0.0, 0},
        {"sinh", {0}, 0, 0.0, 0},
        {"sqrt", {2}, 0, 1.4142135623730951, 0},
        {"sqrt", {-0.0}, 0, -0.0, 0},
        {"sqrt", {-1}, -9, 0, 0},
        {"tan", {0}, 0, 0.0, 0},
        {"tanh", {1000}, 0, 1.0, 0},
    });
}

TEST(BuiltinFunctions, RoundingPartsAndSign) {
    // int truncates toward zero and frac keeps the argument's sign: int(-2.5) is -2 and frac(-2.5)
    // is -0.5, so their sum gives the argument back. sgn(-0.0) must give +0.0, bit for bit.
    check({
        {"ceil", {-1.5}, 0, -1.0, 0},
        {"floor", {-1.5}, 0, -2.0, 0},
        {"int", {-2.5}, 0, -2.0, 0},
        {"frac", {-2.5}, 0, -0.5, 0},
        {"int", {2.75}, 0, 2.0, 0},
        {"frac", {2.75}, 0, 0.75, 0},
        {"max", {1, 2}, 0, 2.0, 0},
        {"max", {2, 1}, 0, 2.0, 0},
        {"min", {-1, 3}, 0, -1.0, 0},
        // Equal arguments give the second one.
        {"max", {0.0, -0.0}, 0, -0.0, 0},
        {"min", {0.0, -0.0}, 0, -0.0, 0},
        {"sgn", {-3}, 0, -1.0, 0},
        {"sgn", {5}, 0, 1.0, 0},
        {"sgn", {-0.0}, 0, 0.0, 0},
    });
}

TEST(BuiltinFunctions, AngleConversionsMultiplyFirst) {
    // The expectations are bit-exact, so they hold the bodies to one order of rounding steps, the
    // one the test's name gives. deg(1) must come out as exactly 57.29577951308232.
    check({
        {"deg", {pi}, 0, 180.0, 0},
        {"deg", {1}, 0, 57.29577951308232, 0},
        {"radd", {180}, 0, pi, 0},
        {"grad", {pi}, 0, 200.0, 0},
        {"radg", {200}, 0, pi, 0},
    });
}

TEST(BuiltinFunctions, FactorialsPermutationsCombinations) {
    // Arguments are truncated toward zero first: fact(5.9) is 5! = 120 and fact(-0.5) is 0! = 1.
    // perm(5, -1) works out as 5!/6! = 1/6. perm(170, -1), whose denominator would be 171!, is
    // refused with -9 rather than -10.
    check({
        {"fact", {0}, 0, 1.0, 0},
        {"fact", {5.9}, 0, 120.0, 0},
        {"fact", {-0.5}, 0, 1.0, 0},
        // The product in increasing order, not the nearest double to 170!.
        {"fact", {170}, 0, 7.257415615307994e306, 0},
        {"fact", {171}, -9, 0, 0},
        {"fact", {-1}, -9, 0, 0},
        {"fact", {1e300}, -9, 0, 0},
        {"perm", {5, 2}, 0, 20.0, 0},
        {"perm", {5, -1}, 0, 1.0 / 6.0, 0},
        {"perm", {170, 170}, 0, 7.257415615307994e306, 0},
        {"perm", {5, 6}, -9, 0, 0},
        {"perm", {171, 1}, -9, 0, 0},
        {"perm", {170, -1}, -9, 0, 0},
        {"perm", {5, -1e300}, -9, 0, 0},
        {"cmb", {5, 2}, 0, 10.0, 0},
        {"cmb", {52, 5}, 0, 2598960.0, rounding},
        {"cmb", {170, 85}, 0, 9.144841845131556e49, 1e-14},
        {"cmb", {5, 6}, -9, 0, 0},
        {"cmb", {5, -1}, -9, 0, 0},
        {"cmb", {171, 2}, -9, 0, 0},
    });
}

TEST(BuiltinFunctions, DivisorsAndMultiples) {
    // gcm(12.9, 18.2) truncates to gcd(12, 18) = 6. The upper limit is 4294967295, so 4294967295.5
    // is refused before truncation could bring it down. lcm(65536, 65537) is their product,
    // 4295032832, because the two share no factor. lcm(0.5, 4) is 0 because the 0.5 counts as 0.
    check({
        {"gcm", {12, 18}, 0, 6.0, 0},
        {"gcm", {12.9, 18.2}, 0, 6.0, 0},
        {"gcm", {4294967295, 3}, 0, 3.0, 0},
        // The range test comes before truncation: 0.5 passes and counts as 0.
        {"gcm", {0.5, 4}, 0, 4.0, 0},
        {"gcm", {4, 0.5}, 0, 4.0, 0},
        {"gcm", {0, 5}, -9, 0, 0},
        {"gcm", {5, -4}, -9, 0, 0},
        {"gcm", {4294967296, 2}, -9, 0, 0},
        {"gcm", {2, 4294967295.5}, -9, 0, 0},
        {"lcm", {4, 6}, 0, 12.0, 0},
        {"lcm", {65536, 65537}, 0, 4295032832.0, 0},  // wider than 32 bits
        {"lcm", {0.5, 4}, 0, 0.0, 0},
        {"lcm", {0.5, 0.5}, -10, 0, 0},  // 0/0
        {"lcm", {0, 4}, -9, 0, 0},
    });
}

TEST(BuiltinFunctions, LcmOfTwoFractionsIsRefusedOnlyAsNotFinite) {
    errno = 0;
    // The body is called directly to show that the NaN comes with errno still 0. call therefore
    // reads it as -10 through its finiteness test alone, not through ERANGE.
    double args[] = {0.5, 0.5};
    EXPECT_TRUE(std::isnan(find_body("lcm", 2)(args)));
    EXPECT_EQ(errno, 0);
}

TEST(BuiltinFunctions, RootsAndLogarithmsToABase) {
    // root(16, -2) is 16^(-1/2) = 0.25, root(-8, -3) is -0.5, and root(-8, 2.5) is -(8^0.4), about
    // -2.297. Degree 0 and a zero radicand with a negative degree are refused. For logxy the first
    // argument is the base, so logxy(2, 8) is 3 and logxy(0.5, 8) is -3.
    check({
        {"root", {27, 3}, 0, 3.0, rounding},
        {"root", {16, -2}, 0, 0.25, 0},
        {"root", {-8, 3}, 0, -2.0, 0},
        {"root", {-8, -3}, 0, -0.5, 0},
        {"root", {-8, 2.5}, 0, -2.2973967099940698, rounding},
        {"root", {0, 2}, 0, 0.0, 0},
        {"root", {4, 0}, -9, 0, 0},
        {"root", {-4, 2}, -9, 0, 0},
        {"root", {-4, -2}, -9, 0, 0},
        {"root", {0, -1}, -9, 0, 0},
        {"root", {1e300, 0.1}, -10, 0, 0},
        {"root", {2, 1e-320}, -10, 0, 0},  // exponent 1/b is infinite
        {"logxy", {2, 8}, 0, 3.0, 0},
        {"logxy", {0.5, 8}, 0, -3.0, rounding},
        {"logxy", {10, 0.001}, 0, -3.0, rounding},
        {"logxy", {1, 8}, -9, 0, 0},
        {"logxy", {0, 8}, -9, 0, 0},
        {"logxy", {-2, 8}, -9, 0, 0},
        {"logxy", {2, 0}, -9, 0, 0},
    });
}

TEST(BuiltinFunctions, GammaAndInverseHyperbolicFunctions) {
    // gamma(5) is 4! = 24 and gamma(0.5) is sqrt(pi). gamma(171) equals 170! mathematically but is
    // only held to 1e-13, since it need not match the product fact(170) builds. Past about 171.6
    // the result exceeds the largest double and reads -10.
    check({
        {"gamma", {1}, 0, 1.0, rounding},
        {"gamma", {5}, 0, 24.0, 1e-14},
        {"gamma", {0.5}, 0, 1.7724538509055159, 1e-14},
        {"gamma", {171}, 0, 7.257415615307999e306, 1e-13},
        {"gamma", {171.7}, -10, 0, 0},
        {"gamma", {0}, -9, 0, 0},
        {"gamma", {-1.5}, -9, 0, 0},
        {"asinh", {1}, 0, 0.881373587019543, rounding},
        {"asinh", {-1}, 0, -0.881373587019543, rounding},
        {"asinh", {0}, 0, 0.0, 0},
        {"asinh", {-0.0}, 0, -0.0, 0},
        {"acosh", {1}, 0, 0.0, 0},
        {"acosh", {2}, 0, 1.3169578969248166, rounding},
        {"acosh", {0.5}, -9, 0, 0},  // the square root's operand is negative
        {"acosh", {0}, -9, 0, 0},
        {"acosh", {-2}, -9, 0, 0},
        {"atanh", {0.5}, 0, 0.5493061443340548, rounding},
        {"atanh", {0}, 0, 0.0, 0},
        {"atanh", {-0.0}, 0, -0.0, 0},
        {"atanh", {1}, -9, 0, 0},
        {"atanh", {-1}, -9, 0, 0},
    });
}

TEST(BuiltinFunctions, NotComplementsTheLow32Bits) {
    // The argument truncates toward zero before the complement, so not(1.9) is ~1 = 4294967294 and
    // not(-0.5) is ~0. not(-1) turns all 32 one bits into 0. not(4294967296) keeps only the low 32
    // bits, which are 0, so it gives 4294967295.
    check({
        {"not", {0}, 0, 4294967295.0, 0},
        {"not", {1.9}, 0, 4294967294.0, 0},
        {"not", {-1}, 0, 0.0, 0},
        {"not", {-0.5}, 0, 4294967295.0, 0},
        {"not", {4294967295}, 0, 0.0, 0},
        {"not", {4294967296}, 0, 4294967295.0, 0},
        {"not", {1e300}, 0, 4294967295.0, 0},  // the most negative integer
    });
}

TEST(BuiltinFunctions, BesselFunctions) {
    // The first argument is the order and is truncated, so bessel1(1.9, 1) equals bessel1(1, 1),
    // and order -1 flips its sign. At order 1000 the first function underflows to 0 as a result,
    // while the second overflows to -10. The second function refuses x of 0 or below.
    check({
        {"bessel1", {0, 0}, 0, 1.0, 0},
        {"bessel1", {1, 0}, 0, 0.0, 0},
        {"bessel1", {0, 1}, 0, 0.7651976865579666, rounding},
        {"bessel1", {1.9, 1}, 0, 0.44005058574493355, rounding},
        {"bessel1", {-1, 1}, 0, -0.44005058574493355, rounding},
        {"bessel1", {1000, 1}, 0, 0.0, 0},  // underflow
        {"bessel2", {0, 1}, 0, 0.08825696421567696, rounding},
        {"bessel2", {1000, 1}, -10, 0, 0},
        {"bessel2", {0, 0}, -9, 0, 0},
        {"bessel2", {1, -1}, -9, 0, 0},
    });
}

#ifdef _WIN32
extern "C" double __cdecl _jn(int order, double x);
extern "C" double __cdecl _yn(int order, double x);
#endif

// The C library's own values, computed when the test runs: the arguments pass
// through volatiles so that the compiler cannot fold the calls at build time
// with arithmetic of its own.
double library_jn(int order, double x) {
    volatile int n = order;
    volatile double at = x;
#ifdef _WIN32
    return _jn(n, at);
#else
    return jn(n, at);
#endif
}

double library_yn(int order, double x) {
    volatile int n = order;
    volatile double at = x;
#ifdef _WIN32
    return _yn(n, at);
#else
    return yn(n, at);
#endif
}

// The recurrence runs over the order: beyond ten million steps one call would
// hold a run too long, so the order is refused; up to there nothing changes.
TEST(BuiltinFunctions, BesselOrdersAreCappedAtTenMillion) {
    // At x = 1e7 both functions are neither 0 nor infinite at the cap.
    const double x = 1e7;
    // Orders truncate toward zero, so 1e7 + 0.9 and -1e7 - 0.9 count as the cap itself and pass,
    // while 1e7 + 1 is refused on either side. The expected values are the C library's at the
    // truncated order, compared bit for bit.
    check({
        {"bessel1", {1e7, x}, 0, library_jn(10'000'000, x), 0},
        {"bessel1", {-1e7 - 0.9, x}, 0, library_jn(-10'000'000, x), 0},
        {"bessel2", {1e7 + 0.9, x}, 0, library_yn(10'000'000, x), 0},
        {"bessel1", {1e7 + 1, x}, -9, 0, 0},
        {"bessel1", {-1e7 - 1, x}, -9, 0, 0},
        {"bessel2", {1e7 + 1, x}, -9, 0, 0},
        {"bessel2", {-1e7 - 1, x}, -9, 0, 0},
        // Beyond 32 bits the order is the most negative integer, refused too.
        {"bessel1", {3333333333333330, 4}, -9, 0, 0},
        {"bessel2", {3333333333333330, 4}, -9, 0, 0},
    });
}

TEST(BuiltinFunctions, RndScalesTheGeneratorsNextValue) {
    // Reseeding repeats the sequence: rnd(0.001) gives 18467 * 0.001 = 18.467 and rnd(-2) gives
    // 6334 * -2 = -12668. The scale may therefore be fractional or negative.
    quill::seed_random(1);
    // The classic runtime sequence after seed 1: 41, 18467, 6334.
    check({
        {"rnd", {1}, 0, 41.0, 0},
        {"rnd", {0.001}, 0, 18.467, 0},
        {"rnd", {-2}, 0, -12668.0, 0},
    });
    quill::seed_random(1);
    // Over 1000 draws with scale 1, every value must be a whole number from 0 to 32767.
    for (int i = 0; i < 1000; ++i) {
        Outcome outcome = call("rnd", {1});
        ASSERT_EQ(outcome.value, std::floor(outcome.value));
        ASSERT_GE(outcome.value, 0.0);
        ASSERT_LE(outcome.value, 32767.0);
    }
}

// Upper tails at quantiles from published tables, so the iteration rules are
// checked against values they did not produce.
TEST(BuiltinFunctions, NormalDistribution) {
    // dnl and dnu each give exactly 0.5 at 0. The quantile cases expect round tail areas such as
    // 0.025 and 0.005, held to table_precision because the quantiles carry only about seven
    // digits.
    check({
        {"dnl", {0}, 0, 0.5, 0},
        {"dnu", {0}, 0, 0.5, 0},
        {"dnl", {1.96}, 0, 0.9750021048517795, 1e-12},
        {"dnu", {1.959964}, 0, 0.025, table_precision},
        {"dnl", {-1.644854}, 0, 0.05, table_precision},
        {"dnu", {2.575829}, 0, 0.005, table_precision},
        {"dnl", {10}, 0, 1.0, 0},
        {"dnl", {-10}, 0, 0.0, 0},
        // Beyond about 38.6 the density is 0 in double precision: the limits.
        {"dnl", {40}, 0, 1.0, 0},
        {"dnl", {-40}, 0, 0.0, 0},
        {"dnu", {1e200}, 0, 0.0, 0},
    });
}

TEST(BuiltinFunctions, StudentsTDistribution) {
    // With one degree of freedom, dtl(1, 1) is 0.5 + atan(1)/pi = 0.75. Degrees of freedom
    // truncate, so dtu(4.5, 3.746947) matches the 4-degree value that dtl(4, -3.746947) mirrors.
    // 0.9 truncates to 0 and is refused.
    check({
        {"dtl", {1, 1}, 0, 0.75, rounding},
        {"dtl", {2, 0}, 0, 0.5, 0},
        {"dtu", {10, 2.228139}, 0, 0.025, table_precision},
        {"dtu", {5, 2.015048}, 0, 0.05, table_precision},
        {"dtu", {3, 5.840909}, 0, 0.005, table_precision},
        {"dtu", {1, 12.706205}, 0, 0.025, table_precision},
        {"dtu", {4.5, 3.746947}, 0, 0.01, table_precision},
        {"dtl", {4, -3.746947}, 0, 0.01, table_precision},
        {"dtl", {7, -1.5}, 0, 0.088649243494985, 1e-12},
        {"dtl", {0, 1}, -9, 0, 0},
        {"dtu", {0.9, 1}, -9, 0, 0},
    });
}

TEST(BuiltinFunctions, ChiSquareDistribution) {
    // With two degrees of freedom the upper tail is exp(-x/2), so dcu(2, 2) is e^-1, about 0.3679,
    // and dcl(2, 2) is the rest, about 0.6321. At x = 0 the upper tail is 1, and at 2000 it
    // underflows to 0. Negative x, and degrees that truncate to 0, are refused.
    check({
        {"dcu", {2, 2}, 0, 0.36787944117144233, rounding},
        {"dcl", {2, 2}, 0, 0.6321205588285577, rounding},
        {"dcu", {4, 0}, 0, 1.0, 0},
        {"dcu", {1, 0}, 0, 1.0, 0},
        {"dcu", {1, 3.841459}, 0, 0.05, table_precision},
        {"dcu", {2, 5.991465}, 0, 0.05, table_precision},
        {"dcu", {3, 7.814728}, 0, 0.05, table_precision},
        {"dcu", {5, 11.070498}, 0, 0.05, table_precision},
        {"dcu", {10, 23.209251}, 0, 0.01, table_precision},
        {"dcl", {7, 3}, 0, 1 - 0.8850022316431506, 1e-12},
        {"dcu", {2, 2000}, 0, 0.0, 0},  // underflow
        {"dcu", {1, -1}, -9, 0, 0},
        {"dcu", {0, 1}, -9, 0, 0},
        {"dcl", {1, -1}, -9, 0, 0},
        {"dcl", {0.5, 1}, -9, 0, 0},
    });
}

TEST(BuiltinFunctions, FDistribution) {
    // With equal degrees of freedom an F value of 1 splits the mass in half, so dfu(2, 2, 1) is
    // exactly 0.5. The last cases sit at the cap: 1e7 + 1 is refused for every distribution, while
    // dtl(1e7, 0) at the cap itself still gives 0.5.
    check({
        {"dfu", {2, 2, 1}, 0, 0.5, 0},
        {"dfu", {1, 1, 1}, 0, 0.5, rounding},
        {"dfu", {2, 2, 0}, 0, 1.0, 0},
        {"dfl", {2, 2, 0}, 0, 0.0, 0},
        // Each parity pair takes its own branch.
        {"dfu", {5, 10, 3.325835}, 0, 0.05, table_precision},
        {"dfu", {1, 1, 161.4476}, 0, 0.05, table_precision},
        {"dfu", {2, 3, 9.552094}, 0, 0.05, table_precision},
        {"dfu", {3, 4, 6.591382}, 0, 0.05, table_precision},
        {"dfu", {3, 5, 5.409451}, 0, 0.05, table_precision},
        {"dfu", {4, 6, 9.148301}, 0, 0.01, table_precision},
        {"dfu", {10, 5, 4.735063}, 0, 0.05, table_precision},
        {"dfl", {5, 10, 3.325835}, 0, 0.95, table_precision},
        {"dfl", {3, 5, 5.409451}, 0, 0.95, table_precision},
        {"dfl", {1, 2, 18.51282}, 0, 0.95, table_precision},
        {"dfu", {2, 0, 1}, -9, 0, 0},
        {"dfu", {0, 2, 1}, -9, 0, 0},
        {"dfu", {2, 2, -1}, -9, 0, 0},
        {"dfl", {0, 2, 1}, -9, 0, 0},
        {"dfl", {2, 0.5, 1}, -9, 0, 0},
        {"dfl", {2, 2, -0.5}, -9, 0, 0},
        // Degrees of freedom beyond ten million would run for ages: refused.
        {"dfu", {1e15, 2, 1}, -9, 0, 0},
        {"dfl", {2, 1e7 + 1, 1}, -9, 0, 0},
        {"dtl", {1e15, 1}, -9, 0, 0},
        {"dtu", {1e7 + 1, 1}, -9, 0, 0},
        {"dcu", {1e15, 5}, -9, 0, 0},
        {"dcl", {1e7 + 1, 5}, -9, 0, 0},
        {"dtl", {1e7, 0}, 0, 0.5, rounding},
    });
}

}  // namespace

// Compiled texts call the routine behind a built-in instead of its body: for
// finite arguments the routine's result must be finite exactly where the body
// gives a finite value without reporting, and then be the very same double.
TEST(BuiltinFunctions, RoutinesGiveWhatTheirBodiesGive) {
    // The samples take in signed zeros, subnormals, the largest doubles and points near where exp
    // overflows (about 709.78) or underflows toward 0 (about -745). Each routine is thereby driven
    // across its boundary between finite and non-finite results.
    const double samples[] = {0.0,  -0.0, 5e-324, -5e-324, 1e-300, -1e-300, 1e-8,   0.5,     -0.5,    1.0,
                              -1.0, 2.0,  -2.0,   pi / 2,  3.5,    700.0,   709.78, 710.0,   -740.0,  -746.0,
                              1e6,  -1e6, 1e22,   1e300,   -1e300, 1.7976931348623157e308, -1.7976931348623157e308};
    // The body is run as call runs it: errno is cleared, and EDOM, ERANGE or a non-finite value
    // count as failure. The routine's result must be non-finite exactly on those failures, and
    // otherwise carry the very same bits.
    auto expect_same = [](const std::string& what, Quill_builtin_function body, const std::vector<double>& args,
                          double routine_result) {
        SCOPED_TRACE(what);
        errno = 0;
        const double value = body(args.data());
        const bool body_gives = errno != EDOM && errno != ERANGE && std::isfinite(value);
        ASSERT_EQ(std::isfinite(routine_result), body_gives);
        if (body_gives) {
            EXPECT_EQ(std::bit_cast<uint64_t>(routine_result), std::bit_cast<uint64_t>(value));
        }
    };
    // with_routines counts the bodies that have a routine, so the closing EXPECT_GT fails if none
    // is found at all.
    int with_routines = 0;
    for (const quill::LetterLoadRecord& letter : quill::builtin_load_table) {
        for (intptr_t i = 0; i < letter.function_count; ++i) {
            const quill::BuiltinFunction& function = letter.functions[i];
            // A null routine skips the body. A routine that is found must belong to a one-argument
            // function, since it is called with exactly one value.
            if (quill::Routine routine = quill::routine_of(function.body); routine != nullptr) {
                ASSERT_EQ(function.arg_count, 1) << function.name;
                ++with_routines;
                for (double x : samples)
                    expect_same(describe({function.name, {x}, 0, 0, 0}), function.body, {x}, routine(x));
            }
            // Each two-argument routine is checked on all 27 × 27 sample pairs.
            if (quill::RoutineOfTwo routine = quill::routine_of_two(function.body); routine != nullptr) {
                ASSERT_EQ(function.arg_count, 2) << function.name;
                ++with_routines;
                for (double a : samples)
                    for (double b : samples)
                        expect_same(describe({function.name, {a, b}, 0, 0, 0}), function.body, {a, b}, routine(a, b));
            }
        }
    }
    EXPECT_GT(with_routines, 0);
}
