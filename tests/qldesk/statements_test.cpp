// qldesk's own statements: sleep and delete called directly, pause and
// externalcode in real programs through the run cycle, the statement table,
// the answer of a pause box, and a desk that goes while its run waits.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <thread>

#include "box_watcher.h"
#include "desk.h"
#include "event.h"
#include "pause_answer.h"
#include "program_files.h"
#include "statements.h"

namespace {

using qldesk::Desk;

// A bare context with a few variables, for the statements that need no desk.
class BareContext : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(Quill_init(&context), 0); }
    void TearDown() override { Quill_term(&context); }

    void make(const char* name, intptr_t kind = 0) {
        Quill_varinfo info{};
        std::strcpy(info.name, name);
        info.var_kind = kind;
        info.dim1 = 3;
        info.dim2 = 2;
        ASSERT_EQ(Quill_new_param(&context, &info), 1) << name;
    }
    bool exists(const char* name) {
        Quill_varinfo info{};
        return Quill_search_param(&context, name, &info) == 1;
    }
    intptr_t call(Quill_statement_handler handler, std::string args, void* data = nullptr) {
        return handler(&context, args.data(), args.size(), data);
    }

    Quill_context context{};
};

TEST_F(BareContext, SleepWaitsOnTheStopEvent) {
    quill::platform::Event stop;
    struct Case {
        const char* args;
        bool stop_set;
        intptr_t expected;
    } cases[] = {
        {"0", false, 0},      {"0", true, -900},      {"5 + 5", false, 0},
        {"-1", true, -900},   {"1e30", true, -900},   {"(1", false, -4},
        {"nosuch", false, -130},
    };
    for (const Case& c : cases) {
        if (c.stop_set) stop.set();
        else stop.reset();
        std::string args = c.args;
        intptr_t code = qldesk::sleep_statement(&context, args.data(), args.size(), &stop);
        if (c.expected == -130) EXPECT_LT(code, 0) << c.args;
        else EXPECT_EQ(code, c.expected) << c.args;
    }
}

TEST_F(BareContext, DeleteTakesANameListAndStopsAtTheFirstBadName) {
    struct Case {
        const char* args;
        intptr_t expected;
        const char* gone;   // names deleted afterwards, separated by spaces
        const char* kept;
    } cases[] = {
        {"a, b", 0, "a b", "c grid"},
        {"", 0, "", "a b c grid"},
        {",, a ,,, b,", 0, "a b", "c"},
        {"g r i d", 0, "grid", "a b c"},
        {"a, undefined, b", -29, "a", "b c"},
        {"a, pi", -29, "a", "b"},
        {"a, b+c", -29, "a", "b c"},
        {"abcdefghijabcdefghijabcdefghijabcd", -29, "", "a b c"},
    };
    for (const Case& c : cases) {
        Quill_delete_param_all(&context);
        for (const char* name : {"a", "b", "c"}) make(name);
        make("grid", 2);
        EXPECT_EQ(call(qldesk::delete_statement, c.args), c.expected) << c.args;
        for (std::string name : QString(c.gone).split(' ', Qt::SkipEmptyParts) |
                                    std::views::transform([](const QString& s) { return s.toStdString(); }))
            EXPECT_FALSE(exists(name.c_str())) << c.args << ": " << name;
        for (std::string name : QString(c.kept).split(' ', Qt::SkipEmptyParts) |
                                    std::views::transform([](const QString& s) { return s.toStdString(); }))
            EXPECT_TRUE(exists(name.c_str())) << c.args << ": " << name;
    }
}

