// gfxlib_test.cpp - the drawing statements in real BASIC programs, checked
// pixel by pixel against small expected pictures ("#" drawn, "." black),
// their result codes, mkrgb, and the window: it shows the image, repaints
// while another thread draws, saves PNGs and goes away without deadlock.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeySequence>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "canvas.h"
#include "desk_host.h"
#include "load_source.h"
#include "window.h"

namespace {

using desk_test::DeskHost;
using quill::gfx::canvas;

// The picture's rows from (x, y) on, w x h pixels: "#" where a pixel is not
// black, "." where it is.
std::string region(int x, int y, int width, int height) {
    QImage image = canvas().snapshot();
    std::string rows;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column)
            rows += (image.pixel(column, row) & 0xFFFFFF) != 0 ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

class GfxlibTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host_.run("@gcls").code, 0); }

    void draw(const std::string& source) {
        auto outcome = host_.run(source);
        ASSERT_EQ(outcome.code, 0) << source << " (line " << outcome.line << ")";
    }

    DeskHost host_;
};

struct Scene {
    const char* name;
    const char* source;
    int x, y, width, height;
    const char* expected;
};

void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

class SceneTest : public GfxlibTest, public ::testing::WithParamInterface<Scene> {};

TEST_P(SceneTest, DrawsExactlyThesePixels) {
    const Scene& scene = GetParam();
    draw(scene.source);
    EXPECT_EQ("\n" + region(scene.x, scene.y, scene.width, scene.height), scene.expected)
        << scene.source;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SceneTest,
    ::testing::Values(
        // Both ends of a line belong to it, in either direction.
        Scene{"ShallowLine", "@line 1, 1, 6, 3, 255", 0, 0, 8, 5, R"(
........
.##.....
...##...
.....##.
........
)"},
        Scene{"ShallowLineBackwards", "@line 6, 3, 1, 1, 255", 0, 0, 8, 5, R"(
........
.##.....
...##...
.....##.
........
)"},
        Scene{"SteepLine", "@line 2, 0, 1, 4, 255", 0, 0, 4, 5, R"(
..#.
..#.
..#.
.#..
.#..
)"},
        Scene{"OnePixelLine", "@line 2, 2, 2, 2, 255", 0, 0, 4, 4, R"(
....
....
..#.
....
)"},
        Scene{"RectFromAnyCorners", "@rect 5, 3, 1, 1, 255", 0, 0, 7, 5, R"(
.......
.#####.
.#...#.
.#####.
.......
)"},
        Scene{"FillRect", "@fillrect 1, 1, 3, 2, 255", 0, 0, 5, 4, R"(
.....
.###.
.###.
.....
)"},
        Scene{"Circle", "@circle 4, 4, 3, 255", 0, 0, 9, 9, R"(
.........
...###...
..#...#..
.#.....#.
.#.....#.
.#.....#.
..#...#..
...###...
.........
)"},
        Scene{"FillCircleCoversItsOutline", "@fillcircle 4, 4, 3, 255", 0, 0, 9, 9, R"(
.........
...###...
..#####..
.#######.
.#######.
.#######.
..#####..
...###...
.........
)"},
        Scene{"CircleOfRadiusZeroIsAPixel", "@circle 1, 1, 0, 255", 0, 0, 3, 3, R"(
...
.#.
...
)"},
        // Angles run counterclockwise from three o'clock: 0 to 90 is the
        // upper right quarter.
        Scene{"FillPieQuarter", "@fillpie 1, 5, 4, 0, 90, 255", 0, 0, 7, 7, R"(
.......
.###...
.####..
.#####.
.#####.
.#####.
.......
)"},
        Scene{"PieQuarter", "@pie 1, 5, 4, 0, 90, 255", 0, 0, 7, 7, R"(
.......
.###...
.#..#..
.#...#.
.#...#.
.#####.
.......
)"},
        Scene{"PieAcrossZero", "@fillpie 3, 3, 2, 270, 90, 255", 0, 0, 7, 7, R"(
.......
...##..
...###.
...###.
...###.
...##..
.......
)"},
        // Clipping: shapes partly outside keep the pixels inside.
        Scene{"FillRectOverTheCorner", "@fillrect -10, -10, 2, 1, 255", 0, 0, 5, 3, R"(
###..
###..
.....
)"},
        Scene{"CircleOverTheEdge", "@circle 0, 2, 2, 255", 0, 0, 4, 6, R"(
##..
..#.
..#.
..#.
##..
....
)"},
        Scene{"HugeLineIsClippedNotBent", "@line -1e9, -1e9, 1e9, 1e9, 255", 0, 0, 4, 4, R"(
#...
.#..
..#.
...#
)"},
        Scene{"FarValuesAreHarmless", "@line -1e300, 2, 1e300, 2, 255 : @pset 1e300, -5, 255", 0, 1, 3, 3, R"(
...
###
...
)"},
        // fill paints the area of one colour around the point: inside a
        // closed outline it stays inside, through a gap it leaks out.
        Scene{"FillInsideAClosedShape", "@rect 1, 1, 5, 4, 255 : @fill 3, 2, 255", 0, 0, 7, 6, R"(
.......
.#####.
.#####.
.#####.
.#####.
.......
)"},
        Scene{"FillLeaksOutOfAnOpenShape",
              "@line 1, 1, 5, 1, 255 : @line 1, 1, 1, 4, 255 : @line 5, 1, 5, 4, 255 : @fill 3, 2, 255",
              0, 0, 7, 6, R"(
#######
#######
#######
#######
#######
#######
)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GfxlibTest, ColoursArePutAsWindowsValuesSay) {
    draw("@gcls mkrgb(1, 2, 3)\n@pset 5, 5, 255\n@pset 6, 5, mkrgb(0, 255, 0)\n@pset 7, 5, 16711680");
    QImage image = canvas().snapshot();
    EXPECT_EQ(image.pixel(0, 0), 0xFF010203u);
    EXPECT_EQ(image.pixel(639, 479), 0xFF010203u);
    EXPECT_EQ(image.pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(6, 5), 0xFF00FF00u);
    EXPECT_EQ(image.pixel(7, 5), 0xFF0000FFu);
}

TEST_F(GfxlibTest, MkrgbTruncatesAndClampsEachComponent) {
    struct Row {
        const char* expression;
        double value;
    } rows[] = {
        {"mkrgb(255, 0, 0)", 255},          {"mkrgb(0, 255, 0)", 65280},
        {"mkrgb(0, 0, 255)", 16711680},     {"mkrgb(255, 255, 255)", 16777215},
        {"mkrgb(1.9, 2.5, -0.5)", 1 + 512}, {"mkrgb(300, -5, 1e300)", 255 + 255 * 65536},
    };
    for (const Row& row : rows) {
        host_.context().expr_text = row.expression;
        ASSERT_EQ(Quill(&host_.context()), 0) << row.expression;
        EXPECT_EQ(host_.context().result, row.value) << row.expression;
    }
}

TEST_F(GfxlibTest, TextIsDrawnSharpInItsColourWithPrintItems) {
    draw("x = 42\n@textout 10, 20, mkrgb(255, 255, 0), \"x = \"; x");
    QImage image = canvas().snapshot();
    int drawn = 0, left = 640, top = 480;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            if (pixel == 0) continue;
            // No smoothing: every pixel is the text's colour or untouched.
            ASSERT_EQ(pixel, 0xFFFF00u) << x << "," << y;
            ++drawn;
            left = std::min(left, x);
            top = std::min(top, y);
        }
    EXPECT_GT(drawn, 30);
    EXPECT_GE(left, 10);
    EXPECT_GE(top, 20);
    EXPECT_LT(left, 14);
    EXPECT_LT(top, 26);
}

