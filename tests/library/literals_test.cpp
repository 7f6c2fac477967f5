// Numeric literals and character constants, read through Quill.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "evaluation_cases.h"

namespace {

using quill_test::Case;
using quill_test::TestContext;

TEST(Literals, DecimalNumbers) {
    TestContext context;
    expect_cases(context, {
        {"5", 0, 5.0},
        {"5 +1", 0, 6.0},       // a lone digit before a separator
        {"5.", 0, 5.0},
        {".5", 0, 0.5},
        {". 5", 0, 0.5},
        {"1 000", 0, 1000.0},   // white space inside a number is skipped
        {"1.5 e 3", 0, 1500.0},
        {"1e5", 0, 1e5},
        {"1E+5", 0, 1e5},
        {"1e-5", 0, 1e-5},
        {"1e - 5", 0, 1e-5},
        {"2.5E10", 0, 2.5e10},
        {"1e5*2", 0, 2e5},
        {"1e+5*2", 0, 2e5},
        {"0x10", 0, 16.0},      // whatever the C conversion accepts in full
        {"-.25", 0, -0.25},
        {".", -17},
        {" . +1", -17},
        {"1e", -18},
        {"1e ", -18},
        {"1e999", -10},
        {"1e-999", -10},
        {"1.2.3", -19},
        {"1_000", -19},
        {"2e*3", -19},
        {"1e+x", -19},
        {"1'", -19},
    });
}

TEST(Literals, NumberLength) {
    TestContext context;
    const std::string digits33(33, '1');
    const std::string zeros32(32, '0');
    expect_cases(context, {
        {("1" + zeros32).c_str(), 0, 1e32},
        {(digits33 + "1").c_str(), -11},
        {("1 " + zeros32 + " +1").c_str(), 0, 1e32 + 1},  // blanks do not count
        // the exponent's sign and digits count too
        {("1" + std::string(29, '0') + "e+5").c_str(), 0, 1e34},
        {("1" + std::string(30, '0') + "e+5").c_str(), -11},
        {("1" + std::string(31, '0') + "e+5").c_str(), -11},
        {("1" + std::string(29, '0') + "e+5x").c_str(), -11},
    });
}

TEST(Literals, RadixSuffixes) {
    TestContext context;
    expect_cases(context, {
        {"101b", 0, 5.0},
        {"101B", 0, 5.0},
        {"17o", 0, 15.0},
        {"99d", 0, 99.0},
        {"0FFh", 0, 255.0},
        {"0ffH", 0, 255.0},
        {"0F F h", 0, 255.0},
        {"1e5h", 0, 0x1e5},
        {"0FFFFFFFFFh", 0, 4294967295.0},  // saturates
        {"99999999999d", 0, 4294967295.0},
        {"0FFFFFFFFh", 0, 4294967295.0},
        {"11111111111111111111111111111111b", 0, 4294967295.0},
        {"-0FFh", 0, -255.0},
        {"12b", -13},
        {"9o", -14},
        {"1.5d", -15},
        {"0FGh", -16},
        {"0FFFFFFFFFFFGh", -16},  // digits are checked after saturation too
        {"12x", -18},
        {"1a", -18},
    });
}

TEST(Literals, CharacterConstants) {
    TestContext context;
    expect_cases(context, {
        {"'A'", 0, 65.0},
        {"''", 0, 0.0},
        {"' '", 0, 32.0},
        {"'\xb2'", 0, 178.0},  // read unsigned
        {"'\\\"'", 0, 34.0},
        {"'\\''", 0, 39.0},
        {"'\\0'", 0, 0.0},
        {"'\\?'", 0, 63.0},
        {"'\\\\'", 0, 92.0},
        {"'\\a'", 0, 7.0},
        {"'\\b'", 0, 8.0},
        {"'\\f'", 0, 12.0},
        {"'\\n'", 0, 10.0},
        {"'\\r'", 0, 13.0},
        {"'\\t'", 0, 9.0},
        {"'\\v'", 0, 11.0},
        {"'a'+1", 0, 98.0},
        {"-'A'", 0, -65.0},
        {"''+'B'", 0, 66.0},
        {"'\\q'", -24},
        {"'\\N'", -24},
        {"'", -24},
        {"'\\", -24},
        {"'ab'", -25},
        {"'a", -25},
        {"'\\n", -25},
        {"'\\nx'", -25},
        {"'\x82\xa0'", -25},  // a double-byte character is two bytes
        {"' a'", -25},        // no white space is skipped inside the quotes
    });
}

TEST(Literals, CursorAfterErrors) {
    TestContext context;
    quill_test::expect_cursors(context, {
        {"1+1.2.3", -19, 2},  // the first byte of the literal
        {"1+ 12345678901234567890123456789012345", -11, 3},
        {"2*1e999", -10, 2},
        {"1+12x+1", -18, 2},
        {"1+ . +1", -17, 3},
        {"1+12b+1", -13, 5},  // a bad radix digit: the byte that ended the literal
        {"0FGh", -16, 4},
        {"1+'ab'", -25, 2},
        {"1+'\\q'", -24, 2},
        {"1e5 + 2", 0, 7},
    });
}

// Qt hosts switch the process to the user's locale; a decimal comma there
// must not change how expressions read. Runs where such a locale exists
// (LOCPATH may point at one built with localedef).
TEST(Literals, DecimalPointIgnoresTheLocale) {
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved_name = saved != nullptr ? saved : "C";
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8"})
        if ((found = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
    if (found == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
    TestContext context;
    expect_cases(context, {{"1.5", 0, 1.5}, {"2.5e1", 0, 25.0}, {".5", 0, 0.5}});
    std::setlocale(LC_NUMERIC, saved_name.c_str());
}

}  // namespace
