// window_test.cpp - the console window offscreen: keys go into the queue,
// writes show a closed window again and repaint it, a selection copies as
// text, the view scrolls back into the history, and screenshots of what a
// person sees.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "console_fixture.h"
#include "console_window.h"

using namespace conlib;

namespace {

class Window : public ConsoleFixture {
protected:
    ConsoleWindow* window() { return static_cast<ConsoleWindow*>(handles_.output->window); }

    // Lets the window take posted calls and its repaint timer.
    void settle() {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }

    std::vector<int> queued() {
        std::vector<int> codes;
        for (int code = handles_.input->take_now(); code != 0; code = handles_.input->take_now())
            codes.push_back(code);
        return codes;
    }

    QPoint centre_of(Position cell) {
        return {window()->width() * (2 * cell.column + 1) / (2 * screen_width),
                window()->height() * (2 * cell.row + 1) / (2 * screen_height)};
    }

    // Notches of the mouse wheel: positive turns it away from the user.
    void wheel(int notches) {
        QPoint at = window()->rect().center();
        QWheelEvent event(at, window()->mapToGlobal(at), QPoint(), QPoint(0, notches * 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window(), &event);
    }

    void drag(Position from, Position to) {
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centre_of(from));
        QMouseEvent move(QEvent::MouseMove, centre_of(to), window()->mapToGlobal(centre_of(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window(), &move);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, centre_of(to));
    }

    // The rows that the window shows.
    std::vector<std::string> shown_rows() {
        std::vector<std::string> rows;
        for (int row = 0; row < screen_height; ++row)
            rows.push_back(window()->shown_row(row).toStdString());
        return rows;
    }

    void save(const QString& name) {
        QDir().mkpath(QStringLiteral(CONLIB_SCREENSHOT_DIR));
        ASSERT_TRUE(window()->grab().save(QStringLiteral(CONLIB_SCREENSHOT_DIR "/") + name));
    }

    std::string read_file(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }
};

TEST_F(Window, IsHiddenUntilAProgramWritesAndShowsTheCells) {
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->objectName(), "console");
    EXPECT_FALSE(window()->isVisible());
    ASSERT_EQ(run("@color 10, 4: @print \"hello\""), 0);
    settle();
    EXPECT_TRUE(window()->isVisible());
    QImage image = window()->grab().toImage();
    EXPECT_EQ(image.size(), window()->size());
    // The first cell has the dark red background of colour 4, the next row
    // the black of colour 0.
    int cell_height = image.height() / 25;
    EXPECT_EQ(image.pixel(0, 0), ConsoleWindow::palette_colour(4).rgb());
    EXPECT_EQ(image.pixel(0, cell_height + 1), ConsoleWindow::palette_colour(0).rgb());
}

TEST_F(Window, ClosingHidesItAndTheNextWriteShowsItAgain) {
    ASSERT_EQ(run("@print \"one\""), 0);
    settle();
    ASSERT_TRUE(window()->isVisible());
    window()->close();
    EXPECT_FALSE(window()->isVisible());
    EXPECT_NE(QApplication::instance(), nullptr);
    conlib_write(&handles_, "two\n", 4);
    settle();
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(row(1), "two");
}

TEST_F(Window, KeysGoIntoTheQueueAsCp932Codes) {
    window()->show();
    QTest::keyClicks(window(), QStringLiteral("a1"));
    QTest::keyClick(window(), Qt::Key_Left);
    QTest::keyClick(window(), Qt::Key_Home);
    QTest::keyClick(window(), Qt::Key_Backspace);
    QTest::keyClick(window(), Qt::Key_Return);
    QTest::keyClick(window(), Qt::Key_Escape);
    QKeyEvent kana(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("あ"));
    QApplication::sendEvent(window(), &kana);
    EXPECT_EQ(queued(), (std::vector<int>{'a', '1', key::left, key::home, key::backspace,
                                          key::enter, key::escape, 0x82, 0xA0}));
}

TEST_F(Window, TypedKeysReachAWaitingInputThroughTheWindow) {
    intptr_t result = -1;
    std::thread runner([&] { result = run("@input \"value\"; v"); });
    for (int tries = 0; tries < 500 && !handles_.input->is_waiting(); ++tries) QTest::qWait(10);
    QTest::keyClicks(window(), QStringLiteral("6*7"));
    QTest::keyClick(window(), Qt::Key_Return);
    runner.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(value("v"), 42);
    settle();
    EXPECT_TRUE(window()->isVisible());
}

TEST_F(Window, ASelectionCopiesAsText) {
    ASSERT_EQ(run("@print \"first line   \"\n@print \"二行目 second\""), 0);
    settle();
    QPoint first_cell(2, 2);
    QPoint later_cell(window()->width() * 9 / 80 + 2, window()->height() / 25 + 2);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, first_cell);
    QMouseEvent move(QEvent::MouseMove, later_cell, window()->mapToGlobal(later_cell),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window(), &move);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, later_cell);
    EXPECT_EQ(window()->selected_text(), QStringLiteral("first line\n二行目 sec"));
    save(QStringLiteral("console-selection.png"));

    QTest::keyClick(window(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first line\n二行目 sec"));
    EXPECT_TRUE(queued().empty());  // the copy gave no key to the program
    QTest::keyClick(window(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(queued(), (std::vector<int>{3}));  // without a selection it is Ctrl+C
}

TEST_F(Window, AProgramThatPrintsFastIsNotHeldUpAndTheLastLinesShow) {
    std::thread runner([&] {
        run("for i = 1 to 20000: @print \"line \"; i: next");
    });
    // The window keeps painting while the program prints.
    while (runner.joinable()) {
        QApplication::processEvents();
        if (handles_.output->read([](const Screen& screen) { return screen.scroll_count(); }) >= 19976u) {
            runner.join();
        }
    }
    settle();
    EXPECT_EQ(row(23), "line 20000");
    EXPECT_EQ(window()->selected_text(), QString());
    window()->select_all();
    EXPECT_TRUE(window()->selected_text().endsWith(QStringLiteral("line 20000")));
}

// After 100 lines, 76 are in the history and the screen starts with
// line 77; a view scrolled back by n rows starts with line 77 - n.
std::vector<std::string> lines_from(int first) {
    std::vector<std::string> rows;
    for (int line = first; line < first + screen_height; ++line)
        rows.push_back(line <= 100 ? "line " + std::to_string(line) : "");
    return rows;
}

// Whether the right edge shows a scroll bar that a person sees: a white
// thumb on a track at least 10 pixels wide that stands out from the black
// (the lines here are too short to reach the last columns).
bool shows_scroll_bar(const QImage& image) {
    int thumb_row = -1;
    for (int y = 0; y < image.height() && thumb_row < 0; ++y)
        if (image.pixel(image.width() - 5, y) == ConsoleWindow::palette_colour(15).rgb()) thumb_row = y;
    if (thumb_row < 0) return false;
    int track_row = thumb_row > image.height() / 2 ? 0 : image.height() - 1;
    for (int x = image.width() - 10; x < image.width(); ++x)
        if (qGray(image.pixel(x, track_row)) < 96) return false;
    return true;
}

TEST_F(Window, TheWheelAndShiftPageUpScrollIntoTheHistoryAndATypedKeyReturns) {
    ASSERT_EQ(run("for i = 1 to 100: @print \"line \"; i: next"), 0);
    settle();
    const int notch = QApplication::wheelScrollLines();
    struct Step {
        const char* what;
        std::function<void()> act;
        int rows_back;
    };
    auto shifted = [this](Qt::Key key) {
        return [this, key] { QTest::keyClick(window(), key, Qt::ShiftModifier); };
    };
    const Step steps[] = {
        {"live", [] {}, 0},
        {"wheel away", [&] { wheel(1); }, notch},
        {"Shift+PageUp", shifted(Qt::Key_PageUp), notch + 24},
        {"Shift alone", shifted(Qt::Key_Shift), notch + 24},
        {"wheel past the oldest row", [&] { wheel(100); }, 76},
        {"Shift+PageDown", shifted(Qt::Key_PageDown), 52},
        {"wheel towards", [&] { wheel(-1); }, 52 - notch},
        {"a typed key", [&] { QTest::keyClick(window(), Qt::Key_X); }, 0},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(window()->rows_back(), step.rows_back) << step.what;
        EXPECT_EQ(shown_rows(), lines_from(77 - step.rows_back)) << step.what;
        EXPECT_EQ(shows_scroll_bar(window()->grab().toImage()), step.rows_back > 0) << step.what;
    }
    // The key still went to the program; the scrolling keys did not.
    EXPECT_EQ(queued(), (std::vector<int>{'x'}));
}

TEST_F(Window, OutputWhileScrolledBackKeepsTheViewAndTheSelectionOnTheirRows) {
    ASSERT_EQ(run("for i = 1 to 100: @color 9 + i % 7: @print \"行 \"; i: next"), 0);
    settle();
    QTest::keyClick(window(), Qt::Key_PageUp, Qt::ShiftModifier);
    ASSERT_EQ(window()->rows_back(), 24);
    ASSERT_EQ(window()->shown_row(0), QStringLiteral("行 53"));
    // From the history into the live screen (whose first row is line 77).
    drag({0, 22}, {3, 24});
    const QString selected = QStringLiteral("行 75\n行 76\n行 7");
    EXPECT_EQ(window()->selected_text(), selected);

    ASSERT_EQ(run("for i = 101 to 130: @color 9 + i % 7: @print \"行 \"; i: next"), 0);
    settle();
    // 30 more rows scrolled off under the view, which stayed on its rows.
    EXPECT_EQ(window()->rows_back(), 54);
    EXPECT_EQ(window()->shown_row(0), QStringLiteral("行 53"));
    EXPECT_EQ(window()->shown_row(24), QStringLiteral("行 77"));
    EXPECT_EQ(window()->selected_text(), selected);
    // The selection is painted on the same cells: the blank after 行 shows
    // the row's yellow (75 mod 7 = 5, 9 + 5 = 14) as its background.
    QImage image = window()->grab().toImage();
    QPoint blank_selected = centre_of({2, 22});
    QPoint blank_above = centre_of({2, 21});
    EXPECT_EQ(image.pixel(blank_selected), ConsoleWindow::palette_colour(14).rgb());
    EXPECT_EQ(image.pixel(blank_above), ConsoleWindow::palette_colour(0).rgb());
    save(QStringLiteral("console-scrollback.png"));

    // Copying from the history leaves the view where it is.
    QTest::keyClick(window(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), selected);
    EXPECT_EQ(window()->rows_back(), 54);

    // Select all takes the history too.
    window()->select_all();
    EXPECT_TRUE(window()->selected_text().startsWith(QStringLiteral("行 1\n行 2\n")));
    EXPECT_TRUE(window()->selected_text().endsWith(QStringLiteral("行 129\n行 130")));
}

// The console after the sample programs of examples/qldesk, for the docs.
TEST_F(Window, ScreenshotsOfTheSamplePrograms) {
    // The guessing game draws 42 first with the seed 1.
    program_.apply_random_seed = 1;
    program_.random_seed = 1;
    for (const char* name : {"console_table.bas", "console_menu.bas", "console_guess.bas"}) {
        std::string source = read_file(std::string(QUILL_EXAMPLES_DIR "/qldesk/") + name);
        ASSERT_FALSE(source.empty()) << name;
        if (std::string(name) == "console_menu.bas") type("", {'2', 'q'});
        if (std::string(name) == "console_guess.bas") {
            type("50");
            type("25");
            type("6*7");
        }
        source_ = source;
        program_.source = source_.c_str();
        program_.source_length = source_.size();
        ASSERT_EQ(Quill_BASIC(context_.get(), &program_), 0) << name;
        settle();
        save(QString::fromLatin1(name).replace(QStringLiteral(".bas"), QStringLiteral(".png")));
    }
}

}  // namespace
