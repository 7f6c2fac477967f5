// desk_console_test.cpp - the console statements in real program files run
// through qldesk's run cycle, and a stop during input through the real run
// button of the main dialog; checked through the console's cells.

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include "arguments.h"
#include "box_watcher.h"
#include "console.h"
#include "cp932.h"
#include "desk.h"
#include "line_editor.h"
#include "main_dialog.h"
#include "program_files.h"

namespace {

using conlib::Position;

// Converts the test's UTF-8 text to the cp932 bytes that program files and the console use; it
// serves both the program text written to disk and the keys typed ahead.
std::string cp932(const std::string& utf8) { return quill::platform::utf8_to_cp932(utf8); }

// Members are destroyed in reverse order, so the desk goes before the program files and the box
// watcher that outlive its run.
class DeskConsole : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desk.open(nullptr));
        // The variables stay after the run, so the test can read them.
        desk.state().program.temporary_variables = 0;
        desk.state().seed_from_time = 0;
    }

    // Writes the program as cp932 to program.bas and runs it through the desk's run cycle; a run
    // with no result fails the test and yields 1 in its place.
    intptr_t run(const std::string& utf8_program) {
        auto result = desk.run_file(files.write("program.bas", cp932(utf8_program)));
        EXPECT_TRUE(result.has_value());
        return result.value_or(1);
    }

    // Each cp932 byte becomes one key code through unsigned char, so lead bytes above 0x7F stay
    // positive; enter is appended unless other extras are given. The tests push keys before run,
    // so the program finds them queued.
    void type(const std::string& utf8, std::vector<int> extra = {conlib::key::enter}) {
        std::vector<int> codes;
        for (char byte : cp932(utf8)) codes.push_back(static_cast<unsigned char>(byte));
        codes.insert(codes.end(), extra.begin(), extra.end());
        desk.console().input->push(codes.data(), codes.size());
    }

    std::string row(int number) {
        return quill::platform::cp932_to_utf8(desk.console().output->snapshot().row_text(number));
    }

    conlib::Cell cell(int column, int row) {
        return desk.console().output->snapshot().cell(column, row);
    }

    // Lookups work after the run because SetUp sets temporary_variables to 0; -12345 marks a
    // variable found without values, and a failed lookup is reported without stopping the test.
    double value(const char* name) {
        Quill_varinfo info{};
        EXPECT_EQ(Quill_search_param(&desk.state().context, name, &info), 1) << name;
        return info.values != nullptr ? info.values[0] : -12345.0;
    }

    BoxWatcher boxes;
    ProgramFiles files;
    qldesk::Desk desk;
};

// Three inputs are queued in order: "3*4" plus enter for @input, "ok" plus enter for @sinput, and
// the lone key 'k' with no enter for @inkey.
TEST_F(DeskConsole, EveryConsoleStatementInOneProgram) {
    type("3*4");
    type("ok");
    type("", {'k'});
    ASSERT_EQ(run("@cls\n"
                  "@color 14, 1: @print \"表\"; console_width\n"
                  "@color 7, 0: @locate 70, 3: @print \"0123456789ABC\"\n"
                  "@input \"n\"; n\n"
                  "dim s(8): @sinput s\n"
                  "@inkey k\n"
                  "dim e(20): @setstr e, \"n*\"; 2\n"
                  "@eval twice, e\n"
                  "dim p(60): @setstr p, \"@print str s; \"; chr 34; \"!\"; chr 34\n"
                  "@quill p\n"),
              0);
    EXPECT_TRUE(boxes.seen().empty());
    // The wide character takes cells 0 and 1, so "80" from console_width starts at cell 2, still
    // in colour 14 on 1.
    EXPECT_EQ(row(0), "表80");
    EXPECT_EQ(cell(0, 0).foreground(), 14);
    EXPECT_EQ(cell(1, 0).part, conlib::CellPart::right_half);
    EXPECT_EQ(cell(2, 0).background(), 1);
    // 13 characters from column 70 wrap to the next line.
    EXPECT_EQ(row(3), std::string(70, ' ') + "0123456789");
    EXPECT_EQ(row(4), "ABC");
    // @input echoes its prompt and the typed "3*4", which evaluates to 12; @setstr builds "n*2" in
    // e, so @eval gives 24.
    EXPECT_EQ(row(5), "n? 3*4");
    EXPECT_EQ(row(6), "ok");
    // @quill runs the text built in p, where chr 34 supplies the quotes, printing s ("ok")
    // followed by "!".
    EXPECT_EQ(row(7), "ok!");
    EXPECT_EQ(value("n"), 12);
    EXPECT_EQ(value("k"), 'k');
    EXPECT_EQ(value("twice"), 24);
}