TEST(StatementTable, HasThirtyOneEntriesInOrderWithTheirData) {
    Desk desk;
    ASSERT_TRUE(open_and_settle(desk));
    const Quill_user_statement* table = desk.statements();
    const char* names[] = {"sleep",  "delete",   "pause",      "externalcode", "cls",
                           "locate", "print",    "color",      "input",        "sinput",
                           "inkey",  "eval",     "quill",      "setstr",       "open",
                           "read",   "write",    "fprint",     "close",        "gcls",
                           "line",   "rect",     "fillrect",   "circle",       "fillcircle",
                           "pie",    "fillpie",  "fill",       "textout",      "pset",
                           "error"};
    ASSERT_EQ(desk.state().program.statement_count, 31);
    EXPECT_EQ(desk.state().program.statements, table);
    for (int index = 0; index < 31; ++index) {
        EXPECT_STREQ(table[index].name, names[index]);
        EXPECT_EQ(table[index].name_length, static_cast<intptr_t>(std::strlen(names[index])));
        EXPECT_NE(table[index].handler, nullptr);
        void* expected = nullptr;
        if (index == 0) expected = &desk.stop_event();
        // pause asks through the desk; externalcode runs on its record and
        // gives its stop button back
        else if (index == 2 || index == 3) expected = &desk;
        else if ((index >= 4 && index <= 10) || index == 30) expected = &desk.console();
        else if (index >= 11 && index <= 13) expected = &desk.state().program;
        else if (index >= 14 && index <= 18) expected = &desk.files();
        EXPECT_EQ(table[index].handler_data, expected) << names[index];
    }
    EXPECT_EQ(desk.state().program.host_data, &desk.session());
    EXPECT_EQ(desk.state().program.bare_user_statements, 0);
    EXPECT_EQ(desk.state().context.reserved_count, 7);
}

class StatementRuns : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(open_and_settle(desk));
        desk.state().program.temporary_variables = 0;
    }

    intptr_t run(const std::string& text) {
        auto result = desk.run_file(files.write("main.bas", text));
        EXPECT_TRUE(result.has_value());
        return result.value_or(1);
    }
    double value(const char* name) {
        Quill_varinfo info{};
        if (Quill_search_param(&desk.state().context, name, &info) != 1) return -12345;
        return *info.values;
    }
    bool exists(const char* name) {
        Quill_varinfo info{};
        return Quill_search_param(&desk.state().context, name, &info) == 1;
    }
    // Processes events until a box is open (or two seconds are gone).
    QMessageBox* wait_for_box() {
        for (int round = 0; round < 2000; ++round) {
            if (QMessageBox* box = BoxWatcher::open_box()) return box;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return nullptr;
    }

    BoxWatcher boxes;
    ProgramFiles files;
    Desk desk;
};

TEST_F(StatementRuns, PauseShowsTheAssembledTextAndGoesOnWithOk) {
    EXPECT_EQ(run("n = 3\n@pause \"n is \"; n; \" now\"\nafter = 1\n"), 0);
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].caption, "ql_basic - 一時停止");
    EXPECT_EQ(boxes.seen()[0].text, "n is 3 now");
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Information);
    EXPECT_EQ(value("after"), 1);
}

TEST_F(StatementRuns, PauseWithoutTextShowsTheDefaultAndCancelStops) {
    boxes.answer(QMessageBox::Cancel);
    EXPECT_EQ(run("@pause\nafter = 1\n"), -900);
    ASSERT_GE(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "OK で続行、キャンセルまたは × で中断");
    EXPECT_FALSE(exists("after"));
    EXPECT_EQ(desk.state().program.error_line, 1);
}

TEST_F(StatementRuns, PauseFailsWithTheCodeOfItsItems) {
    EXPECT_EQ(run("@pause \"x\"; 1 / 0\n"), -2);
    // Only the report: no pause box was shown.
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].caption, "QL BASIC");
}

TEST_F(StatementRuns, PauseBoxLeavesTheDialogFreeAndEndsOnAStopRequest) {
    boxes.hold(true);
    ASSERT_TRUE(desk.start_run(files.write(
        "pause.bas", "count = 3\n@pause \"count = \"; count; \", OK to go on\"\n")));
    QMessageBox* box = wait_for_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("count = 3, OK to go on"));
    QDir().mkpath(QLDESK_SCREENSHOT_DIR);
    box->grab().save(QStringLiteral(QLDESK_SCREENSHOT_DIR "/qldesk-pause.png"));
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    // The GUI thread is free: the run button still takes a press.
    EXPECT_TRUE(desk.run_button_enabled());
    desk.press_run(QString());
    boxes.hold(false);
    ASSERT_TRUE(desk.wait_until_idle(5000));
    EXPECT_EQ(desk.state().last_result, -900);
    EXPECT_EQ(BoxWatcher::open_box(), nullptr);
}

