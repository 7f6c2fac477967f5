// The run session that the hosts with a window share, with a stand-in
// window whose posted calls the test delivers itself: the record it sets up,
// runs over one text, the one end of several runs, stop and its taking back,
// the close protocol with an end that arrives late, and the output channel.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "posted_calls.h"
#include "run_session.h"
#include "stop_request.h"

namespace {

using quill::host::RunSession;

class FakeView final : public quill::host::RunView, public quill_test::PostedCalls {
public:
    void post(std::function<void()> call) override { PostedCalls::post(std::move(call)); }
    void on_output(const std::string& text) override { outputs.push_back(text); }
    void on_end(intptr_t result) override { ends.push_back(result); }

    std::vector<std::string> outputs;
    std::vector<intptr_t> ends;
};

quill::host::SourceText text(std::string_view program) { return *quill::host::copy_source(program); }

constexpr std::string_view endless = "$top\ngoto top\n";

// A session over a number of records, opened.
struct Session {
    explicit Session(int count) : contexts(count), programs(count) {
        std::vector<quill::host::RunRecord> records;
        for (int index = 0; index < count; ++index) records.push_back({&contexts[index], &programs[index]});
        session = std::make_unique<RunSession>(view, records);
        EXPECT_TRUE(session->open());
    }
    bool ended() {
        return view.deliver_until([&] { return !view.ends.empty(); });
    }

    FakeView view;
    std::vector<Quill_context> contexts;
    std::vector<Quill_program> programs;
    std::unique_ptr<RunSession> session;
};

TEST(RunSession, SetsUpEveryRecordAndRunsThemAllOverOneText) {
    Session s(2);
    for (int index = 0; index < 2; ++index) {
        const Quill_program& program = s.programs[index];
        EXPECT_EQ(program.if_stack_size, 16);
        EXPECT_EQ(program.for_stack_size, 16);
        EXPECT_EQ(program.gosub_stack_size, 16);
        EXPECT_EQ(program.check_duplicate_labels, 1);
        EXPECT_EQ(program.on_poll, quill::host::check_stop);
        EXPECT_EQ(program.host_data, s.session.get());
        EXPECT_EQ(s.contexts[index].reject_hex_names, 1);
    }
    ASSERT_TRUE(s.session->start(text("made = 6 * 7\n")));
    EXPECT_EQ(s.programs[0].source, s.programs[1].source) << "one text for every run";
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.view.ends, std::vector<intptr_t>{0}) << "one end for both runs";
    EXPECT_FALSE(s.session->running());
    for (int index = 0; index < 2; ++index) {
        EXPECT_EQ(s.programs[index].source, nullptr) << "the text goes with the run";
        Quill_varinfo info{};
        ASSERT_EQ(Quill_search_param(&s.contexts[index], "made", &info), 1);
        EXPECT_EQ(*info.values, 42);
    }
    // A second run in the same contexts.
    ASSERT_TRUE(s.session->start(text("made = made + 1\nx = 1 / 0\n")));
    ASSERT_TRUE(s.view.deliver_until([&] { return s.view.ends.size() == 2; }));
    EXPECT_EQ(s.view.ends[1], -207);
    EXPECT_EQ(s.session->result(1), -207);
    EXPECT_EQ(s.programs[1].error_line, 2);
}

TEST(RunSession, OneStopEndsEveryRunAndATakenBackStopIsClearedUnlessForGood) {
    Session s(3);
    ASSERT_TRUE(s.session->start(text(endless)));
    EXPECT_FALSE(s.session->wait_for_end(20));
    s.session->request_stop();
    ASSERT_TRUE(s.ended());
    for (int index = 0; index < 3; ++index) EXPECT_EQ(s.session->result(index), quill::host::stop_requested);
    EXPECT_EQ(s.view.ends.size(), 1u);

    // externalcode's rule: a plain stop may be taken back, one for good not.
    s.session->request_stop();
    EXPECT_TRUE(s.session->take_back_stop());
    EXPECT_FALSE(s.session->stop_set());
    EXPECT_FALSE(s.session->take_back_stop()) << "nothing to take back";
    s.session->stop_for_good();
    EXPECT_FALSE(s.session->take_back_stop());
    EXPECT_TRUE(s.session->stop_set());
    // A new start clears both.
    ASSERT_TRUE(s.session->start(text("a = 1\n")));
    ASSERT_TRUE(s.view.deliver_until([&] { return s.view.ends.size() == 2; }));
    EXPECT_EQ(s.view.ends[1], 0);
}

TEST(RunSession, CloseWaitsStopsForGoodRetriesAndALateEndIsIgnored) {
    Session s(1);
    ASSERT_TRUE(s.session->start(text(endless)));
    EXPECT_FALSE(s.session->close(20));
    EXPECT_TRUE(s.session->stop_set());
    EXPECT_FALSE(s.session->take_back_stop()) << "a closing window's stop stays";
    bool closed = false;
    for (int attempt = 0; attempt < 100 && !closed; ++attempt) closed = s.session->close(100);
    ASSERT_TRUE(closed);
    EXPECT_FALSE(s.session->running());
    EXPECT_EQ(s.programs[0].source, nullptr);
    ASSERT_EQ(s.view.queued(), 1u) << "the end, posted before the thread ended";

    EXPECT_FALSE(s.session->is_open()) << "the close releases the contexts";

    // The next run starts before that end is delivered: the end must not be
    // taken for the new run's.
    ASSERT_TRUE(s.session->open());
    ASSERT_TRUE(s.session->start(text("x = 1 / 0\n")));
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.view.ends, std::vector<intptr_t>{-207}) << "the end is the new run's";
    EXPECT_EQ(s.view.queued(), 0u);
}

TEST(RunSession, OutputFloodKeepsOneCallQueuedAndTheLastTextComesFirst) {
    Session s(1);
    // A run that shows text without end until it is stopped, while the window
    // takes nothing.
    ASSERT_TRUE(s.session->start(text("a = 1\n"), [&](Quill_context&, Quill_program&) {
        for (long count = 0; !s.session->stop_set(); ++count)
            if (!s.session->show_output(std::to_string(count))) return intptr_t{-1};
        s.session->show_output("last");
        return intptr_t{quill::host::stop_requested};
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(s.view.queued(), 1u);
    s.session->request_stop();
    ASSERT_TRUE(s.session->wait_for_end(5000));
    EXPECT_EQ(s.view.queued(), 2u) << "one output call and the end";
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.view.outputs, std::vector<std::string>{"last"});
    EXPECT_EQ(s.view.ends, std::vector<intptr_t>{quill::host::stop_requested});
}

TEST(RunSession, AThreadThatCannotStartLeavesNothingRunning) {
    Session s(3);
    int launched = 0;
    quill::host::ThreadLauncher launch = [&](quill::platform::Thread& thread, std::function<void()> body) {
        if (launched == 2) return false;
        ++launched;
        return quill::host::create_held_thread(thread, std::move(body));
    };
    EXPECT_FALSE(s.session->start(text(endless), {}, launch));
    EXPECT_FALSE(s.session->running());
    EXPECT_EQ(s.programs[0].source, nullptr);
    for (int index = 0; index < 2; ++index) EXPECT_EQ(s.session->result(index), quill::host::stop_requested);
    s.view.deliver_all();
    EXPECT_TRUE(s.view.ends.empty()) << "the ends of a failed start reach nobody";
}

}  // namespace
