// through_qldesk_test.cpp - the graphics and file statements in program
// files run through qldesk's real run cycle: the picture in qldesk's own
// graphics window, the reports of gfxlib's and filelib's codes, and files
// that are complete after a failed and after a stopped run.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <sstream>

#include "box_watcher.h"
#include "canvas.h"
#include "desk.h"
#include "program_files.h"

namespace {

using qldesk::Desk;

class ThroughQldesk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desk.open(nullptr));
        // The graphics window is checked only after the GUI has had time to run, so a missing
        // window fails the fixture rather than each test.
        let_gui_run(50);  // the graphics window is made on the GUI thread
        ASSERT_NE(desk.graphics_window(), nullptr);
    }

    // The program text always goes to program.bas through ProgramFiles and runs through run_file;
    // when no result comes back, the failed expectation is recorded and 1 is returned so the
    // caller still has a number to compare.
    intptr_t run(const std::string& text) {
        auto result = desk.run_file(files.write("program.bas", text));
        EXPECT_TRUE(result.has_value());
        return result.value_or(1);
    }

    // Pumps the Qt event queue for the given time, at most 5 ms per processEvents call with a 1 ms
    // sleep between calls, so queued GUI work such as repaints happens before the test looks.
    static void let_gui_run(int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }

    // An unreadable or absent file gives "(missing)", which fails the content checks below instead
    // of ending the test.
    std::string contents(const char* name) {
        QFile file(files.path(name));
        if (!file.open(QIODevice::ReadOnly)) return "(missing)";
        return file.readAll().toStdString();
    }

    // The report box of the run, which must exist.
    std::string report() {
        // Exactly one box is expected; when none was shown the text is empty, so each later find
        // check fails.
        EXPECT_EQ(boxes.seen().size(), 1u);
        return boxes.seen().empty() ? std::string() : boxes.seen().back().text;
    }

    // True only when every slot in the desk's filelib table is null, which means the run closed
    // each file it had opened.
    bool all_files_closed() {
        for (filelib_file* file : desk.files().files)
            if (file != nullptr) return false;
        return true;
    }

    // desk is declared last, so it is built after and destroyed before the watcher and the file
    // helper.
    BoxWatcher boxes;
    ProgramFiles files;
    Desk desk;
};

TEST_F(ThroughQldesk, TheWindowShowsWhatTheProgramDrew) {
    // The program paints the whole window blue, a red square from 10,10, and a green pixel at the
    // bottom-right corner; the checks below read 639,479 there, which assumes a 640 by 480 window,
    // and compare ARGB values with full alpha.
    ASSERT_EQ(run("@gcls mkrgb(0, 0, 255)\n"
                  "@fillrect 10, 10, 20, 20, mkrgb(255, 0, 0)\n"
                  "@pset win_width - 1, win_height - 1, mkrgb(0, 255, 0)\n"),
              0);
    let_gui_run(80);
    // grab renders the widget as it would be painted, so the check covers what the window shows,
    // not only the data behind it.
    QImage shown = desk.graphics_window()->grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(shown.pixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(shown.pixel(639, 479), 0xFF00FF00u);
    // A normal end with show_time off shows no box at all.
    EXPECT_TRUE(boxes.seen().empty());
}

// Each row pairs a failing program with three texts its report must contain; the library text
// comes from gfxlib_message or filelib_message, so the check follows those tables. The third row
// expects both -207 and -5102 in one report, so a library code raised inside an expression reaches
// the report with its own message.
TEST_F(ThroughQldesk, ReportsShowTheLibrariesOwnMessages) {
    struct Row {
        const char* source;
        const char* parts[3];
    } rows[] = {
        {"x = 1\n@pset 1, 1, -1", {"-5201", gfxlib_message(-5201), "行 2"}},
        {"@open \"none.dat\" for input as 1", {"-5104", filelib_message(-5104), "行 1"}},
        {"x = fsize(4)", {"-207", "-5102", filelib_message(-5102)}},
    };
    for (const Row& row : rows) {
        // Cleared per row so report() sees only this run's box.
        boxes.clear();
        EXPECT_NE(run(row.source), 0) << row.source;
        std::string text = report();
        for (const char* part : row.parts) EXPECT_NE(text.find(part), std::string::npos) << text;
    }
}

TEST_F(ThroughQldesk, AFailedRunLeavesItsFilesComplete) {
    // 500 lines are written and then the open of a missing file fails the run; the last line
    // checked below holds 500 / 7 printed to 15 significant digits.
    EXPECT_EQ(run("@open \"out.dat\" for output as 1\n"
                  "for i = 1 to 500 : @write 1, i, i / 7 : next\n"
                  "@open \"missing.dat\" for input as 2\n"),
              -5104);
    // The failed run still closed file 1, so all of its buffered lines reached the disk.
    EXPECT_TRUE(all_files_closed());
    std::string written = contents("out.dat");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 500);
    EXPECT_NE(written.find("\n500,71.4285714285714"), std::string::npos);
    EXPECT_TRUE(written.ends_with("\n"));
    // A failed open for input creates no file.
    EXPECT_FALSE(QFile::exists(files.path("missing.dat")));

    // The same numbers come back in the next run, exactly.
    boxes.clear();
    // Any mismatch takes "end" and finishes with 0, so -207 from the division can only come after
    // all 500 pairs matched; q is compared with i / 7 for equality, so the written text must read
    // back as the same double.
    EXPECT_EQ(run("@open \"out.dat\" for input as 1\n"
                  "for i = 1 to 500\n"
                  "  @read 1, n, q\n"
                  "  if n <> i then end\n"
                  "  if q <> i / 7 then end\n"
                  "next\n"
                  "ok = 1 / 0\n"),
              -207);  // reached only when every value matched
}

TEST_F(ThroughQldesk, AStoppedRunLeavesItsFilesComplete) {
    // An endless loop: each pass writes the next integer to file 3 and sets one pixel, and "goto
    // again" jumps back to the $again label.
    ASSERT_TRUE(desk.start_run(files.write("program.bas",
                                           "@open \"stop.dat\" for output as 3\n"
                                           "i = 0\n"
                                           "$again\n"
                                           "i = i + 1\n"
                                           "@write 3, i\n"
                                           "@pset i % 640, i / 640 % 480, 255\n"
                                           "goto again\n")));
    // The run goes on for about 300 ms while GUI events are still processed.
    let_gui_run(300);
    desk.request_stop();
    // The stop shows as -900 once the desk is idle again; a 10 s wait bounds a stop that never
    // lands.
    ASSERT_TRUE(desk.wait_until_idle(10000));
    EXPECT_EQ(desk.state().last_result, -900);
    EXPECT_TRUE(all_files_closed());
    std::istringstream lines(contents("stop.dat"));
    int expected = 1;
    // Each line must be the next integer from 1, with no gap and no cut-off last line; afterwards
    // expected is one past the number of lines read.
    for (std::string line; std::getline(lines, line); ++expected) ASSERT_EQ(line, std::to_string(expected));
    // More than ten lines shows the loop ran a while before the stop.
    EXPECT_GT(expected, 10);
    // The final newline shows the stop did not cut a write in half.
    EXPECT_TRUE(contents("stop.dat").ends_with("\n"));
}

}  // namespace