TEST_F(StatementRuns, ExternalcodeRunsAFileOnTheSameVariables) {
    files.write("nested.bas", "shared = shared * 10\ninner_only = 7\n");
    EXPECT_EQ(run("shared = 4\n@externalcode \"nested.bas\"  \nafter = shared + inner_only\n"), 0);
    EXPECT_EQ(value("after"), 47);
    EXPECT_EQ(value("extbas_retcode"), 0);
    EXPECT_EQ(value("extbas_scret"), 0);
    // No line applies to a run without error; the line is kept unsigned.
    EXPECT_EQ(value("extbas_lineno"), 18446744073709551615.0);
}

TEST_F(StatementRuns, ExternalcodeErrorLeavesTheOuterProgramGoing) {
    files.write("failing.bas", "a = 1\nb = 2 ^ ^ 3\nnot_reached = 1\n");
    EXPECT_EQ(run("@externalcode \"failing.bas\"\ncode = extbas_retcode\nline = extbas_lineno\n"
                  "inner = extbas_scret\n"),
              0);
    EXPECT_EQ(value("code"), -207);
    EXPECT_EQ(value("line"), 2);
    EXPECT_NE(value("inner"), 0);
    EXPECT_FALSE(exists("not_reached"));
    EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(StatementRuns, ExternalcodeChainOfEighteenFailsAtTheEighteenth) {
    files.write("self.bas",
                "depth = depth + 1\n@externalcode \"self.bas\"\n"
                "if extbas_retcode = -3000 then failed_below = depth\n");
    EXPECT_EQ(run("depth = 0\n@externalcode \"self.bas\"\n"), 0);
    EXPECT_EQ(value("depth"), 17);
    EXPECT_EQ(value("failed_below"), 17);
    EXPECT_EQ(desk.state().nest_depth, 0);
}

TEST_F(StatementRuns, ExternalcodeRefusesBadNamesAndTextBehindThem) {
    files.write("ok.bas", "a = 1\n");
    struct Case {
        const char* statement;
        intptr_t expected;
    } cases[] = {
        {"@externalcode ok.bas", -2005},
        {"@externalcode \"ok.bas", -2005},
        {"@externalcode \"missing.bas\"", -2005},
        {"@externalcode \"\"", -2005},
        {"@externalcode \"ok.bas\" extra", -1},
        {"@externalcode   \"ok.bas\"   ", 0},
    };
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_EQ(run(std::string(c.statement) + "\n"), c.expected) << c.statement;
    }
    // A name longer than the 260 bytes that fit is refused, not cut short.
    EXPECT_EQ(run("@externalcode \"" + std::string(300, 'x') + "\"\n"), -2005);
    files.write("empty.bas", "");
    EXPECT_EQ(run("@externalcode \"empty.bas\"\n"), -2005);
}

TEST_F(StatementRuns, ExternalcodeResultVariablesAreTemporaryExactlyWhenAsked) {
    files.write("ok.bas", "a = 1\n");
    desk.state().program.temporary_variables = 1;
    EXPECT_EQ(run("@externalcode \"ok.bas\"\n"), 0);
    EXPECT_FALSE(exists("extbas_retcode"));
    EXPECT_FALSE(exists("extbas_lineno"));
    EXPECT_FALSE(exists("extbas_scret"));

    desk.state().program.temporary_variables = 0;
    EXPECT_EQ(run("@externalcode \"ok.bas\"\n"), 0);
    for (const char* name : {"extbas_retcode", "extbas_lineno", "extbas_scret"}) {
        Quill_varinfo info{};
        ASSERT_EQ(Quill_search_param(&desk.state().context, name, &info), 1);
        EXPECT_EQ(info.is_temp, 0) << name;
    }
}