TEST_F(GfxlibTest, JapaneseTextIsConverted) {
    // 日本 in cp932.
    draw("@textout 0, 0, 255, \"\x93\xFA\x96\x7B\"");
    EXPECT_NE(region(0, 0, 24, 14).find('#'), std::string::npos);
}

TEST_F(GfxlibTest, TextAsLongAsABillionSpacesIsCutWhereItCanNoLongerShow) {
    draw("@textout 0, 0, 255, \"|\"; insspc 2000000000; \"|\"");
    // The first bar, and nothing of the second, which would start far to the right.
    EXPECT_NE(region(0, 0, 8, 14).find('#'), std::string::npos);
    EXPECT_EQ(region(8, 0, 632, 14).find('#'), std::string::npos);
}

struct ErrorCase {
    const char* name;
    const char* source;
    intptr_t code;
};

void PrintTo(const ErrorCase& row, std::ostream* out) { *out << row.name; }

class GfxlibErrorTest : public GfxlibTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(GfxlibErrorTest, GivesItsCodeAndDrawsNothing) {
    const ErrorCase& row = GetParam();
    uint64_t before = canvas().drawings();
    auto outcome = host_.run(std::string("x = 1\n") + row.source);
    EXPECT_EQ(outcome.code, row.code);
    EXPECT_EQ(outcome.line, 2);
    EXPECT_EQ(canvas().drawings(), before);
    if (row.code <= -5200) {
        EXPECT_NE(gfxlib_message(row.code), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, GfxlibErrorTest,
    ::testing::Values(ErrorCase{"NegativeColour", "@pset 1, 1, -1", -5201},
                      ErrorCase{"ColourTooLarge", "@line 0, 0, 9, 9, 16777216", -5201},
                      ErrorCase{"GclsColour", "@gcls 2^24", -5201},
                      ErrorCase{"NegativeRadius", "@circle 5, 5, -1, 255", -5202},
                      ErrorCase{"NegativePieRadius", "@fillpie 5, 5, -3, 0, 90, 255", -5202},
                      ErrorCase{"TooFew", "@rect 1, 2, 3", -5203},
                      ErrorCase{"TooMany", "@pset 1, 2, 3, 4", -5203},
                      ErrorCase{"TextoutWithoutText", "@textout 1, 2, 3", -5203},
                      ErrorCase{"BadExpression", "@fill 1/0, 2, 3", -2},
                      ErrorCase{"BadTextItem", "@textout 1, 2, 3, \"a\" 5", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GfxlibMessages, EveryCodeHasAMessage) {
    for (intptr_t code = -5201; code >= -5203; --code) EXPECT_NE(gfxlib_message(code), nullptr);
    EXPECT_EQ(gfxlib_message(-5200), nullptr);
    EXPECT_EQ(gfxlib_message(-5204), nullptr);
}

// The real window on the GUI thread, with grpWindow on a thread of its own
// as qldesk starts it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        params_ = {nullptr, nullptr, &window_, "QL BASIC", 640, 480};
        thread_ = std::thread([this] { grpWindow(&params_); });
        QElapsedTimer timer;
        timer.start();
        while (window_ == nullptr && timer.elapsed() < 5000) QApplication::processEvents();
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        grp_destroy(window_);
        thread_.join();  // would hang if grpWindow did not return
    }

    // Lets the GUI thread run for a while (the repaint timer fires meanwhile).
    static void let_gui_run(int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // The window as shown once its repaint timer has caught up with the
    // canvas; on a loaded machine that may take longer than a few frames.
    QImage shown_when_painted() {
        QElapsedTimer timer;
        timer.start();
        QImage shown;
        do {
            let_gui_run(20);
            shown = window_->grab().toImage().convertToFormat(QImage::Format_RGB32);
        } while (shown != canvas().snapshot() && timer.elapsed() < 5000);
        return shown;
    }

    graphics_params params_{};
    QWidget* window_ = nullptr;
    std::thread thread_;
};

TEST_F(WindowTest, ShowsTheImageDrawnFromAnotherThread) {
    EXPECT_EQ(window_->windowTitle(), "QL BASIC");
    EXPECT_EQ(window_->size(), QSize(640, 480));
    EXPECT_TRUE(window_->isVisible());

    // The run thread draws and never waits for the GUI thread: it finishes
    // while the GUI thread is not even looking.
    std::thread run([] {
        DeskHost host;
        host.run("@gcls mkrgb(0, 0, 80)\n@fillcircle 320, 240, 100, mkrgb(255, 200, 0)\n"
                 "@line 0, 0, 639, 479, 255");
    });
    run.join();
    EXPECT_EQ(shown_when_painted(), canvas().snapshot());
}

TEST_F(WindowTest, RepaintsWhileAProgramKeepsDrawing) {
    // A long drawing run on its own thread: the window catches up with the
    // image over and over while the run goes on.
    std::atomic<bool> done{false};
    std::thread run([&] {
        DeskHost host;
        host.run("@gcls\n"
                 "for k = 0 to 255 step 8\n"
                 "  for y = 0 to 479 : @line 0, y, 639, y, mkrgb(k, y % 256, 255 - k) : next\n"
                 "next");
        done = true;
    });
    QElapsedTimer running;
    running.start();
    int changes_seen = 0;
    QImage last = window_->grab().toImage();
    while (!done) {
        let_gui_run(30);
        QImage shown = window_->grab().toImage();
        if (shown != last) ++changes_seen;
        last = shown;
    }
    qint64 run_time = running.elapsed();
    run.join();
    EXPECT_EQ(shown_when_painted(), canvas().snapshot());
    // How many frames there are depends on the machine; a run this long
    // must show some in between.
    if (run_time > 300) {
        EXPECT_GE(changes_seen, 2) << run_time << " ms";
    }
}

TEST_F(WindowTest, AClosedWindowComesBackWhenTheNextRunDraws) {
    window_->close();
    let_gui_run(20);
    ASSERT_FALSE(window_->isVisible());
    DeskHost host;
    ASSERT_EQ(host.run("x = 1").code, 0);  // a run that does not draw leaves it closed
    let_gui_run(20);
    EXPECT_FALSE(window_->isVisible());
    ASSERT_EQ(host.run("@pset 1, 1, 255").code, 0);
    let_gui_run(20);
    EXPECT_TRUE(window_->isVisible());
}

TEST_F(WindowTest, SaveImageWritesAPngOfThePicture) {
    DeskHost host;
    ASSERT_EQ(host.run("@gcls 255\n@fillrect 10, 10, 20, 20, mkrgb(0, 255, 0)").code, 0);
    QString path = QDir::temp().filePath("gfxlib_test_saved.png");
    QFile::remove(path);
    quill::gfx::set_save_name_chooser([&](QWidget*) { return path; });

    // The context menu offers the action, and Ctrl+S triggers it.
    ASSERT_FALSE(window_->actions().isEmpty());
    EXPECT_EQ(window_->actions().first()->text(), QString::fromUtf8("画像を保存…"));
    EXPECT_EQ(window_->contextMenuPolicy(), Qt::ActionsContextMenu);
    window_->activateWindow();
    QTest::keyClick(window_, Qt::Key_S, Qt::ControlModifier);
    if (!QFile::exists(path)) window_->actions().first()->trigger();  // no focus offscreen
    QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), canvas().snapshot());
    QFile::remove(path);

    // A cancelled dialog writes nothing.
    quill::gfx::set_save_name_chooser([](QWidget*) { return QString(); });
    window_->actions().first()->trigger();
    EXPECT_FALSE(QFile::exists(path));
}

// The example programs, run from a scratch copy of their folder as qldesk
// runs them (their directory current); the window is saved as a screenshot.
TEST_F(WindowTest, ExamplesDrawTheirPictures) {
    namespace fs = std::filesystem;
    fs::path scratch = fs::temp_directory_path() / "gfxlib_test_examples";
    fs::remove_all(scratch);
    fs::copy(QUILL_EXAMPLES_DIR, scratch);
    fs::path previous = fs::current_path();
    fs::current_path(scratch);
    fs::create_directories(QUILL_SCREENSHOT_DIR);

    DeskHost host;
    for (const char* name : {"mandelbrot", "plot", "write_sales", "barchart"}) {
        auto source = quill::host::load_source((std::string(name) + ".bas").c_str());
        ASSERT_TRUE(source.has_value()) << name;
        auto outcome = host.run(source->text.get());
        EXPECT_EQ(outcome.code, 0) << name << " line " << outcome.line;
        if (std::string(name) == "write_sales") {
            EXPECT_TRUE(fs::exists("sales.dat"));
            continue;
        }
        QImage shown = shown_when_painted();
        EXPECT_EQ(shown, canvas().snapshot()) << name;
        shown.save(QString::fromStdString(std::string(QUILL_SCREENSHOT_DIR) + "/gfx-" + name + ".png"));
    }
    fs::current_path(previous);
    fs::remove_all(scratch);
}

TEST(WindowLifetime, APictureDrawnBeforeTheWindowIsMadeIsKept) {
    // qldesk may start a run before the GUI thread has made the window.
    DeskHost host;
    ASSERT_EQ(host.run("@gcls mkrgb(255, 255, 255)\n@pset 3, 3, 255").code, 0);
    QWidget* window = nullptr;
    graphics_params params{nullptr, nullptr, &window, "QL BASIC", 640, 480};
    std::thread thread([&] { grpWindow(&params); });
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_NE(window, nullptr);
    QImage shown = window->grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(shown.pixel(3, 3), 0xFFFF0000u);
    grp_destroy(window);
    thread.join();
}

TEST(WindowLifetime, DestroyBeforeTheWindowExistsEndsTheThread) {
    // qldesk may close before the GUI thread has made the window.
    QWidget* window = nullptr;
    graphics_params params{nullptr, nullptr, &window, "QL BASIC", 640, 480};
    grp_destroy(nullptr);
    std::thread thread([&] { grpWindow(&params); });
    thread.join();
    QApplication::processEvents();
    EXPECT_EQ(window, nullptr);

    // And after the thread started but before the GUI thread made it.
    std::thread second([&] { grpWindow(&params); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    grp_destroy(nullptr);
    second.join();
    QApplication::processEvents();
    EXPECT_EQ(window, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Test discovery starts this program without CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
