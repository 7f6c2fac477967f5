// program_threads_test.cpp - Parapix without its window: real programs on
// the three threads, what they draw, the report, the stop and close
// protocol, and the failures of start-up. These tests also run under
// ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "canvas.h"
#include "memory.h"
#include "end_messages.h"
#include "program_threads.h"
#include "statements.h"
#include "whole_file.h"

namespace parapix {
namespace {

using quill::platform::wait_forever;

// One run of a program on the three threads, as the window drives it.
struct ProgramRun {
    explicit ProgramRun(std::string text)
        : source(std::move(text)), programs(source.c_str(), source.size(), canvas, messages) {}

    // Starts the threads; finishes when all three have ended, as the window
    // does when their end messages arrive: the end comes once, with the third.
    void to_end() {
        ASSERT_TRUE(programs.start());
        finish();
    }
    void finish() {
        messages.wait_for(thread_count);
        messages.deliver();
        EXPECT_EQ(messages.ends, 1);
        EXPECT_FALSE(programs.running());
        EXPECT_TRUE(programs.close(0));
    }

    std::string source;
    Canvas canvas;
    EndMessages messages;
    ProgramThreads programs;
};

constexpr ScreenPixel black = screen_pixel(0);

TEST(ProgramThreads, EachThreadSeesItsOwnIdAndTheSharedNames) {
    ProgramRun run("@pset thread_id, 10, mkrgb(thread_id + 1, thread_cnt, 200)\n"
            "@pset win_width - 1 - thread_id, win_height - 1, mkrgb(7, 8, 9)\n");
    run.to_end();
    for (int id = 0; id < thread_count; ++id) {
        EXPECT_EQ(run.canvas.pixel(id, 10), screen_pixel(uint32_t(id + 1) | 3u << 8 | 200u << 16))
            << "thread " << id;
        EXPECT_EQ(run.canvas.pixel(639 - id, 479), 0xFF070809u);
    }
    EXPECT_EQ(run.canvas.pixel(3, 10), black);
    EXPECT_EQ(run.canvas.write_count(), 6u);
}

TEST(ProgramThreads, ReportOfARunToTheEnd) {
    ProgramRun run("x = thread_id\n");
    run.to_end();
    // A run without failure reports line -1, printed unsigned.
    EXPECT_EQ(run.programs.report(),
              "Thread 0 : line 18446744073709551615  ret     0   ql_ret 0\r\n"
              "Thread 1 : line 18446744073709551615  ret     0   ql_ret 0\r\n"
              "Thread 2 : line 18446744073709551615  ret     0   ql_ret 0\r\n");
}

// pset and mkrgb, each case a real program that thread 0 runs alone.
struct PixelCase {
    const char* statement;
    int x, y;
    ScreenPixel expected;
};

TEST(ProgramThreads, PsetClampsAndPacksColours) {
    const PixelCase cases[] = {
        {"@pset -5, 700, mkrgb(255, 255, 255)", 0, 479, 0xFFFFFFFF},
        {"@pset 639.9, 479.9, mkrgb(1, 2, 3)", 639, 479, 0xFF010203},
        {"@pset 1e10, -1e10, mkrgb(9, 9, 9)", 0, 0, 0xFF090909},  // out of range: lowest int
        {"@pset 700, -0.5, 255", 639, 0, 0xFFFF0000},             // -0.5 truncates to 0
        {"@pset 5, 5, mkrgb(300, -1, 128.9)", 5, 5, 0xFFFF0080},  // 255 + 128 * 65536
        {"@pset 6, 5, mkrgb(0, 0, 255) + 1000000h", 6, 5, 0xFF0000FF},  // high byte ignored
        {"@pset 7, 5, -1", 7, 5, 0xFFFFFFFF},                    // low 32 bits of -1
        {"@pset 8, 5, 4294967296 + 0FF00h", 8, 5, 0xFF00FF00},  // beyond 32 bits
        {"@pset 1+1, (2), 0FFh", 2, 2, 0xFFFF0000},
        {"@pset 3, 3, 0FFh  \r", 3, 3, 0xFFFF0000},  // blanks and a CR LF line end
    };
    for (const auto& test : cases) {
        ProgramRun run(std::string("if thread_id = 0 then ") + test.statement + "\n");
        run.to_end();
        EXPECT_EQ(run.programs.result(0), 0) << test.statement;
        EXPECT_EQ(run.canvas.pixel(test.x, test.y), test.expected) << test.statement;
        EXPECT_EQ(run.canvas.write_count(), 1u) << test.statement;
    }
}

TEST(ProgramThreads, MkrgbValues) {
    const struct {
        const char* call;
        double expected;
    } cases[] = {
        {"mkrgb(300, -1, 128.9)", 255 + 0 * 256 + 128 * 65536.0},
        {"mkrgb(1.9, 2.9, 3.9)", 1 + 2 * 256 + 3 * 65536.0},
        {"mkrgb(-1e300, 1e300, 255)", 0 + 0 * 256 + 255 * 65536.0},  // both lowest int
        {"mkrgb(255, 255, 255)", 16777215},
    };
    // mkrgb keeps nothing between calls; a context of the test's own calls it.
    for (const auto& test : cases) {
        Quill_context context{};
        ASSERT_EQ(Quill_init(&context), 1);
        ASSERT_EQ(Quill_setfunc(&context, "mkrgb", 3, mkrgb, 0), 1);
        context.expr_text = test.call;
        EXPECT_EQ(Quill(&context), 0) << test.call;
        EXPECT_EQ(context.result, test.expected) << test.call;
        Quill_term(&context);
    }
}

// Failing programs: their report lines give the line, the code and the
// inner code.
TEST(ProgramThreads, ReportLinesOfFailingPrograms) {
    const struct {
        const char* program;
        const char* thread0_line;
    } cases[] = {
        // Two values: Quill_getargs misses the comma.
        {"x = 1\nif thread_id = 0 then @pset 1, 2\n",
         "Thread 0 : line     2  ret    -8   ql_ret 0\r\n"},
        // Four values: text is left behind the third.
        {"\n\nif thread_id = 0 then @pset 1, 2, 3, 4\n",
         "Thread 0 : line     3  ret    -8   ql_ret 0\r\n"},
        // An unknown name inside the arguments: the evaluator's code.
        {"if thread_id = 0 then @pset 1, 2, zz\n",
         "Thread 0 : line     1  ret   -21   ql_ret 0\r\n"},
        // mkrgb with two arguments inside an assignment: wrapper and inner code.
        {"if thread_id = 0 then c = mkrgb(1, 2)\n",
         "Thread 0 : line     1  ret  -207   ql_ret -8\r\n"},
        // reject_hex_names: cafeh would hide the literal 0CAFEh.
        {"if thread_id = 0 then cafeh = 1\n",
         "Thread 0 : line     1  ret  -207   ql_ret -6\r\n"},
        // Without its prefix pset reads as a faulty assignment.
        {"if thread_id = 0 then pset 1, 2, 3\n",
         "Thread 0 : line     1  ret  -207   ql_ret -32\r\n"},
    };
    for (const auto& test : cases) {
        ProgramRun run(test.program);
        run.to_end();
        std::string report = run.programs.report();
        EXPECT_EQ(report.substr(0, report.find('\n') + 1), test.thread0_line) << test.program;
        EXPECT_NE(report.find("Thread 1 : line 18446744073709551615  ret     0   ql_ret 0\r\n"),
                  std::string::npos);
        EXPECT_EQ(run.canvas.write_count(), 0u) << test.program;
    }
}

// A program that draws until it is stopped. It makes no variables: a
// variable would be allocated on its thread and released on the test's,
// and the allocation counters are kept per thread.
constexpr const char* endless_program =
    "$again\n"
    "@pset thread_id, thread_id, mkrgb(255, 255, 255)\n"
    "goto again\n";

// Waits until every thread has drawn its pixel.
void wait_until_all_draw(const Canvas& canvas) {
    for (int id = 0; id < thread_count; ++id)
        while (canvas.pixel(id, id) == black) std::this_thread::yield();
}

TEST(ProgramThreads, StopEndsEveryRunningProgramWithMinus900) {
    ProgramRun run(endless_program);
    ASSERT_TRUE(run.programs.start());
    wait_until_all_draw(run.canvas);
    EXPECT_FALSE(run.programs.wait_for_threads(20));
    run.programs.request_stop();
    run.finish();
    std::string report = run.programs.report();
    for (int id = 0; id < thread_count; ++id) {
        EXPECT_EQ(run.programs.result(id), stopped_code);
        EXPECT_GE(run.programs.slot(id).program.error_line, 2);
        EXPECT_LE(run.programs.slot(id).program.error_line, 3);
        EXPECT_NE(report.find("Thread " + std::to_string(id) + " : line     "),
                  std::string::npos);
    }
    EXPECT_EQ(report.find("ret  -900   ql_ret 0\r\n", 0) != std::string::npos, true);
}

TEST(ProgramThreads, CloseProtocolWaitsStopsAndReleases) {
    quill::testing::reset_allocation_counters();
    {
        ProgramRun run(endless_program);
        ASSERT_TRUE(run.programs.start());
        wait_until_all_draw(run.canvas);
        // The close box: the first wait runs out and stops every program,
        // then the retries until they have ended.
        EXPECT_FALSE(run.programs.close(250));
        EXPECT_TRUE(run.programs.stop_requested());
        bool closed = false;
        for (int attempt = 0; attempt < 40 && !closed; ++attempt) closed = run.programs.close(250);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(run.programs.close(0)) << "a second close does nothing";
    }
    // The contexts were made and released on this thread.
    EXPECT_EQ(quill::testing::live_allocations(), 0);
}

TEST(ProgramThreads, DestroyingWhileProgramsRunStopsThem) {
    Canvas canvas;
    EndMessages messages;
    std::string source = endless_program;
    {
        ProgramThreads programs(source.c_str(), source.size(), canvas, messages);
        ASSERT_TRUE(programs.start());
        wait_until_all_draw(canvas);
    }
    messages.wait_for(thread_count);
}

// The thread launcher fails at the n-th thread: the threads already made see
// the stop request at their start, end, and everything is released.
TEST(ProgramThreads, AFailedThreadLeavesNothingBehind) {
    for (int failing = 0; failing < thread_count; ++failing) {
        quill::testing::reset_allocation_counters();
        std::atomic<int> launched = 0;
        ThreadLauncher launch = [&](quill::platform::Thread& thread, std::function<void()> body) {
            if (launched == failing) return false;
            ++launched;
            return create_held_thread(thread, std::move(body));
        };
        ProgramRun run(endless_program);
        EXPECT_FALSE(run.programs.start(launch));
        EXPECT_TRUE(run.programs.stop_requested());
        run.messages.wait_for(failing);
        for (int id = 0; id < failing; ++id)
            EXPECT_EQ(run.programs.result(id), stopped_code) << "thread " << id;
        // Their ends belong to a start that failed: the window hears nothing.
        run.messages.deliver();
        EXPECT_EQ(run.messages.ends, 0);
        EXPECT_EQ(run.canvas.write_count(), 0u);
        EXPECT_EQ(quill::testing::live_allocations(), 0) << "failing thread " << failing;
    }
}

// Every allocation of the set-up fails in turn (a context, a registration):
// start fails and nothing stays allocated, until the set-up needs no more.
TEST(ProgramThreads, AFailedSetUpLeavesNothingBehind) {
    bool started = false;
    for (long failing = 1; !started && failing < 10000; ++failing) {
        quill::testing::reset_allocation_counters();
        {
            ProgramRun run("@pset thread_id, 0, 255\n");
            quill::testing::fail_allocation_at(failing);
            started = run.programs.start();
            quill::testing::fail_allocation_at(0);
            if (started) run.finish();
            else EXPECT_FALSE(run.programs.running());
        }
        EXPECT_EQ(quill::testing::live_allocations(), 0) << "allocation " << failing;
    }
    EXPECT_TRUE(started);
}

// The picture under load: three threads write the same pixels over and over
// while the window's side takes the changes over, as its timer does. Under
// ThreadSanitizer this shows that draw_lock covers every pixel write.
TEST(ProgramThreads, ThreeThreadsDrawIntoOnePicture) {
    ProgramRun run("for n = 1 to 3\n"
            "  for y = 0 to 15\n"
            "    for x = 0 to 63\n"
            "      @pset x, y, mkrgb(x * 4, y * 16, 0)\n"
            "    next\n"
            "  next\n"
            "next\n");
    std::vector<ScreenPixel> screen(size_t{canvas_width} * canvas_height, black);
    ASSERT_TRUE(run.programs.start());
    while (!run.programs.wait_for_threads(0)) run.canvas.take_changes(screen.data(), canvas_width);
    run.finish();
    run.canvas.take_changes(screen.data(), canvas_width);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(screen[size_t(y) * canvas_width + size_t(x)],
                      screen_pixel(uint32_t(x * 4) | uint32_t(y * 16) << 8));
    EXPECT_EQ(screen[size_t(16) * canvas_width], black);
    EXPECT_EQ(run.canvas.write_count(), 3u * 3 * 16 * 64);
    EXPECT_TRUE(run.canvas.take_changes(screen.data(), canvas_width).empty());
}

std::string read_file(const std::string& name) {
    std::string text;
    if (auto whole = quill::platform::read_whole_file(name.c_str())) text.assign(whole->text.get(), whole->length);
    return text;
}

// The picture of a seedless program, as a hash that the test of the Windows
// Parapix computes from its window's screenshot: FNV-1a (64 bits) over the
// bytes red, green, blue of every pixel, row by row. Both compare with the
// same saved value, so the two builds draw the same picture.
TEST(ProgramThreads, TheBandsPictureIsTheOneTheWindowsBuildDraws) {
    const std::string data = QUILL_PARAPIX_DATA_DIR;
    ProgramRun run(read_file(data + "/bands.bas"));
    run.to_end();
    for (int id = 0; id < thread_count; ++id) EXPECT_EQ(run.programs.result(id), 0);
    uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < canvas_height; ++y)
        for (int x = 0; x < canvas_width; ++x) {
            const ScreenPixel pixel = run.canvas.pixel(x, y);
            for (int shift : {16, 8, 0}) {
                hash ^= pixel >> shift & 0xFFu;
                hash *= 1099511628211ull;
            }
        }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    std::string expected = read_file(data + "/bands.fnv");
    EXPECT_EQ(text, expected.substr(0, expected.find('\n')));
}

}  // namespace
}  // namespace parapix
