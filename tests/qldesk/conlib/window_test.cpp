// window_test.cpp - the console window offscreen: keys go into the queue,
// writes show a closed window again and repaint it, a selection copies as
// text, and screenshots of what a person sees.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <fstream>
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
