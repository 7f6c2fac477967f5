// Programs run end to end through qldesk's run cycle: normal ends, failures
// and their reports, variables kept or dropped between runs, stop requests.

#include <QThread>

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "box_watcher.h"
#include "console.h"
#include "desk.h"
#include "line_editor.h"
#include "program_files.h"
#include "settings.h"
#include "statements.h"
#include "tick.h"

namespace {

using qldesk::Desk;

class RunCycle : public ::testing::Test {
protected:
    // Each test starts from a desk that open_and_settle opened; if opening fails, the test stops
    // here.
    void SetUp() override { ASSERT_TRUE(open_and_settle(desk)); }

    // Same contract as the graphics tests: the text always goes to program.bas, and a missing
    // result counts as a failure and gives 1.
    intptr_t run(const std::string& text) {
        auto result = desk.run_file(files.write("program.bas", text));
        EXPECT_TRUE(result.has_value());
        return result.value_or(1);
    }

    // Looks the name up in the desk's own Quill context, which holds whatever a run left behind;
    // only a search result of 1 counts as found. The value read is the first element of values.
    bool has_variable(const char* name, double* value = nullptr) {
        Quill_varinfo info{};
        if (Quill_search_param(&desk.state().context, name, &info) != 1) return false;
        if (value != nullptr) *value = *info.values;
        return true;
    }

    BoxWatcher boxes;
    ProgramFiles files;
    Desk desk;
};

// Messages recorded instead of shown, as a window other than message boxes
// would take them.
struct RecordedMessages final : qldesk::DeskMessages {
    // Every call is appended as a tagged line to said, so a test can compare the whole sequence
    // and its order.
    void show_failure(const char* text) override { said.push_back(std::string("failure: ") + text); }
    // The line recorded is program.error_line, the same line a box report would show.
    void show_run_failure(intptr_t result, const Quill_program& program) override {
        said.push_back("run failed: " + std::to_string(result) + " at line " +
                       std::to_string(program.error_line));
    }
    void show_run_time(uint64_t) override { said.push_back("time"); }
    // Each question is recorded, and agree decides the answer.
    bool confirm_delete_all() override {
        said.push_back("asked");
        return agree;
    }
    void show_deleted_all() override { said.push_back("deleted"); }
    // States are only counted, since they change too often to list.
    void show_state() override { ++states; }
    // Replies at once when a reply is set; otherwise the question stays open.
    void show_pause(const QString& text, std::function<void(bool)> answer) override {
        said.push_back("pause: " + text.toStdString());
        if (pause_reply) answer(*pause_reply);
        else open_question = std::move(answer);
    }
    // The answer is taken out with exchange before it is called, so a second close_pause, or one
    // made from inside the answer, finds nothing open; the answer given is false.
    void close_pause() override {
        if (!open_question) return;
        said.push_back("pause closed");
        std::exchange(open_question, nullptr)(false);
    }

