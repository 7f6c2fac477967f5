// filelib_test.cpp - the file statements in real BASIC programs: what the
// files hold afterwards byte for byte, values that read back exactly, every
// result code, and files that are complete after failed and stopped runs.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desk_host.h"

namespace {

namespace fs = std::filesystem;
using desk_test::DeskHost;

// Every test runs in an empty directory of its own, which is the current
// directory (qldesk makes the source file's directory current).
class FilelibTest : public ::testing::Test {
protected:
    // Creates a fresh directory and makes it current, so relative names in the BASIC sources land
    // there, and remembers the old current directory for TearDown.
    void SetUp() override {
        // The array must be writable: mkdtemp replaces the six trailing X characters in place, so
        // afterwards pattern holds the name of the directory it made.
        char pattern[] = "/tmp/filelib_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(directory_);
    }
    // Leaves the directory before deleting it, so remove_all never removes the directory the
    // process is standing in; everything a test wrote goes with it.
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(directory_);
    }

    // Reads in binary mode so "\r\n" and trailing bytes compare exactly; a file that cannot be
    // opened gives an empty string.
    static std::string contents(const char* name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before any run opens it.
    static void put(const char* name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    // Sorted, so comparisons do not depend on the order the directory iterator happens to return.
    std::vector<std::string> names_in_directory() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    DeskHost host_;
    fs::path directory_, previous_;
};

// Each write gives one line with its values joined by commas; 1e300 * 10 is still finite (1e+301),
// and 0.1 + 0.2 needs all 17 digits to come back as the same double.
TEST_F(FilelibTest, WriteGivesOneLineOfShortestRoundTripValues) {
    auto outcome = host_.run(
        "@open \"out.txt\" for output as 1\n"
        "@write 1, 1, 0.5, -2, 1/3\n"
        "@write 1, 1e300 * 10, 0.1 + 0.2\n"
        "@close 1\n");
    ASSERT_EQ(outcome.code, 0);
    EXPECT_EQ(contents("out.txt"),
              "1,0.5,-2,0.3333333333333333\n"
              "1e+301,0.30000000000000004\n");
}

// bad counts mismatches and is read through keep before the run deletes its variables, so 0 means
// every value survived write and read; -0 <> 0 is false, so negative zero passes whatever sign
// comes back.
TEST_F(FilelibTest, EveryDoubleReadsBackExactly) {
    // Awkward values: thirds, tiny and huge magnitudes, the smallest
    // subnormal, negative zero, and values needing all 17 digits.
    host_.keep({"bad"});
    auto outcome = host_.run(
        "dim a(10), b(10)\n"
        "a(0) = 1/3 : a(1) = -2/3 : a(2) = pi : a(3) = 0.1 + 0.2\n"
        "a(4) = 2^-1074 : a(5) = 1.7976931348623157e308 : a(6) = -0\n"
        "a(7) = 2^53 + 1 : a(8) = exp(1) * 1e-300 : a(9) = 123456789.123456789\n"
        "@open \"values.dat\" for output as 3\n"
        "for i = 0 to 9 : @write 3, a(i) : next\n"
        "@close 3\n"
        "@open \"values.dat\" for input as 3\n"
        "for i = 0 to 9 : @read 3, b(i) : next\n"
        "@close\n"
        "bad = 0\n"
        "for i = 0 to 9\n"
        "  if a(i) <> b(i) then bad = bad + 1\n"
        "next\n");
    ASSERT_EQ(outcome.code, 0) << "line " << outcome.line;
    EXPECT_EQ(host_.kept(0), 0.0);
}

// Values are split by commas, spaces, tabs, blank lines and "\r\n", and the last one has no
// newline. Traced: x=1, y=2, v(2)=3, m(1,2)=450, z=-6, w=7, q=8, matching expected in order.
TEST_F(FilelibTest, ReadTakesNumbersAcrossLinesAndCommasIntoAnyTarget) {
    put("in.txt", "1, 2 ,3\n\n  4.5e2\t-6\r\n7,8");
    host_.keep({"x", "y", "v(2)", "m(1, 2)", "z", "w", "q"});
    auto outcome = host_.run(
        "dim v(3), m(2, 3)\n"
        "@open \"in.txt\" for input as 16\n"
        "@read 16, x, y\n"
        "@read 16, v(2), m(1, 2)\n"
        "@read 16, z, w, q\n"
        "@close 16\n");
    ASSERT_EQ(outcome.code, 0) << "line " << outcome.line;
    std::vector<double> expected{1, 2, 3, 450, -6, 7, 8};
    for (size_t index = 0; index < expected.size(); ++index)
        EXPECT_EQ(host_.kept(index), expected[index]) << index;
}

// The three runs build "1\n", then "2,3\n", then "end\n"; the last append uses number 2, so append
// does not depend on the number the file was written under.
TEST_F(FilelibTest, AppendAddsBehindWhatIsThere) {
    auto outcome = host_.run(
        "@open \"log.txt\" for output as 1 : @write 1, 1 : @close 1\n"
        "@open \"log.txt\" for append as 1 : @write 1, 2, 3 : @close 1\n"
        "@open \"log.txt\" for append as 2 : @fprint 2, \"end\" : @close\n");
    ASSERT_EQ(outcome.code, 0);
    EXPECT_EQ(contents("log.txt"), "1\n2,3\nend\n");
}

// The trailing ";" on the second fprint suppresses its newline, so the third continues the line:
// "a", two spaces, chr 66 gives "B", str t gives "ok" up to its 0, then "!" and 0.25.
TEST_F(FilelibTest, FprintWritesThePrintItems) {
    auto outcome = host_.run(
        "x = 3\n"
        "dim t(3) = ('o', 'k', 0)\n"
        "@open \"p.txt\" for output as 1\n"
        "@fprint 1, \"x = \"; x\n"
        "@fprint 1, \"a\"; insspc 2; chr 66;\n"
        "@fprint 1, str t; \"!\"; 1/4\n"
        "@close 1\n");
    ASSERT_EQ(outcome.code, 0) << "line " << outcome.line;
    EXPECT_EQ(contents("p.txt"), "x = 3\na  Bok!0.25\n");
}

// after is 7 while file 1 is still open, so fsize sees bytes written but not yet closed:
// "12,345\n" is 7 bytes.
TEST_F(FilelibTest, FsizeCountsTheBytesOfAnOpenFile) {
    put("ten.txt", "0123456789");
    host_.keep({"empty", "after", "size_in"});
    auto outcome = host_.run(
        "@open \"o.txt\" for output as 1\n"
        "empty = fsize(1)\n"
        "@write 1, 12, 345\n"
        "after = fsize(1)\n"
        "@open \"ten.txt\" for input as 2\n"
        "size_in = fsize(2)\n");
    ASSERT_EQ(outcome.code, 0);
    EXPECT_EQ(host_.kept(0), 0);
    EXPECT_EQ(host_.kept(1), 7);  // "12,345\n"
    EXPECT_EQ(host_.kept(2), 10);
}

// The value written under number 1 is readable under number 2 without a close, so a write has
// reached the file by the time the next statement runs.
TEST_F(FilelibTest, WrittenDataCanBeReadUnderAnotherNumberBeforeClosing) {
    host_.keep({"x"});
    auto outcome = host_.run(
        "@open \"shared.txt\" for output as 1\n"
        "@write 1, 42\n"
        "@open \"shared.txt\" for input as 2\n"
        "@read 2, x\n");
    ASSERT_EQ(outcome.code, 0);
    EXPECT_EQ(host_.kept(0), 42);
}

// The number n * 2 + 0.9 is 4.9, and @write 4 then finds the file, so the number is truncated to
// 4; rounding would have given 5.
TEST_F(FilelibTest, KeywordsIgnoreCaseAndNumbersAreExpressions) {
    auto outcome = host_.run(
        "n = 2\n"
        "@open \"k.txt\" FOR Output AS n * 2 + 0.9\n"
        "@write 4, n\n"
        "@close n + 2\n");
    ASSERT_EQ(outcome.code, 0);
    EXPECT_EQ(contents("k.txt"), "2\n");
}

struct ErrorCase {
    const char* name;
    const char* source;
    intptr_t code;
    intptr_t line;
    // Zero means the row expects no inner code, and the check is skipped.
    intptr_t inner = 0;  // filelib's code under a wrapper code of the library
};

// Makes gtest print the row's name in failure messages instead of the struct's bytes.
void PrintTo(const ErrorCase& row, std::ostream* out) { *out << row.name; }

class FilelibErrorTest : public FilelibTest, public ::testing::WithParamInterface<ErrorCase> {};

// data.txt holds "1,2\nthree\n": rows reading a, b, c fail on the third value with -5108, and rows
// opening it for input need it to exist.
TEST_P(FilelibErrorTest, GivesItsCodeAndLine) {
    put("data.txt", "1,2\nthree\n");
    const ErrorCase& row = GetParam();
    auto outcome = host_.run(row.source);
    EXPECT_EQ(outcome.code, row.code);
    EXPECT_EQ(outcome.line, row.line);
    if (row.inner != 0) {
        EXPECT_EQ(outcome.inner, row.inner);
    }
    // Only codes from -5100 to -5199 are filelib's, so library codes such as -2 or the -207
    // wrapper are not given to filelib_message.
    intptr_t own = row.inner != 0 ? row.inner : row.code;
    if (own <= -5100 && own >= -5199) {
        EXPECT_NE(filelib_message(own), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FilelibErrorTest,
    ::testing::Values(
        ErrorCase{"NumberZero", "@open \"a\" for output as 0", -5101, 1},
        ErrorCase{"NumberSeventeen", "x = 1\n@close 17", -5101, 2},
        ErrorCase{"ReadOfUnopened", "@read 5, x", -5102, 1},
        ErrorCase{"CloseTwice", "@open \"data.txt\" for input as 1\n@close 1\n@close 1", -5102, 3},
        ErrorCase{"FsizeOfUnopened", "x = fsize(3)", -207, 1, -5102},
        ErrorCase{"FsizeOfBadNumber", "x = 2 * fsize(0)", -207, 1, -5101},
        ErrorCase{"NumberInUse",
                  "@open \"data.txt\" for input as 1\n@open \"b\" for output as 1", -5103, 2},
        ErrorCase{"MissingFile", "@open \"missing.txt\" for input as 1", -5104, 1},
        ErrorCase{"DirectoryForOutput", "@open \"/\" for output as 1", -5104, 1},
        ErrorCase{"WriteToInput", "@open \"data.txt\" for input as 1\n@write 1, 5", -5105, 2},
        ErrorCase{"FprintToInput", "@open \"data.txt\" for input as 1\n@fprint 1, 5", -5105, 2},
        ErrorCase{"ReadFromOutput", "@open \"o\" for output as 1\n@read 1, x", -5106, 2},
        ErrorCase{"ReadFromAppend", "@open \"o\" for append as 1\n@read 1, x", -5106, 2},
        ErrorCase{"TextInsteadOfNumber", "@open \"data.txt\" for input as 1\n@read 1, a, b, c", -5108, 2},
        ErrorCase{"EndOfFile", "@open \"data.txt\" for output as 1\n@close\n"
                               "@open \"data.txt\" for input as 1\n@read 1, a", -5107, 4},
        ErrorCase{"NoFor", "@open \"a\" as 1", -5110, 1},
        ErrorCase{"BadMode", "@open \"a\" for reading as 1", -5110, 1},
        ErrorCase{"NoAs", "@open \"a\" for output 1", -5110, 1},
        ErrorCase{"NoNumber", "@open \"a\" for output as ", -5110, 1},
        ErrorCase{"UnquotedName", "@open a for output as 1", -5110, 1},
        ErrorCase{"UnclosedName", "@open \"a for output as 1", -5110, 1},
        ErrorCase{"EmptyName", "@open \"\" for output as 1", -5111, 1},
        ErrorCase{"ReadWithoutTargets", "@open \"data.txt\" for input as 1\n@read 1", -5112, 2},
        ErrorCase{"WriteWithEmptyValue", "@open \"o\" for output as 1\n@write 1, 2,", -5112, 2},
        ErrorCase{"BadExpression", "@open \"o\" for output as 1\n@write 1, 1/0", -2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The loop covers -5101 down to -5113, 13 codes; the neighbours on either side and an unrelated
// code give nullptr.
TEST_F(FilelibTest, EveryCodeHasAMessageInItsRange) {
    for (intptr_t code = -5101; code >= -5113; --code) EXPECT_NE(filelib_message(code), nullptr) << code;
    EXPECT_EQ(filelib_message(-5100), nullptr);
    EXPECT_EQ(filelib_message(-5114), nullptr);
    EXPECT_EQ(filelib_message(-1), nullptr);
}

// Targets are assigned in order: a and b get 7 and 8 before c hits the end of the file with -5107,
// and they keep those values.
TEST_F(FilelibTest, ReadKeepsTheTargetsBeforeAFailingOne) {
    put("two.txt", "7 8");
    host_.keep({"a", "b"});
    auto outcome = host_.run(
        "a = 1 : b = 2 : c = 3\n"
        "@open \"two.txt\" for input as 1\n"
        "@read 1, a, b, c\n");
    EXPECT_EQ(outcome.code, -5107);
    EXPECT_EQ(host_.kept(0), 7);
    EXPECT_EQ(host_.kept(1), 8);
}

// Each value gets a new run; put overwrites odd.txt and the previous run closed it, so every open
// starts at the first byte.
TEST_F(FilelibTest, ValuesThatAreNotDecimalNumbersAreRefused) {
    for (const char* bytes : {"inf", "nan", "0x10", "1e999", "12abc", "--1", "\"1\""}) {
        put("odd.txt", bytes);
        auto outcome = host_.run("@open \"odd.txt\" for input as 1\n@read 1, x");
        EXPECT_EQ(outcome.code, -5108) << bytes;
    }
}

// The first four fail before a file is made (number out of range, bad expression, bad mode,
// missing input); in the fifth, e.txt was opened before the second open failed on the same number.
TEST_F(FilelibTest, FailingStatementsCreateNoFile) {
    for (const char* source : {"@open \"a.txt\" for output as 99",
                               "@open \"b.txt\" for output as 1/0",
                               "@open \"c.txt\" for writing as 1",
                               "@open \"d.txt\" for input as 1",
                               "@open \"e.txt\" for output as 1\n@open \"f.txt\" for output as 1"})
        EXPECT_NE(host_.run(source).code, 0) << source;
    EXPECT_EQ(names_in_directory(), std::vector<std::string>{"e.txt"});
}

// The 1/0 on the last line ends the run with an error after 2000 iterations; run then closes every
// file, so all data written before the error must be in the files.
TEST_F(FilelibTest, AFailedRunLeavesItsFilesClosedAndComplete) {
    auto outcome = host_.run(
        "@open \"kept.txt\" for output as 1\n"
        "@open \"also.txt\" for append as 2\n"
        "for i = 1 to 2000\n"
        "  @write 1, i\n"
        "  @fprint 2, \"line \"; i\n"
        "next\n"
        "x = 1 / 0\n");
    EXPECT_NE(outcome.code, 0);
    // Every slot of the file table is empty again after the failed run.
    for (filelib_file* file : host_.files().files) EXPECT_EQ(file, nullptr);
    std::string kept = contents("kept.txt");
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 2000);
    EXPECT_TRUE(kept.ends_with("\n1999\n2000\n"));
    EXPECT_TRUE(contents("also.txt").ends_with("line 2000\n"));
}

// The poll callback answers -900 once 5000 statements have run, which ends the endless loop
// partway through.
TEST_F(FilelibTest, AStoppedRunLeavesItsFilesClosedAndComplete) {
    // The run is stopped from the poll callback, as the run button does,
    // in the middle of an endless loop.
    auto outcome = host_.run(
        "@open \"stop.txt\" for output as 7\n"
        "i = 0\n"
        "$again\n"
        "  i = i + 1\n"
        "  @write 7, i\n"
        "goto again\n",
        5000);
    EXPECT_EQ(outcome.code, -900);
    // Number 7 is held in slot 6 of the table.
    EXPECT_EQ(host_.files().files[6], nullptr);
    std::string written = contents("stop.txt");
    ASSERT_FALSE(written.empty());
    // A final '\n' together with the unbroken count below shows the stop did not leave a
    // half-written line.
    EXPECT_EQ(written.back(), '\n');
    // Lines 1, 2, 3, ... without a gap up to the last one.
    std::istringstream lines(written);
    int expected = 1;
    // Each line must be the next integer; expected ends one past the last line read, so more than
    // 1000 lines were written before the stop.
    for (std::string line; std::getline(lines, line); ++expected) ASSERT_EQ(line, std::to_string(expected));
    EXPECT_GT(expected, 1000);
}

// filelib_close must accept a zero-initialised state, and a second call on the host's state,
// already closed by run, must do nothing; the destructor calls it once more.
TEST_F(FilelibTest, FilelibCloseEmptiesTheStateAndIsHarmlessTwice) {
    file_state state{};
    filelib_close(&state);
    host_.run("@open \"x.txt\" for output as 1");
    EXPECT_EQ(host_.files().files[0], nullptr);
    filelib_close(&host_.files());
}

// The cp932 bytes of the quoted name are converted, so the file on disk gets a UTF-8 name.
TEST_F(FilelibTest, JapaneseNamesBecomeUtf8Names) {
    // 売上 in cp932: 0x94 0x84, 0x8F 0xE3.
    auto outcome = host_.run("@open \"\x94\x84\x8F\xE3.txt\" for output as 1\n@write 1, 1");
    ASSERT_EQ(outcome.code, 0);
    EXPECT_EQ(names_in_directory(), std::vector<std::string>{"売上.txt"});
}

}  // namespace
