// Source preparation: keywords, lines, comments, labels, user statements,
// stripped expression texts, and programs that are cut off or malformed.

#include <string>

#include "basic_host.h"

using basic_test::BasicHost;
using basic_test::Case;
using basic_test::Outcome;
using basic_test::run_cases;

TEST(Prepare, KeywordsNeedABlankOrStatementEndAfterThem) {
    run_cases({
        {"If 1 Then @PRINT 1", "1", 0, -1, 0},
        // No blank after "if": an assignment, which fails when it runs.
        {"if(1) then x = 1", "", -207, 1, -32},
        {"end1 = 2\n@print end1", "2", 0, -1, 0},
        {"x = 1\nendif", "", -107, 2, 0},
        {"end\n@print 1", "", 0, -1, 0},
        {"remark = 3\n@print remark", "3", 0, -1, 0},
        {"rem x = (\n@print 1", "1", 0, -1, 0},
        {"@print 1: REM", "1", 0, -1, 0},
        {"fortune = 4: @print fortune", "4", 0, -1, 0},
    });
}

TEST(Prepare, LinesCountLineFeedsOnly) {
    run_cases({
        {"x = 1: y = missing", "", -207, 1, -21},
        {"x = 1\r\ny = missing", "", -207, 2, -21},
        {"x = 1\ry = missing", "", -207, 1, -21},
        {"\n\n  \t\n x = missing", "", -207, 4, -21},
        // Line feeds inside quoted arguments of host statements count; the
        // statement keeps the line on which it starts.
        {"@print \"a\nb\"\ny = missing", "a\nb", -207, 3, -21},
        {"x = 1\n@print \"a\nb\", missing", "", -21, 2, 0},
        // Inside the quotes of any other statement they are stepped over uncounted.
        {"x = \"a\nb\" : y = 1\nz = missing", "", -207, 1, -1},
    });
}

TEST(Prepare, Comments) {
    run_cases({
        {"# a: y = missing\n@print 1", "1", 0, -1, 0},
        {"#no blank needed\n@print 1", "1", 0, -1, 0},
        {"# it's\n@print 1", "1", 0, -1, 0},
        // An apostrophe right before the line end does not swallow it.
        {"# the programmers'\n@print 1\nx = missing", "1", -207, 3, -21},
        {"data 1'\r\n@print 2\nx = missing", "2", -207, 3, -21},
        {"x = 1 # not a comment here", "", -207, 1, -18},
    });
    run_cases(
        {
            {"# a: @print 1", "1", 0, -1, 0},
            {"rem a: @print 1\n@print 2", "1 2", 0, -1, 0},
            {"# \"a: y = missing\" : @print 1", "", -207, 1, -21},
        },
        [](BasicHost& host) { host.program().comment_colon_ends = 1; });
    auto both = [](BasicHost& host) {
        host.program().comment_colon_ends = 1;
        host.program().comment_quotes_protect = 1;
    };
    run_cases(
        {
            {"# \"a: y = missing\" : @print 1", "1", 0, -1, 0},
            // Line feeds inside a protected quote count.
            {"# \"a\nb\"\ny = missing", "", -207, 3, -21},
            {"# \"never closed\nx = missing", "", 0, -1, 0},
        },
        both);
}

TEST(Prepare, Labels) {
    std::string long_name(4000, 'q');
    std::string long_label = "goto " + long_name + "\n@print 1\n$" + long_name + "\n@print 2";
    run_cases({
        {"goto mylabel\n@print 1\n$my label\n@print 2", "2", 0, -1, 0},
        {"goto abc123\n@print 1\n$abc123\n@print 2", "2", 0, -1, 0},
        {long_label.c_str(), "2", 0, -1, 0},
        {"x = 1\n$a-b", "", -104, 2, 0},
        {"$next", "", -104, 1, 0},
        {"$Then", "", -104, 1, 0},
        {"goto a\n$a\n@print 1\nend\n$A\n@print 2", "1", 0, -1, 0},
    });
    run_cases({{"$a\n$A", "", -128, 2, 0}},
              [](BasicHost& host) { host.program().check_duplicate_labels = 1; });
}

TEST(Prepare, ExplicitUserStatements) {
    run_cases({
        {"@ print 1", "1", 0, -1, 0},
        {"@print\t\"x: y\", 2", "x: y,2", 0, -1, 0},
        {"@printer 1", "", -117, 1, 0},
        {"x = 1\n@", "", -117, 2, 0},
        // Without bare statements "print" is just the start of an assignment.
        {"print 1", "", -207, 1, -32},
    });
    run_cases({{"@print 1", "", -117, 1, 0}}, [](BasicHost& host) {
        host.program().statements = nullptr;
        host.program().statement_count = 0;
    });
}