    std::vector<std::string> said;
    bool agree = false;
    std::optional<bool> pause_reply;
    // Holds the answer callback while a pause has no reply, until close_pause or the test calls
    // it.
    std::function<void(bool)> open_question;
    int states = 0;
};

// temporary_variables 0 keeps "kept" after its failed run. The first delete_all_variables is
// declined because agree is false, and the second removes the variable and reports it. All six
// messages go to the recorder and none becomes a box.
TEST_F(RunCycle, ItsRulesHoldWithMessagesOtherThanBoxes) {
    RecordedMessages messages;
    desk.set_messages(&messages);
    desk.state().program.temporary_variables = 0;
    // start_run refuses a missing file and reports it through show_failure.
    EXPECT_FALSE(desk.start_run(files.path("missing.bas")));
    EXPECT_EQ(run("kept = 1\nx = 1/0\n"), -207);
    desk.state().show_time = 1;
    EXPECT_EQ(run("y = 2\n"), 0);
    desk.delete_all_variables();
    EXPECT_TRUE(has_variable("kept")) << "declined";
    messages.agree = true;
    desk.delete_all_variables();
    EXPECT_FALSE(has_variable("kept"));
    EXPECT_EQ(messages.said,
              (std::vector<std::string>{"failure: ソースファイルを読み込めません",
                                        "run failed: -207 at line 2", "time", "asked", "asked",
                                        "deleted"}));
    EXPECT_TRUE(boxes.seen().empty());
    // The desk holds a pointer to this local recorder, so it is detached before the recorder goes
    // out of scope.
    desk.set_messages(nullptr);
}

TEST_F(RunCycle, PauseAsksThroughTheMessagesAndAStopTakesAnOpenQuestionBack) {
    RecordedMessages messages;
    desk.set_messages(&messages);
    desk.state().program.temporary_variables = 0;
    messages.pause_reply = true;
    EXPECT_EQ(run("@pause \"go on?\"\nafter = 1\n"), 0);
    EXPECT_TRUE(has_variable("after"));
    messages.pause_reply = false;
    EXPECT_EQ(run("@pause\nnever = 1\n"), -900);
    EXPECT_FALSE(has_variable("never"));

    // No reply: the run waits until the run button stops it.
    messages.pause_reply.reset();
    ASSERT_TRUE(desk.start_run(files.write("wait.bas", "@pause \"wait\"\n")));
    // Events are pumped up to 5000 times until the running program's pause reaches the recorder
    // and is left open.
    for (int round = 0; round < 5000 && !messages.open_question; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    ASSERT_TRUE(messages.open_question);
    EXPECT_TRUE(desk.running());
    // Pressing run while a program runs stops it; the open question is closed with false, which
    // ends the run with -900.
    desk.press_run(QString());
    ASSERT_TRUE(desk.wait_until_idle(5000));
    EXPECT_EQ(desk.state().last_result, -900);
    EXPECT_EQ(messages.said,
              (std::vector<std::string>{"pause: go on?", "pause: OK で続行、キャンセルまたは × で中断",
                                        "run failed: -900 at line 1", "pause: wait", "pause closed",
                                        "run failed: -900 at line 1"}));
    // Started, stopping, idle: the state was told at each change.
    EXPECT_GE(messages.states, 3 * 2 + 1);
    EXPECT_TRUE(boxes.seen().empty());
    desk.set_messages(nullptr);
}

// After a normal end the desk is idle, and the button is enabled with its idle label again.
TEST_F(RunCycle, ProgramThatEndsNormallyShowsNothingWithoutShowTime) {
    EXPECT_EQ(run("a = 1 + 2\n"), 0);
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_FALSE(desk.running());
    EXPECT_TRUE(desk.run_button_enabled());
    EXPECT_EQ(desk.run_button_text(), QStringLiteral("実行"));
}

// @sleep 30 must take at least 30 ms; the number is read after the fixed prefix, and stol stops at
// the space before "  [ms]".
TEST_F(RunCycle, ShowTimeReportsTheElapsedMilliseconds) {
    desk.state().show_time = 1;
    EXPECT_EQ(run("@sleep 30\n"), 0);
    ASSERT_EQ(boxes.seen().size(), 1u);
    const SeenBox& box = boxes.seen()[0];
    EXPECT_EQ(box.caption, "QL BASIC");
    EXPECT_EQ(box.icon, QMessageBox::Information);
    // rfind with position 0 can only match at the start, so this is a prefix test.
    ASSERT_EQ(box.text.rfind("プログラム時間 ： ", 0), 0u) << box.text;
    EXPECT_NE(box.text.find("  [ms]"), std::string::npos);
    long elapsed = std::stol(box.text.substr(std::string("プログラム時間 ： ").size()));
    EXPECT_GE(elapsed, 30);
    EXPECT_LT(elapsed, 5000);
}

TEST_F(RunCycle, FailedRunReportsCodeMessageLineAndInnerMessage) {
    EXPECT_EQ(run("x = 1\n\ny = x / 0\n"), -207);
    ASSERT_EQ(boxes.seen().size(), 1u);
    const SeenBox& box = boxes.seen()[0];
    EXPECT_EQ(box.caption, "QL BASIC");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    for (const char* part : {"-207", "代入式で Quill のエラーが発生しました", "行 3", "-2",
                             "除数ゼロの除算・剰余計算が行われました"})
        EXPECT_NE(box.text.find(part), std::string::npos) << part << " in " << box.text;
    EXPECT_EQ(desk.state().program.error_line, 3);
    EXPECT_EQ(desk.state().program.error_inner, -2);
}

// With the fixture's default setting the variable is gone after the run; at 0 it stays, and the
// next run reads it, so 5 becomes 10.
TEST_F(RunCycle, TemporaryVariablesDecideWhatSurvivesTheRun) {
    EXPECT_EQ(run("kept = 5\n"), 0);
    EXPECT_FALSE(has_variable("kept"));

    desk.state().program.temporary_variables = 0;
    EXPECT_EQ(run("kept = 5\n"), 0);
    double value = 0;
    ASSERT_TRUE(has_variable("kept", &value));
    EXPECT_EQ(value, 5);
    // The next run sees it.
    EXPECT_EQ(run("kept = kept * 2\n"), 0);
    ASSERT_TRUE(has_variable("kept", &value));
    EXPECT_EQ(value, 10);
}

// For both settings, and for each statement that can make a variable, the context is emptied
// first. Only @input needs typed keys: '5' and then Enter are pushed into the console input before
// the run. "made" must survive exactly when temporary_variables is 0.
TEST_F(RunCycle, VariablesMadeByInputInkeyAndReadFollowTemporaryVariables) {
    files.write("number.dat", "7\n");
    const int typed[] = {'5', conlib::key::enter};
    struct Case {
        const char* program;
        bool needs_a_line;
    } cases[] = {
        {"@input made\n", true},
        {"@inkey made\n", false},
        {"@open \"number.dat\" for input as 1\n@read 1, made\n", false},
    };
    for (intptr_t temporary : {1, 0}) {
        desk.state().program.temporary_variables = temporary;
        for (const Case& c : cases) {
            Quill_delete_param_all(&desk.state().context);
            if (c.needs_a_line) desk.console().input->push(typed, std::size(typed));
            EXPECT_EQ(run(c.program), 0) << c.program;
            EXPECT_EQ(has_variable("made"), temporary == 0)
                << c.program << " with temporary_variables " << temporary;
        }
    }
}

TEST_F(RunCycle, WriteFailureWhenTheFilesLeftOpenCloseIsReported) {
    // /dev/full takes the bytes into the file's buffer and refuses them when
    // the buffer goes out, which here is when the file is closed.
    const std::string open_and_print = "@open \"/dev/full\" for output as 1\n@fprint 1, \"x\"\n";
    struct Case {
        std::string program;
        intptr_t code;
        intptr_t line;
    } cases[] = {
        {open_and_print, -5109, -1},             // closed after the run
        {open_and_print + "@close 1\n", -5109, 3},  // closed by the program
        {open_and_print + "y = 1 / 0\n", -207, 3},  // a failed run keeps its own code
    };
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_EQ(run(c.program), c.code) << c.program;
        EXPECT_EQ(desk.state().program.error_line, c.line) << c.program;
        ASSERT_EQ(boxes.seen().size(), 1u) << c.program;
        EXPECT_NE(boxes.seen()[0].text.find(std::to_string(c.code)), std::string::npos)
            << boxes.seen()[0].text;
        // Only the -5109 cases check that code's message text.
        if (c.code == -5109) {
            EXPECT_NE(boxes.seen()[0].text.find("ファイルに書き込めません"), std::string::npos)
                << boxes.seen()[0].text;
        }
        // Every slot is empty after each case, including the one whose close failed.
        for (filelib_file* file : desk.files().files) EXPECT_EQ(file, nullptr);
    }
}

// An empty name, a missing file and an empty file are all refused with the same critical message,
// and no run starts.
TEST_F(RunCycle, MissingOrEmptyFileIsRefusedAndTheDeskStaysIdle) {
    for (const QString& name : {QString(), files.path("missing.bas"), files.write("empty.bas", "")}) {
        boxes.clear();
        EXPECT_FALSE(desk.start_run(name));
        EXPECT_FALSE(desk.running());
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].text, "ソースファイルを読み込めません");
        EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Critical);
    }
}

