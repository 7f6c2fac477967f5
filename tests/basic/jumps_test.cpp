// Jumps and subroutines: goto, gosub/return, on ... goto/gosub, end, label
// resolution before the run, and the gosub stack.

#include <string>

#include "basic_host.h"

using basic_test::BasicHost;
using basic_test::Case;
using basic_test::Outcome;
using basic_test::run_cases;

TEST(Jumps, GotoReachesLabelsWithOrWithoutDollarInAnyCase) {
    run_cases({
        {"goto a\n@print 1\n$a\n@print 2", "2", 0, -1, 0},
        {"goto $A\n@print 1\n$a\n@print 2", "2", 0, -1, 0},
        {"GoTo  my label\n@print 1\n$My Label\n@print 2", "2", 0, -1, 0},
        // Labels are resolved before the run: a goto that never runs still fails.
        {"@print 1\nend\ngoto nowhere", "", -120, 3, 0},
        // References are resolved in program order: the first that fails is reported.
        {"goto b\ngoto nowhere\non 0 gosub b, elsewhere\nrestore gone\n$b", "", -120, 2, 0},
        {"goto b\nrestore gone\ngoto nowhere\n$b\ndata 1", "", -132, 2, 0},
        {"goto a-b", "", -104, 1, 0},
        // Reserved words are not refused here; they simply name no label.
        {"goto next", "", -120, 1, 0},
        {"goto", "", -120, 1, 0},
    });
}

TEST(Jumps, GosubAndReturn) {
    run_cases({
        {"gosub s\n@print 2\nend\n$s\n@print 1\nreturn", "1 2", 0, -1, 0},
        {"gosub s\n@print 3\nend\n$s\nreturn 0\n@print 1\nreturn 1", "1 3", 0, -1, 0},
        {"gosub a\n@print 3\nend\n$a\ngosub b\n@print 2\nreturn\n$b\n@print 1\nreturn", "1 2 3", 0, -1, 0},
        {"return", "", -121, 1, 0},
        // The empty stack is checked before the condition.
        {"return missing", "", -121, 1, 0},
        {"gosub s\n$s\nreturn missing", "", -209, 3, -21},
        {"$s\ngosub s", "", -101, 2, 0},
        // Running into the end, or an end, with open levels.
        {"gosub s\n$s\n@print 1", "1", -122, -1, 0},
        {"gosub s\n$s\nend\n@print 1", "", -122, -1, 0},
    });
    run_cases(
        {
            {"gosub s\n$s\n@print 1", "1", 0, -1, 0},
            {"gosub s\n$s\nend\n@print 1", "", 0, -1, 0},
        },
        [](BasicHost& host) { host.program().end_in_subroutine_ok = 1; });
}

TEST(Jumps, OnSelectsByTruncatedIndex) {
    const char* tail = "\n$a\n@print 1\nend\n$b\n@print 2";
    auto with_index = [&](const char* index) { return std::string("on ") + index + " goto a, $b" + tail; };
    std::string zero = with_index("0"), one = with_index("1"), fraction = with_index("1.9"),
                two = with_index("2"), minus = with_index("-1"), bad = with_index("missing");
    run_cases({
        {zero.c_str(), "1", 0, -1, 0},
        {one.c_str(), "2", 0, -1, 0},
        {fraction.c_str(), "2", 0, -1, 0},
        {two.c_str(), "", -120, 1, 0},
        {minus.c_str(), "", -120, 1, 0},
        {bad.c_str(), "", -206, 1, -21},
        {"on 0 goto a,\n$a", "", -120, 1, 0},
        {"on 0 goto a, nowhere\n$a", "", -120, 1, 0},
        {"on 1 gosu a\n$a", "", -116, 1, 0},
        {"on 1 gosub a, b\n@print 3\nend\n$a\n@print 1\nreturn\n$b\n@print 2\nreturn", "2 3", 0, -1, 0},
    });
    // on ... gosub pushes its return index before it looks at the index.
    run_cases(
        {
            {"gosub s\nend\n$s\non 5 gosub s", "", -101, 4, 0},
            {"on 5 gosub s\n$s", "", -120, 1, 0},
        },
        [](BasicHost& host) { host.program().gosub_stack_size = 1; });
}

TEST(Jumps, EndWithAndWithoutCondition) {
    run_cases({
        {"end 0\n@print 1\nend 1\n@print 2", "1", 0, -1, 0},
        {"@print 1\nend\n@print 2", "1", 0, -1, 0},
        {"end missing", "", -210, 1, -21},
    });
}

TEST(Jumps, GosubStackSizeBoundsRecursion) {
    const char* program =
        "gosub r\n"
        "@print n\n"
        "end\n"
        "$r\n"
        "n = n + 1\n"
        "if n < 500 then gosub r\n"
        "return";
    BasicHost host;
    host.program().gosub_stack_size = 500;
    EXPECT_EQ(host.run(program), (Outcome{0, -1, 0, "500"}));
    BasicHost small;
    small.program().gosub_stack_size = 499;
    EXPECT_EQ(small.run(program), (Outcome{-101, 6, 0, ""}));
}

// Label definition, the duplicate check, goto, gosub, on and restore compare
// double-byte characters exactly and ASCII letters without case.
TEST(Jumps, LabelsCompareDoubleByteCharactersExactly) {
    run_cases(
        {
            {"$" KANA_A "\n$" KANA_DI, "", 0, -1, 0},
            {"$" KANA_A "\n$" KANA_A, "", -128, 2, 0},
            {"$x" KANA_A "y\n$X" KANA_A "Y", "", -128, 2, 0},
        },
        [](BasicHost& host) { host.program().check_duplicate_labels = 1; });
    run_cases({
        {"goto " KANA_DI "\n@print 1\n$" KANA_A "\n@print 2", "", -120, 1, 0},
        {"gosub " KANA_DI "\n$" KANA_A "\nreturn", "", -120, 1, 0},
        {"on 0 goto " KANA_A ", " KANA_DI "\n$" KANA_A, "", -120, 1, 0},
        {"restore " KANA_DI "\nread a\n@print a\n$" KANA_A "\ndata 1", "", -132, 1, 0},
        // Both defined: each reference reaches its own label.
        {"goto " KANA_DI "\n$" KANA_A "\n@print 1\n$" KANA_DI "\n@print 2", "2", 0, -1, 0},
        {"restore $" KANA_DI "\nread a\n@print a\n$" KANA_A "\ndata 1\n$" KANA_DI "\ndata 2", "2", 0, -1, 0},
        // ASCII letters around double-byte characters are found in any case,
        // also after a trail byte that looks like a letter or a lead byte.
        {"goto x" KANA_A "b" KANJI_A "C\n@print 1\n$X" KANA_A "B" KANJI_A "c\n@print 2", "2", 0, -1, 0},
        {"on 1 gosub " KANA_A ", $" KANA_A "n\n@print 3\nend\n$" KANA_A "\nreturn\n$" KANA_A "N\n@print 2\nreturn",
         "2 3", 0, -1, 0},
    });
}
