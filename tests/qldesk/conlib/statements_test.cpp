// statements_test.cpp - the ten console statements in real programs run by
// Quill_BASIC, checked through the console's cells and the variables; keys
// are typed ahead into the key queue, as a user who types fast would.

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "arguments.h"
#include "console_fixture.h"

using namespace conlib;

namespace {

using Statements = ConsoleFixture;

// Items joined by ';' print one after another: 1+2 prints as 3, chr puts out one byte, insspc puts
// out 3 spaces, str prints an array's codes up to the first 0, and a trailing ';' keeps the next
// print on the same row.
TEST_F(Statements, PrintWritesItemsInTheCurrentColours) {
    ASSERT_EQ(run("@color 14, 1\n"
                  "@print \"A=\"; 1+2; chr 66\n"
                  "@color 7, 0\n"
                  "@print \"x\"; insspc 3; \"y\";\n"
                  "dim s(4): s(0) = 72: s(1) = 105\n"
                  "@print str s\n"
                  "@print \"日本語\"; 1/3\n"),
              0);
    EXPECT_EQ(row(0), "A=3B");
    EXPECT_EQ(cell(0, 0).foreground(), 14);
    EXPECT_EQ(cell(0, 0).background(), 1);
    // Column 4 of row 0 was never written, so the line feed left it in the background it had
    // before colour 14, 1.
    EXPECT_EQ(cell(4, 0).background(), 0);
    EXPECT_EQ(row(1), "x   yHi");
    EXPECT_EQ(row(2), "日本語0.3333333333333333");
    EXPECT_EQ(cell(0, 2).part, CellPart::left_half);
    EXPECT_EQ(handles_.output->snapshot().cursor(), (Position{0, 3}));
}

TEST_F(Statements, RowsThatScrollOffAreKeptUpToTheHistorysSizeAndClsKeepsThem) {
    // Converts to UTF-8 the history row of the given age (0 is the newest) so that it can be
    // compared with the test's literals.
    auto kept = [this](int age) {
        return handles_.output->read_with_history([age](const Screen&, const History& history) {
            return quill::platform::cp932_to_utf8(cells_text(history.row(age), 0, screen_width - 1));
        });
    };
    auto kept_count = [this] {
        return handles_.output->read_with_history(
            [](const Screen&, const History& history) { return history.size(); });
    };
    ASSERT_GE(history_rows, 1000);
    int lines = history_rows + 100;
    ASSERT_EQ(run("for i = 1 to " + std::to_string(lines) + ": @print \"line \"; i: next"), 0);
    // All but the 24 lines on the screen scrolled off; the oldest of them
    // made room for the newest.
    int scrolled = lines - 24;
    EXPECT_EQ(kept_count(), history_rows);
    EXPECT_EQ(kept(0), "line " + std::to_string(scrolled));
    EXPECT_EQ(kept(history_rows - 1), "line " + std::to_string(scrolled - history_rows + 1));
    EXPECT_EQ(row(0), "line " + std::to_string(scrolled + 1));
    EXPECT_EQ(row(23), "line " + std::to_string(lines));

    // cls blanks the screen but does not scroll, so nothing more goes into the history.
    ASSERT_EQ(run("@cls: @print \"after\""), 0);
    EXPECT_EQ(row(0), "after");
    EXPECT_EQ(row(23), "");
    EXPECT_EQ(kept_count(), history_rows);
    EXPECT_EQ(kept(0), "line " + std::to_string(scrolled));
}

TEST_F(Statements, AHugeRunOfSpacesLeavesWhatAShortOneLeavesWithoutScrollingEveryRow) {
    ASSERT_EQ(run("@color 14, 1: @print \"ab\"; insspc 2000000007; \"end\";"), 0);
    // A run that blanks the screen and the history and is as long modulo a
    // row (2000000000 is a whole number of rows) leaves the same cells.
    Screen expected;
    History expected_history(history_rows);
    expected.keep_history_in(&expected_history);
    expected.set_colours(14, 1);
    expected.write("ab" + std::string((history_rows + 100) * screen_width + 7, ' ') + "end");

    // Two rows match only if the bytes, the half markers and the colours of all 80 cells are the
    // same.
    auto same_cells = [](const Cell* got, const Cell* want) {
        for (int column = 0; column < screen_width; ++column)
            if (std::memcmp(got[column].bytes, want[column].bytes, 2) != 0 ||
                got[column].part != want[column].part || got[column].colours != want[column].colours)
                return false;
        return true;
    };
    handles_.output->read_with_history([&](const Screen& screen, const History& history) {
        EXPECT_EQ(screen.cursor(), expected.cursor());
        EXPECT_EQ(screen.wrap_pending(), expected.wrap_pending());
        for (int number = 0; number < screen_height; ++number)
            EXPECT_TRUE(same_cells(screen.row_cells(number), expected.row_cells(number))) << "row " << number;
        EXPECT_EQ(history.size(), expected_history.size());
        for (int age = 0; age < history.size(); ++age)
            ASSERT_TRUE(same_cells(history.row(age), expected_history.row(age))) << "history row " << age;
        // The 25 million blank rows were not scrolled in one by one: the
        // statement's work does not grow with the count.
        EXPECT_LT(screen.scroll_count(), 10000u);
    });
    // The spaces went over "ab" too, so row 24 shows 9 blanks and then "end".
    EXPECT_EQ(row(24), std::string(9, ' ') + "end");
}

TEST_F(Statements, WhatWasPrintedBeforeAFailingItemStays) {
    EXPECT_EQ(run("@print \"kept\"; 1/0"), -2);
    EXPECT_EQ(row(0), "kept");
    EXPECT_EQ(program_.error_line, 1);
}

TEST_F(Statements, ClsClearsInTheCurrentColoursAndLocateMoves) {
    // "@locate , 7" keeps column 14 (after "here") and moves to row 7, and "@locate 2" keeps row 7
    // and moves to column 2, so "col" lands before "row".
    ASSERT_EQ(run("@print \"old\"\n"
                  "@color 0, 3: @cls\n"
                  "@locate 10, 5: @print \"here\";\n"
                  "@locate , 7: @print \"row\";\n"
                  "@locate 2: @print \"col\";\n"),
              0);
    EXPECT_EQ(row(0), "");
    EXPECT_EQ(cell(79, 24).background(), 3);
    EXPECT_EQ(row(5), "          here");
    EXPECT_EQ(row(7), "  col         row");
}

TEST_F(Statements, BadArgumentsGiveResultCodesAndChangeNothing) {
    struct Case {
        const char* program;
        intptr_t code;
    };
    const Case cases[] = {
        {"@locate 80, 0", code::outside_screen},
        {"@locate 0, 25", code::outside_screen},
        {"@locate -1, 0", code::outside_screen},
        {"@locate 1, 2, 3", code::too_many_arguments},
        {"@locate", code::syntax_error},
        {"@locate (1", -4},
        {"@color 16", code::bad_colour},
        {"@color 1, -1", code::bad_colour},
        {"@color 1, 2, 3", code::too_many_arguments},
        {"@cls 1", code::syntax_error},
        {"@input", code::syntax_error},
        {"@input \"no separator\" x", code::syntax_error},
        {"@input pi", code::bad_variable_name},
        {"@input x,", code::bad_variable_name},
        {"@input x y", -6},
        {"dim a(3): @input a", -6},
        {"dim a(3): @input a(3)", -20},
        {"@sinput x", code::not_a_text_array},
        {"dim m(2, 2): @sinput m", code::not_a_text_array},
        {"@inkey k, j", code::too_many_arguments},
        {"dim s(3): @setstr s, \"abc\"", code::text_too_long},
        {"dim s(3): @setstr s, insspc 2000000000", code::text_too_long},
        {"@setstr s, \"abc\"", code::not_a_text_array},
        {"dim s(3): @setstr s", code::comma_missing},
        {"dim s(3): @eval x", code::comma_missing},
        {"dim s(3): @eval x, s, c, d", code::too_many_arguments},
        {"@quill nothing", code::not_a_text_array},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_EQ(run("@color 2, 0: @locate 3, 4\n" + std::string(c.program)), c.code);
        EXPECT_EQ(program_.error_line, 2);
        Screen screen = handles_.output->snapshot();
        EXPECT_EQ(screen.cursor(), (Position{3, 4}));
        EXPECT_EQ(screen.foreground(), 2);
        Quill_delete_param_all(context_.get());
    }
}

TEST_F(Statements, InputReadsNumbersAndExpressionsIntoVariablesAndElements) {
    // Each type call queues one line, and the input statements read them in order.
    type("42");
    type("2*3+1");
    type("1, 2");
    type("");
    type("9");
    ASSERT_EQ(run("@input x\n"
                  "dim a(3): @input \"a(1)\"; a(1)\n"
                  "@input \"two\", p, q\n"
                  "d = 5: @input \"default 5\"; d\n"
                  "@input \"日本語\"; n\n"),
              0);
    EXPECT_EQ(value("x"), 42);
    // A variable that input creates follows the run's temporary_variables
    // (1 here), as one that an assignment creates.
    Quill_varinfo created{};
    ASSERT_EQ(Quill_search_param(context_.get(), "x", &created), 1);
    EXPECT_EQ(created.is_temp, 1);
    EXPECT_EQ(array("a")[1], 7);
    EXPECT_EQ(value("p"), 1);
    EXPECT_EQ(value("q"), 2);
    EXPECT_EQ(value("d"), 5);  // an empty line keeps the value
    EXPECT_EQ(value("n"), 9);
    // A bare input prompts with "? ", a prompt followed by ';' adds "? ", and one followed by ','
    // adds nothing (row 2); row 3 ends at '?' because trailing blanks are trimmed.
    EXPECT_EQ(row(0), "? 42");
    EXPECT_EQ(row(1), "a(1)? 2*3+1");
    EXPECT_EQ(row(2), "two1, 2");
    EXPECT_EQ(row(3), "default 5?");
    EXPECT_EQ(row(4), "日本語? 9");
    EXPECT_EQ(handles_.output->snapshot().cursor(), (Position{0, 5}));
}

TEST_F(Statements, BadTypedInputIsAskedForAgain) {
    // "1+" does not evaluate and "1, 2" gives two values for one variable, so each prints "?Redo
    // from start" and asks again until "7" is typed.
    type("1+");
    type("1, 2");
    type("7");
    ASSERT_EQ(run("@input \"n\"; n"), 0);
    EXPECT_EQ(value("n"), 7);
    EXPECT_EQ(row(0), "n? 1+");
    EXPECT_EQ(row(1), "?Redo from start");
    EXPECT_EQ(row(2), "n? 1, 2");
    EXPECT_EQ(row(3), "?Redo from start");
    EXPECT_EQ(row(4), "n? 7");
}

TEST_F(Statements, EditingKeysShapeTheLineThatInputReads) {
    // "12", then backspace leaves "1", '5' gives "15", home then '-' gives "-15", end then '0'
    // gives "-150".
    type("12", {key::backspace, '5', key::home, '-', key::end, '0', key::enter});
    ASSERT_EQ(run("@input x"), 0);
    EXPECT_EQ(value("x"), -150);
    EXPECT_EQ(row(0), "? -150");
}

TEST_F(Statements, SinputStoresTheTypedTextAsCodesEndingWithZero) {
    type("あいb");
    type("toolong");
    // t(4) has room for 3 codes and the ending 0, so "toolong" is cut to "too" while it is typed,
    // as rows 1 and 2 show.
    ASSERT_EQ(run("dim s(10), t(4)\n"
                  "@sinput \"名前: \"; s\n"
                  "@sinput t\n"
                  "@print str s; \"/\"; str t"),
              0);
    std::vector<double> s = array("s");
    std::vector<double> expected{0x82, 0xA0, 0x82, 0xA2, 'b', 0};
    EXPECT_EQ(std::vector<double>(s.begin(), s.begin() + 6), expected);
    // The editor takes no more than the array holds with its ending 0.
    EXPECT_EQ(array("t"), (std::vector<double>{'t', 'o', 'o', 0}));
    EXPECT_EQ(row(0), "名前: あいb");
    EXPECT_EQ(row(1), "too");
    EXPECT_EQ(row(2), "あいb/too");
}

TEST_F(Statements, InkeyGivesTheNextKeyOrZeroWithoutWaiting) {
    // The queue is empty here, so inkey stores 0 at once.
    ASSERT_EQ(run("@inkey k"), 0);
    EXPECT_EQ(value("k"), 0);
    type("aあ", {key::left});
    ASSERT_EQ(run("dim c(5): for i = 0 to 4: @inkey c(i): next"), 0);
    // Each inkey takes one code: the kana comes as its two bytes, the left key as its constant,
    // and 0 once the queue is empty.
    EXPECT_EQ(array("c"), (std::vector<double>{'a', 0x82, 0xA0, key::left, 0}));
}

TEST_F(Statements, SetstrBuildsTextThatEvalEvaluates) {
    // setstr joins its items into "sqrt(16)+1", which is 10 codes, so element 10 holds the ending
    // 0, and eval then gives 4 + 1 = 5.
    ASSERT_EQ(run("dim e(20)\n"
                  "x = 4\n"
                  "@setstr e, \"sqrt(\"; x * 4; \")+\"; chr 49\n"
                  "@eval y, e\n"
                  "@print str e; \"=\"; y\n"),
              0);
    EXPECT_EQ(value("y"), 5);
    EXPECT_EQ(row(0), "sqrt(16)+1=5");
    EXPECT_EQ(array("e")[10], 0);
}

TEST_F(Statements, EvalOfFailingTextGivesItsCode) {
    // The expected code comes from evaluating "1+" directly, so the test needs no copy of the
    // number.
    context_->expr_text = "1+";
    intptr_t expected = Quill(context_.get());
    ASSERT_NE(expected, 0);

    EXPECT_EQ(run("dim e(8): @setstr e, \"1+\": @eval y, e"), expected);
    EXPECT_EQ(program_.error_line, 1);
    // With a third variable, eval stores its result code there instead of ending the run, leaves y
    // as it was, and stores 0 when it succeeds.
    ASSERT_EQ(run("dim e(8): @setstr e, \"1+\": y = 3: @eval y, e, rc\n"
                  "@setstr e, \"2\": @eval z, e, ok"),
              0);
    EXPECT_EQ(value("rc"), expected);
    EXPECT_EQ(value("y"), 3);  // left as it was
    EXPECT_EQ(value("ok"), 0);
    EXPECT_EQ(value("z"), 2);
}

TEST_F(Statements, QuillRunsTextAsANestedProgramSharingTheVariables) {
    // chr 34 puts the quotes into p, giving `n = n + 1: @print "nested "; n`, and the two nested
    // runs share n, counting 11 and then 12.
    ASSERT_EQ(run("dim p(80)\n"
                  "@setstr p, \"n = n + 1: @print \"; chr 34; \"nested \"; chr 34; \"; n\"\n"
                  "n = 10: @quill p: @quill p\n"
                  "@print \"outer \"; n\n"),
              0);
    EXPECT_EQ(row(0), "nested 11");
    EXPECT_EQ(row(1), "nested 12");
    EXPECT_EQ(row(2), "outer 12");
}

TEST_F(Statements, QuillGivesTheNestedCodeAndLine) {
    // Without result variables, a nested failure ends the outer program with the nested code, and
    // error_line is the outer line.
    EXPECT_EQ(run("dim p(40): @setstr p, \"@locate 99, 0\": @quill p"), code::outside_screen);
    EXPECT_EQ(program_.error_line, 1);
    ASSERT_EQ(run("dim p(40)\n"
                  "@setstr p, \"a = 1\"; chr 10; \"@color 20\"\n"
                  "@quill p, rc, where\n"
                  "@setstr p, \"b = 2\": @quill p, ok, none\n"),
              0);
    EXPECT_EQ(value("rc"), code::bad_colour);
    EXPECT_EQ(value("where"), 2);
    EXPECT_EQ(value("ok"), 0);
    EXPECT_EQ(value("none"), -1);
    EXPECT_EQ(value("b"), 2);
}

TEST_F(Statements, QuillThatRunsItselfStopsAtTheNestingLimit) {
    // p runs itself until the nesting limit; depth reaches 16 before the limit stops it.
    EXPECT_EQ(run("dim p(40): @setstr p, \"depth = depth + 1: @quill p\": @quill p"),
              code::nested_too_deeply);
    EXPECT_EQ(value("depth"), 16);
}

TEST_F(Statements, AStopDuringInputEndsTheWaitAtOnce) {
    // The typed "12" has no enter, so input is left waiting for the rest of the line.
    type("12", {});
    intptr_t result = 0;
    std::thread runner([&] { result = run("@input x\n@print \"never\""); });
    // Polls for up to 500 times 10 ms until the input is waiting, so that the stop lands during
    // the wait.
    for (int tries = 0; tries < 500 && !handles_.input->is_waiting(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(handles_.input->is_waiting());
    stop_.set();
    // Setting the stop is followed by conlib_wake so that the waiting input notices it.
    conlib_wake(&handles_);
    runner.join();
    EXPECT_EQ(result, -900);
    EXPECT_EQ(program_.error_line, 1);
    EXPECT_EQ(row(0), "? 12");  // what was typed stays
    EXPECT_EQ(handles_.output->snapshot().cursor(), (Position{0, 1}));
}

TEST_F(Statements, AStopSetBeforeTheWaitEndsItToo) {
    stop_.set();
    // Without on_poll the stop can only be seen by the wait itself, which must check for it before
    // it blocks.
    program_.on_poll = nullptr;  // only the wait itself can see the stop
    EXPECT_EQ(run("dim s(9): @sinput s"), -900);
    type("", {'x'});
    // The stop is still set, yet inkey returns the queued 'x', because it takes keys without
    // waiting.
    EXPECT_EQ(run("@inkey k"), 0);  // inkey never waits
    EXPECT_EQ(value("k"), 'x');
}

TEST_F(Statements, NestedInputSeesTheStopAndTheOuterProgramEndsWithIt) {
    std::thread runner;
    intptr_t result = 0;
    runner = std::thread([&] {
        // rc is given to quill, yet the outer run still ends with the stop's result and never
        // prints "never".
        result = run("dim p(40): @setstr p, \"@input z\": @quill p, rc\n@print \"never\"");
    });
    for (int tries = 0; tries < 500 && !handles_.input->is_waiting(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop_.set();
    conlib_wake(&handles_);
    runner.join();
    EXPECT_EQ(result, -900);
}

TEST(ConsoleOutput, APrintingProgramPostsOneCallUntilTheWindowRepaints) {
    conlib_output output;
    int posted = 0;
    output.notify = [&posted] { ++posted; };
    // 1000 writes before the window takes its repaint post notify only once.
    for (int line = 0; line < 1000; ++line) output.write("line\n");
    EXPECT_EQ(posted, 1);
    // After repaint_taken the next write posts again.
    output.repaint_taken();
    output.write("more");
    EXPECT_EQ(posted, 2);
}

TEST(ConlibMessages, OwnCodesHaveMessagesAndOthersNone) {
    // Each of the library's own codes has a message and lies in -5099 to -5000.
    for (intptr_t own : {code::outside_screen, code::bad_colour, code::text_too_long,
                         code::not_a_text_array, code::nested_too_deeply}) {
        ASSERT_NE(conlib_message(own), nullptr);
        EXPECT_GE(own, -5099);
        EXPECT_LE(own, -5000);
    }
    // -1 is outside that range and -5099 is inside it, yet neither has a message.
    EXPECT_EQ(conlib_message(-1), nullptr);
    EXPECT_EQ(conlib_message(-5099), nullptr);
}

}  // namespace