// here.bas supplies the folder, and run() writes program.bas through the same ProgramFiles; after
// the run the current directory must be that folder.
TEST_F(RunCycle, CurrentDirectoryFollowsTheSourceFile) {
    QString path = files.write("here.bas", "a = 1\n");
    EXPECT_EQ(run("a = 1\n"), 0);
    EXPECT_EQ(QDir::current().canonicalPath(), QFileInfo(path).dir().canonicalPath());
}

// When the seed comes from the clock, the desk keeps the whole 64-bit tick, which is at least the
// tick read before the run, and random_seed gets its low 32 bits.
TEST_F(RunCycle, SeedFromTimeKeepsTheWholeTickAndSeedsWithItsLowBits) {
    uint64_t before = quill::platform::tick_count();
    EXPECT_EQ(run("a = 1\n"), 0);
    EXPECT_GE(desk.seed(), before);
    EXPECT_EQ(desk.state().program.random_seed, static_cast<uint32_t>(desk.seed()));

    // A fixed seed repeats the same numbers.
    desk.state().seed_from_time = 0;
    desk.state().program.temporary_variables = 0;
    desk.state().program.random_seed = 7;
    // With a fixed seed of 7 applied at the start of each run, two runs draw the same first rnd
    // value.
    EXPECT_EQ(run("first = rnd(32767)\n"), 0);
    double first = 0, second = 0;
    ASSERT_TRUE(has_variable("first", &first));
    EXPECT_EQ(run("second = rnd(32767)\n"), 0);
    ASSERT_TRUE(has_variable("second", &second));
    EXPECT_EQ(first, second);
}