TEST(Prepare, BareUserStatements) {
    run_cases(
        {
            {"print 1", "1", 0, -1, 0},
            {"PRINT 2: print 3", "2 3", 0, -1, 0},
            {"printer = 2\nprint printer", "2", 0, -1, 0},
            {"@print 1", "", -117, 1, 0},
            {"if 1 then print 4", "4", 0, -1, 0},
        },
        [](BasicHost& host) { host.program().bare_user_statements = 1; });
}

// Records the text that an assignment hook is given and lets it through.
static intptr_t QUILL_CALL record_assignment(Quill_context*, char* text, uintptr_t, intptr_t, intptr_t* code,
                                             void* data) {
    static_cast<BasicHost*>(data)->print(std::string("[") + text + "]");
    *code = 0;
    return 0;
}

TEST(Prepare, StrippedExpressionTexts) {
    auto hook = [](BasicHost& host) {
        host.program().on_assign = record_assignment;
        host.program().assign_data = &host;
    };
    run_cases({{"x = 1 + 2", "[x = 1 + 2]", 0, -1, 0}}, hook);
    run_cases(
        {
            {"x = 1 + 2", "[x=1+2]", 0, -1, 0},
            {"x = ' '", "[x=' ']", 0, -1, 0},
            {"x = \"a b\"", "[x=\"a b\"]", -207, 1, -1},
            // Host arguments are never stripped.
            {"@print \"a b\",  1 + 1", "a b,2", 0, -1, 0},
            {"ab = 5: y = a b: @print y", "[ab=5] [y=ab] 5", 0, -1, 0},
            {"data 1 0\nread v\n@print v", "10", 0, -1, 0},
        },
        [&](BasicHost& host) {
            hook(host);
            host.program().strip_expression_spaces = 1;
        });
}

TEST(Prepare, CutOffAndMalformedProgramsGetACodeAndLine) {
    run_cases({
        {"x = \"abc", "", -207, 1, -1},
        {"@print \"abc", "abc", 0, -1, 0},
        {"@print \"a:b", "a:b", 0, -1, 0},
        {"# \x82", "", 0, -1, 0},
        {"x = 1\n\x82", "", -207, 2, -29},
        {"$\x82", "", -104, 1, 0},
        {"goto \x82", "", -104, 1, 0},
        {"goto \x82\xa0\n@print 1\n$\x82\xa0", "", 0, -1, 0},
        {"if 1 then \x82", "", -207, 1, -29},
        {"data '", "", 0, -1, 0},
        {"for i = 1 to '", "", -119, 1, 0},
        {"on 1 goto '", "", -120, 1, 0},
        {"restore \"", "", -104, 1, 0},
        {"dim a(2) = (1, '", "", -208, 1, -24},
        {"@print \"a\x82", "a\x82", 0, -1, 0},
        {"x = '\x82", "", -207, 1, -25},
        {"@print 1: x = \"\x82", "1", -207, 1, -1},
        {"read a\ndata '\x82", "", -211, 1, -25},
        // White space between "@" and the name may hold line ends; they count.
        {"@\nprint 1\nx = missing", "1", -207, 3, -21},
    });
}

static intptr_t QUILL_CALL count_poll(Quill_context*, void* data) {
    ++*static_cast<int*>(data);
    return 0;
}

TEST(Prepare, ProgramOfOnlyCommentsLabelsAndDataRunsNothing) {
    BasicHost host;
    int polls = 0;
    host.program().on_poll = count_poll;
    host.program().host_data = &polls;
    EXPECT_EQ(host.run("# comment\n\n$label\nrem more\ndata 1, 2\n"), (Outcome{0, -1, 0, ""}));
    EXPECT_EQ(polls, 0);
}

TEST(Prepare, LargeProgramsPrepareAndRun) {
    // 100,000 lines: labels, jumps, data and loops, so that every growing
    // structure of preparation grows many times.
    std::string program;
    const int blocks = 20000;
    for (int i = 0; i < blocks; ++i) {
        std::string n = std::to_string(i);
        program += "$l" + n + "\n";
        program += "x = x + 1\n";
        program += "if x > 0 then goto m" + n + "\n";
        program += "$m" + n + "\n";
        program += "data " + n + "\n";
    }
    program += "restore l100\nread a\n@print x, a";
    BasicHost host;
    EXPECT_EQ(host.run(program), (Outcome{0, -1, 0, "20000,100"}));
}
