// The run cycle of Jotter without a window: the texts for result codes, the
// program record it keeps, and the end and close of a run, with a window
// whose posted calls the test delivers itself.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "jotter_run.h"
#include "posted_calls.h"

namespace {

using jotter::ControlStates;

class FakeWindow final : public jotter::Window, public quill_test::PostedCalls {
public:
    void set_output(const std::string& text) override { output = text; }
    void enable_controls(ControlStates states) override { controls = states; }
    void post(std::function<void()> call) override { PostedCalls::post(std::move(call)); }

    std::string output;
    ControlStates controls{};
};

TEST(ShowResult, JoinsWrapperAndInnerMessagesElseShowsTheCodesOwn) {
    struct Case {
        intptr_t code;
        intptr_t inner;
        std::string text;
    };
    const Case cases[] = {
        {-200, -2, "if の条件式で Quill のエラーが発生しました ... 除数ゼロの除算・剰余計算が行われました"},
        {-212, -1, "skip で Quill のエラーが発生しました。 ... 構文エラー"},
        // The inner lookup knows only the expression codes.
        {-207, -100, "代入式で Quill のエラーが発生しました ... "},
        {-1, -2, "構文エラー"},
        {-131, 0,
         "read ステートメントが読み込めるデータが足りません。skip ステートメントでデータ範囲を超える移動を行った場合も、"
         "このエラーになります。"},
        {-900, 0, "アプリケーション、またはユーザから中断命令が出されました"},
        // Codes without a message leave the field empty.
        {-2005, 0, ""},
        {-133, 0, ""},
        {-199, -1, ""},
        {-213, -1, ""},
        {5, 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(jotter::show_result(c.code, c.inner), c.text) << c.code;
}

class JotterRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(jotter_.open(), ""); }

    void run_to_end(std::string_view program) {
        jotter_.run(program);
        ASSERT_TRUE(window_.deliver_until([&] { return !jotter_.running(); })) << program;
    }

    FakeWindow window_;
    jotter::Jotter jotter_{window_};
};

TEST_F(JotterRun, OpensIdleWithTheProgramRecordOfTheDialog) {
    EXPECT_EQ(window_.controls, jotter::idle_controls);
    const Quill_program& program = jotter_.program();
    EXPECT_EQ(program.random_seed, 1u);
    EXPECT_EQ(program.apply_random_seed, 1);
    EXPECT_EQ(program.if_stack_size, 16);
    EXPECT_EQ(program.for_stack_size, 16);
    EXPECT_EQ(program.gosub_stack_size, 16);
    EXPECT_EQ(program.temporary_variables, 1);
    EXPECT_EQ(program.comment_colon_ends, 1);
    EXPECT_EQ(program.check_duplicate_labels, 1);
    EXPECT_EQ(program.bare_user_statements, 0);
    EXPECT_EQ(program.end_in_subroutine_ok, 0);
    EXPECT_EQ(program.on_start, nullptr);
    EXPECT_EQ(program.on_end, nullptr);
    ASSERT_EQ(program.statement_count, 1);
    EXPECT_EQ(std::string(program.statements[0].name, 5), "print");
    EXPECT_EQ(program.statements[0].name_length, 5);
    EXPECT_EQ(jotter_.context().reject_hex_names, 1);
}

TEST_F(JotterRun, ControlsFollowTheRun) {
    jotter_.run("$top: goto top");
    EXPECT_EQ(window_.controls, jotter::running_controls);
    jotter_.stop();
    EXPECT_EQ(window_.controls, jotter::stopping_controls);
    ASSERT_TRUE(window_.deliver_until([&] { return !jotter_.running(); }));
    EXPECT_EQ(window_.controls, jotter::idle_controls);
    EXPECT_EQ(window_.output, jotter::show_result(-900, 0));
}

TEST_F(JotterRun, TakesTheSourceAsCp932) {
    // A double-byte label: the program reaches the library as cp932 bytes.
    run_to_end("goto ラベル: @print 1: $ラベル: @print 2");
    EXPECT_EQ(window_.output, "2");
}

TEST_F(JotterRun, VariablesStayTemporaryAndAreNeverDeleted) {
    run_to_end("kept = 3");
    Quill_varinfo info{};
    ASSERT_EQ(Quill_search_param(&jotter_.context(), "kept", &info), 1);
    EXPECT_EQ(info.is_temp, 1);
    EXPECT_EQ(info.values[0], 3.0);
}

TEST_F(JotterRun, CloseRetriesUntilTheRunHasEndedAndTheLateEndIsIgnored) {
    jotter_.run("$top: goto top");
    EXPECT_FALSE(jotter_.close()) << "a running program is asked to stop first";
    // Like the dialog, close again until it succeeds; the run's end stays
    // queued meanwhile, as it does behind the retried close.
    bool closed = false;
    for (int attempt = 0; attempt < 100 && !closed; ++attempt) closed = jotter_.close();
    ASSERT_TRUE(closed);
    EXPECT_FALSE(jotter_.running());
    EXPECT_EQ(window_.queued(), 1u) << "the run's end, posted before the thread ended";
    window_.controls = jotter::stopping_controls;
    window_.output = "unchanged";
    window_.deliver_until([&] { return window_.queued() == 0; });
    EXPECT_EQ(window_.output, "unchanged") << "the end of a run already cleaned up is ignored";
    EXPECT_EQ(window_.controls, jotter::stopping_controls);
    // Once closed nothing runs.
    jotter_.run("@print 1");
    EXPECT_FALSE(jotter_.running());
}

TEST_F(JotterRun, APrintFloodKeepsOneCallQueuedAndStopIsSeenAtOnce) {
    jotter_.run("i = 0: $top: i = i + 1: @print i: goto top");
    // A window too busy to take anything for a while: the prints replace
    // each other instead of piling up in its queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(window_.queued(), 1u);
    jotter_.stop();
    // The end is next in the queue, not behind every value printed.
    ASSERT_TRUE(window_.deliver_until([&] { return !jotter_.running(); }));
    EXPECT_EQ(window_.output, jotter::show_result(-900, 0));
    EXPECT_EQ(window_.queued(), 0u);
}

TEST_F(JotterRun, TheLastValuePrintedIsShown) {
    run_to_end("for i = 1 to 100000: @print i: next");
    EXPECT_EQ(window_.output, "100000");
    run_to_end("@print 1/3");
    EXPECT_EQ(window_.output, "0.3333333333333333");
}

TEST_F(JotterRun, ClosesAtOnceWhenARunEndsWithinTheWait) {
    jotter_.run("a = 1");
    EXPECT_TRUE(jotter_.close());
}

}  // namespace