TEST_F(RunCycle, TickFunctionAndConstantsAreRegistered) {
    desk.state().program.temporary_variables = 0;
    // The four constants are packed at separate powers of ten, so one comparison checks all of
    // them: 640 + 480 * 1000 + 80 * 1e6 + 25 * 1e9.
    EXPECT_EQ(run("t = tick()\nw = win_width + win_height * 1000 + console_width * 1e6 + "
                  "console_height * 1e9\n"),
              0);
    double t = 0, w = 0;
    ASSERT_TRUE(has_variable("t", &t));
    ASSERT_TRUE(has_variable("w", &w));
    EXPECT_GT(t, 0);
    EXPECT_EQ(w, 640 + 480 * 1000 + 80 * 1e6 + 25 * 1e9);
    // The reserved words cannot become variables.
    EXPECT_EQ(run("input = 1\n"), -207);
}

TEST_F(RunCycle, RunButtonStopsABusyLoop) {
    // A step of 0 never finishes the for loop, so only a stop can end it; while running, the
    // button shows its stop label.
    ASSERT_TRUE(desk.start_run(files.write("busy.bas", "for i = 0 to 1 step 0\nnext\n")));
    EXPECT_EQ(desk.run_button_text(), QStringLiteral("中断"));
    QThread::msleep(50);
    desk.press_run(QString());
    // After one press the button stays disabled until the run has ended.
    EXPECT_FALSE(desk.run_button_enabled());
    ASSERT_TRUE(desk.wait_until_idle(5000));
    EXPECT_EQ(desk.state().last_result, -900);
    EXPECT_TRUE(desk.run_button_enabled());
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_NE(boxes.seen()[0].text.find("-900"), std::string::npos);
}

TEST_F(RunCycle, RunButtonEndsASleepAtOnce) {
    ASSERT_TRUE(desk.start_run(files.write("sleep.bas", "@sleep -1\n")));
    QThread::msleep(30);
    uint64_t pressed = quill::platform::tick_count();
    desk.request_stop();
    ASSERT_TRUE(desk.wait_until_idle(5000));
    EXPECT_LT(quill::platform::tick_count() - pressed, 1000u);
    EXPECT_EQ(desk.state().last_result, -900);
    EXPECT_EQ(desk.state().program.error_line, 1);
}

// With on_poll null nothing checks the stop request during the loop, so the loop runs to its end
// and finishes with 0 and no box.
TEST_F(RunCycle, WithoutPollingTheButtonCannotStopALoopAndIsDisabledAfterOnePress) {
    desk.state().program.on_poll = nullptr;
    ASSERT_TRUE(desk.start_run(files.write("count.bas",
                                           "for i = 1 to 300000\nnext\n")));
    desk.press_run(QString());
    EXPECT_FALSE(desk.run_button_enabled());
    desk.press_run(QString());  // a second press does nothing more
    ASSERT_TRUE(desk.wait_until_idle(20000));
    EXPECT_EQ(desk.state().last_result, 0);
    EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(RunCycle, SleepZeroAfterAStopRequestGivesStop) {
    // The program cannot poll, so only sleep sees the request.
    desk.state().program.on_poll = nullptr;
    ASSERT_TRUE(desk.start_run(files.write("late.bas",
                                           "for i = 1 to 200000\nnext\n@sleep 0\nreached = 1\n")));
    desk.request_stop();
    ASSERT_TRUE(desk.wait_until_idle(20000));
    EXPECT_EQ(desk.state().last_result, -900);
    EXPECT_EQ(desk.state().program.error_line, 3);
}

TEST_F(RunCycle, CloseIsIgnoredWhileRunning) {
    ASSERT_TRUE(desk.start_run(files.write("wait.bas", "@sleep -1\n")));
    // close is refused while a program runs and succeeds once the desk is idle.
    EXPECT_FALSE(desk.close());
    EXPECT_TRUE(desk.is_open());
    desk.request_stop();
    ASSERT_TRUE(desk.wait_until_idle(5000));
    EXPECT_TRUE(desk.close());
    EXPECT_FALSE(desk.is_open());
}

TEST_F(RunCycle, HundredRunsInOneDesk) {
    // Arrays, deletions and failures, run after run: under AddressSanitizer
    // nothing may leak or outlive its run.
    for (int round = 0; round < 100; ++round) {
        // Every tenth round (9, 19 and so on) writes grid(9) into a four-element array and fails
        // with -207; those ten failures are the ten boxes counted below.
        if (round % 10 == 9) {
            ASSERT_EQ(run("dim grid(4)\ngrid(9) = 1\n"), -207);
            continue;
        }
        ASSERT_EQ(run("dim grid(10, 3)\ngrid(9, 2) = " + std::to_string(round) +
                      "\nscratch = 1\n@delete scratch\n"),
                  0);
    }
    // grid is gone because the default temporary_variables drops each run's variables.
    EXPECT_FALSE(has_variable("grid"));
    EXPECT_EQ(boxes.seen().size(), 10u);
}

}  // namespace