TEST_F(DeskConsole, AFailingStatementIsReportedWithConlibsMessage) {
    EXPECT_EQ(run("@print \"before\"\n@locate 0, 30\n"), conlib::code::outside_screen);
    EXPECT_EQ(row(0), "before");
    EXPECT_EQ(desk.state().program.error_line, 2);
    ASSERT_EQ(boxes.seen().size(), 1u);
    for (const char* part : {"-5000", "locate の位置が画面の外です"})
        EXPECT_NE(boxes.seen()[0].text.find(part), std::string::npos) << boxes.seen()[0].text;
}

TEST_F(DeskConsole, ScrollingKeepsTheLastLinesAndTheErrorStatementWritesToTheConsole) {
    // Forty lines on a 25-row console force scrolling; the run still returns 0 because @error
    // writes its message to the console instead of a box.
    ASSERT_EQ(run("for i = 1 to 40: @print \"line \"; i: next\n@error -5001\n"), 0);
    std::string screen;
    for (int number = 0; number < 25; ++number) screen += row(number) + "\n";
    size_t last_line = screen.find("line 40\n");
    ASSERT_NE(last_line, std::string::npos) << screen;
    EXPECT_NE(screen.find("color の色番号は 0～15 です", last_line), std::string::npos) << screen;
    EXPECT_EQ(screen.find("line 1\n"), std::string::npos);  // scrolled away
    EXPECT_EQ(screen.substr(screen.size() - 2), "\n\n");  // the cursor's row is empty
}

TEST(DeskConsoleDialog, TheRunButtonStopsAProgramWaitingForInput) {
    BoxWatcher boxes;
    ProgramFiles files;
    qldesk::MainDialog dialog;
    ASSERT_TRUE(dialog.open_desk());
    dialog.show();
    dialog.set_file_name(files.write("wait.bas", "@print \"waiting\"\n@input x\n@print \"never\"\n"));
    // The run button is found by its object name; its text shows the run state, switching to 中断
    // while running and back to 実行 afterwards.
    auto* run_button = dialog.findChild<QPushButton*>(QStringLiteral("1"));
    ASSERT_NE(run_button, nullptr);

    QTest::mouseClick(run_button, Qt::LeftButton);
    conlib_input* input = dialog.desk().console().input;
    // Polls for up to 1000 rounds, serving events between short sleeps, until the program sits in
    // @input.
    for (int round = 0; round < 1000 && !input->is_waiting(); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    ASSERT_TRUE(input->is_waiting());
    EXPECT_EQ(run_button->text(), QStringLiteral("中断"));

    QTest::mouseClick(run_button, Qt::LeftButton);
    ASSERT_TRUE(dialog.desk().wait_until_idle(5000));
    EXPECT_EQ(dialog.desk().state().last_result, -900);
    EXPECT_EQ(run_button->text(), QStringLiteral("実行"));
    conlib::Screen screen = dialog.desk().console().output->snapshot();
    EXPECT_EQ(screen.row_text(0), "waiting");
    // @input x with no prompt shows only "?", and "never" is not printed after the stop.
    EXPECT_EQ(screen.row_text(1), "?");
    EXPECT_EQ(screen.row_text(2), "");
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_NE(boxes.seen()[0].text.find("-900"), std::string::npos);
}

TEST(DeskConsoleDialog, KeysReachTheConsoleWhileTheModalMainDialogRuns) {
    BoxWatcher boxes;
    ProgramFiles files;
    qldesk::MainDialog dialog;
    ASSERT_TRUE(dialog.open_desk());
    // Keys are sent through the console's window handle so the window system's modal blocking
    // applies; the test checks that it does not cut the console off.
    dialog.setWindowModality(Qt::ApplicationModal);  // as exec() shows it
    dialog.show();
    dialog.desk().state().program.temporary_variables = 0;
    dialog.set_file_name(files.write("ask.bas", "@input x\n"));
    dialog.press_run();
    conlib_input* input = dialog.desk().console().input;
    for (int round = 0; round < 1000 && !input->is_waiting(); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    ASSERT_TRUE(input->is_waiting());
    auto* console = dialog.desk().console().output->window;
    for (int round = 0; round < 1000 && !console->isVisible(); ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(console->isVisible());
    // Through the window system, where a modal dialog blocks other windows.
    QTest::keyClick(console->windowHandle(), '7');
    QTest::keyClick(console->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(dialog.desk().wait_until_idle(5000));
    EXPECT_EQ(dialog.desk().state().last_result, 0);
    Quill_varinfo info{};
    ASSERT_EQ(Quill_search_param(&dialog.desk().state().context, "x", &info), 1);
    EXPECT_EQ(info.values[0], 7);
}

}  // namespace