TEST_F(StatementRuns, StopDuringANestedProgramIsMeantForIt) {
    files.write("wait.bas", "@sleep -1\n");
    ASSERT_TRUE(desk.start_run(files.write(
        "outer.bas", "@externalcode \"wait.bas\"\ngot = extbas_retcode\n@sleep -1\n")));
    QThread::msleep(50);
    desk.press_run(QString());
    EXPECT_FALSE(desk.run_button_enabled());
    // The nested program ends; the button comes back so the outer one can be stopped.
    for (int round = 0; round < 2000 && !desk.run_button_enabled(); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    ASSERT_TRUE(desk.run_button_enabled());
    EXPECT_TRUE(desk.running());
    EXPECT_EQ(desk.run_button_text(), QStringLiteral("中断"));
    desk.press_run(QString());
    ASSERT_TRUE(desk.wait_until_idle(5000));
    EXPECT_EQ(desk.state().last_result, -900);
    EXPECT_EQ(desk.state().program.error_line, 3);
    EXPECT_EQ(value("got"), -900);
}

TEST_F(StatementRuns, ErrorStatementNeedsOnlyTheConsole) {
    // The report text itself is msglib's; here the statement runs and goes on.
    EXPECT_EQ(run("@error -207\nafter = 1\n"), 0);
    EXPECT_EQ(value("after"), 1);
}

TEST(PauseAnswer, CountsOnlyTheFirstAnswerToThePauseThatWaitsNow) {
    quill::platform::Event stop;
    qldesk::PauseAnswer pause;

    // An answer given before the wait begins is kept for it; a second one
    // (the box closing after OK) changes nothing.
    uint64_t first = pause.begin();
    EXPECT_TRUE(pause.answer(first, true));
    EXPECT_FALSE(pause.answer(first, false));
    EXPECT_EQ(pause.wait(stop), std::optional<bool>(true));

    // An answer to the earlier pause, delivered after the next began, does
    // not answer it: only the stop ends that wait.
    uint64_t second = pause.begin();
    EXPECT_NE(second, first);
    EXPECT_FALSE(pause.answer(first, true));
    stop.set();
    EXPECT_EQ(pause.wait(stop), std::nullopt);

    // Its own answer does, and it wins over a stop seen at the same time.
    EXPECT_TRUE(pause.answer(second, false));
    EXPECT_EQ(pause.wait(stop), std::optional<bool>(false));
}

// A desk destroyed while its run waits must end the whole run before it
// goes. A hang would block the whole test run: a guard thread ends the
// process instead, long after any sound run has ended.
class DeskGoes : public ::testing::Test {
protected:
    void SetUp() override {
        desk = std::make_unique<Desk>();
        ASSERT_TRUE(open_and_settle(*desk));
    }

    void destroy_desk() {
        quill::platform::Event destroyed;
        std::thread guard([&destroyed] {
            if (destroyed.wait(60000)) return;
            std::fputs("The desk was not destroyed within 60 s: its run went on.\n", stderr);
            std::abort();
        });
        desk.reset();
        destroyed.set();
        guard.join();
    }

    // Processes events until ready() holds, ten thousand rounds at most.
    static bool wait_until(const std::function<bool()>& ready) {
        for (int round = 0; round < 10000; ++round) {
            if (ready()) return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return ready();
    }

    ProgramFiles files;
    std::unique_ptr<Desk> desk;
};

TEST_F(DeskGoes, DuringANestedEndlessLoop) {
    // The nested program's -900 must not be taken as meant for it alone:
    // the outer program would loop on and the destructor wait for ever.
    files.write("endless.bas", "@open \"inside.txt\" for output as 1\n@close 1\n$spin\ngoto spin\n");
    ASSERT_TRUE(desk->start_run(
        files.write("outer.bas", "@externalcode \"endless.bas\"\n$again\ngoto again\n")));
    EXPECT_TRUE(wait_until([this] { return QFile::exists(files.path("inside.txt")); }));
    destroy_desk();
}

TEST_F(DeskGoes, WhileAPauseBoxIsOpen) {
    // The GUI thread waits in the destructor, so no box answers: the run
    // thread must see the stop on its own.
    ASSERT_TRUE(desk->start_run(files.write("pause.bas", "@pause \"wait\"\n")));
    EXPECT_TRUE(wait_until([] { return BoxWatcher::open_box() != nullptr; }));
    destroy_desk();
    EXPECT_EQ(BoxWatcher::open_box(), nullptr);
}

}  // namespace
