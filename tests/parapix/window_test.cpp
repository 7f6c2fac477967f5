// window_test.cpp - the Parapix window, offscreen: a real basic_mt.bas run
// to its report, the click that stops every program, the close box while
// programs run, what the window looks like, where the report opens, and the
// start-up failures with their messages. Screenshots go to the build tree.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "app.h"
#include "memory.h"
#include "window.h"

namespace parapix {
namespace {

// What a message box said when it came up.
struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
};

// Answers every message box that comes up with its OK button, after
// noting what it said (and calling on_box, while it is still up).
class MessageBoxWatcher {
public:
    explicit MessageBoxWatcher(std::function<void(QMessageBox*)> on_box = {})
        : on_box_(std::move(on_box)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(10);
    }
    const std::vector<ShownBox>& boxes() const { return boxes_; }

private:
    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == last_) return;
        last_ = box;
        boxes_.push_back({box->windowTitle(), box->text(), box->icon()});
        if (on_box_) on_box_(box);
        box->button(QMessageBox::Ok)->click();
    }

    std::function<void(QMessageBox*)> on_box_;
    QTimer timer_;
    QMessageBox* last_ = nullptr;
    std::vector<ShownBox> boxes_;
};

void save_screenshot(QWidget* widget, const char* name) {
    QDir().mkpath(QUILL_SCREENSHOT_DIR);
    widget->grab().save(QString(QUILL_SCREENSHOT_DIR "/") + name);
}

// A scratch directory that is the current directory while the test runs.
class InScratchDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(scratch_.path());
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    void write_source(const QByteArray& bytes) {
        QFile file(QString::fromLatin1(source_file_name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    QTemporaryDir scratch_;
    QString previous_;
};

Window* parapix_window() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<Window*>(widget)) return window;
    return nullptr;
}

// Each thread marks its own pixel in row 0 with its thread_id and
// thread_cnt, then shades every third row from its own.
constexpr char marker_program[] =
    "@pset thread_id, 0, mkrgb(thread_id * 100 + 1, thread_cnt * 50, 255)\r\n"
    "for y = 2 + thread_id to win_height - 1 step thread_cnt\r\n"
    "  for x = 0 to win_width - 1\r\n"
    "    @pset x, y, mkrgb(x * 255 / win_width, y * 255 / win_height, 90 * thread_id)\r\n"
    "  next\r\n"
    "next\r\n";

TEST_F(InScratchDirectory, ARealBasicMtRunsToItsReport) {
    write_source(marker_program);
    QString title_at_report;
    QImage screen_at_report;
    MessageBoxWatcher watcher([&](QMessageBox* box) {
        Window* window = parapix_window();
        ASSERT_NE(window, nullptr);
        title_at_report = window->windowTitle();
        screen_at_report = window->screen().copy();
        save_screenshot(window, "parapix-finished.png");
        save_screenshot(box, "parapix-report.png");
        // The person reads the report, then closes the window.
        QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
    });
    EXPECT_EQ(run_parapix(), 0);

    ASSERT_EQ(watcher.boxes().size(), 1u);
    const ShownBox& report = watcher.boxes()[0];
    EXPECT_EQ(report.caption, "Parapix");
    EXPECT_EQ(report.icon, QMessageBox::Information);
    // The report as shown: CR LF became line breaks, spaces do not break.
    QString expected = QString::fromLatin1(
        "Thread 0 : line 18446744073709551615  ret     0   ql_ret 0\n"
        "Thread 1 : line 18446744073709551615  ret     0   ql_ret 0\n"
        "Thread 2 : line 18446744073709551615  ret     0   ql_ret 0");
    expected.replace(QLatin1Char(' '), QChar(0x00A0));
    EXPECT_EQ(report.text, expected);
    EXPECT_EQ(title_at_report, QString::fromUtf8("Parapix - 停止"));

    // What reached the screen: each thread's marker and rows.
    for (int id = 0; id < thread_count; ++id) {
        EXPECT_EQ(screen_at_report.pixel(id, 0), qRgb(id * 100 + 1, 150, 255)) << "thread " << id;
        int y = 2 + id;
        EXPECT_EQ(screen_at_report.pixel(320, y), qRgb(127, y * 255 / 480, 90 * id));
    }
    EXPECT_EQ(screen_at_report.pixel(3, 0), qRgb(0, 0, 0));
    EXPECT_EQ(screen_at_report.pixel(639, 479), qRgb(254, 254, 90 * (477 % 3)));
    EXPECT_EQ(parapix_window(), nullptr);
}

// Draws for ever, a pixel per thread at a time.
constexpr char endless_program[] =
    "$again\n"
    "@pset thread_id, thread_id, mkrgb(255, 255, 255)\n"
    "goto again\n";

TEST(Window, LooksLikeParapixAndStartsBlack) {
    const char idle[] = "$again\ngoto again\n";
    auto window = Window::create(idle, sizeof idle - 1);
    ASSERT_TRUE(window);
    window->show();
    EXPECT_EQ(window->windowTitle(), "Parapix");
    EXPECT_EQ(window->minimumSize(), QSize(640, 480));
    EXPECT_EQ(window->maximumSize(), QSize(640, 480));
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    QTest::qWait(3 * Window::refresh_interval_ms);
    QImage shown = window->grab().toImage();
    EXPECT_EQ(shown.size(), QSize(640, 480));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(639, 479), qRgb(0, 0, 0));
    // A right click is not a stop request.
    QTest::mouseClick(window.get(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(window->programs().stop_requested());
}

TEST(Window, AClickStopsEveryProgram) {
    MessageBoxWatcher watcher;
    auto window = Window::create(endless_program, sizeof endless_program - 1);
    ASSERT_TRUE(window);
    window->show();
    // The pixels reach the screen while the programs still draw.
    QTRY_COMPARE_WITH_TIMEOUT(window->screen().pixel(2, 2), qRgb(255, 255, 255), 5000);
    EXPECT_TRUE(window->programs().running());

    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(320, 240));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.boxes().size(), size_t{1}, 5000);
    QString report = watcher.boxes()[0].text;
    report.replace(QChar(0x00A0), QLatin1Char(' '));
    for (const QString& line : report.split('\n'))
        EXPECT_TRUE(line.contains(QLatin1String("ret  -900   ql_ret 0"))) << line.toStdString();
    EXPECT_EQ(report.split('\n').size(), 3);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Parapix - 停止"));
}

TEST(Window, ClosingWhileProgramsRunStopsThemFirst) {
    MessageBoxWatcher watcher;
    quill::testing::reset_allocation_counters();
    auto window = Window::create(endless_program, sizeof endless_program - 1);
    ASSERT_TRUE(window);
    window->show();
    QTRY_COMPARE_WITH_TIMEOUT(window->screen().pixel(2, 2), qRgb(255, 255, 255), 5000);

    // The first close waits 250 ms, finds the programs running, stops them
    // and tries again.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->programs().stop_requested());
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
    EXPECT_TRUE(window->programs().wait_for_threads(0));
    // The contexts are released with the close; no report comes after it.
    EXPECT_EQ(quill::testing::live_allocations(), 0);
    QTest::qWait(50);
    EXPECT_TRUE(watcher.boxes().empty());
}

// Notes, as each message box comes up, whether its owner is on the screen.
class OwnerOnScreenAtShow final : public QObject {
public:
    OwnerOnScreenAtShow() { QApplication::instance()->installEventFilter(this); }
    std::vector<bool> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show && box->parentWidget())
            seen.push_back(box->parentWidget()->windowHandle()->isExposed());
        return false;
    }
};

// The report box opens over the middle of the window. Programs that fail
// at once end before the window is on the screen, where a window manager
// places it; the report waits for that, or it would be centred on where the
// window was made.
TEST(Window, TheReportOpensCentredOnTheWindowOnceItIsOnTheScreen) {
    const char* const programs[] = {"a = 1/0\n", "for i = 1 to 20000\nnext\n"};
    for (const char* program : programs) {
        OwnerOnScreenAtShow owner_on_screen;
        QPoint box_centre, window_centre;
        MessageBoxWatcher watcher([&](QMessageBox* box) {
            box_centre = box->frameGeometry().center();
            window_centre = box->parentWidget()->frameGeometry().center();
        });
        auto window = Window::create(program, std::strlen(program));
        ASSERT_TRUE(window);
        window->show();
        QTRY_COMPARE_WITH_TIMEOUT(watcher.boxes().size(), size_t{1}, 5000);
        EXPECT_EQ(owner_on_screen.seen, std::vector<bool>{true}) << program;
        EXPECT_LE((box_centre - window_centre).manhattanLength(), 2)
            << program << "box centre " << box_centre.x() << "," << box_centre.y() << ", window centre "
            << window_centre.x() << "," << window_centre.y();
    }
}

// The start-up failures, each with its message box.
struct StartFailure {
    const char* what;
    const char* source;  // nothing: no basic_mt.bas at all
    bool fail_thread;
    bool fail_allocation;
    const char* message;
};

TEST_F(InScratchDirectory, StartUpFailuresAreShown) {
    const StartFailure failures[] = {
        {"missing file", nullptr, false, false, "basic_mt.basの読み込みに失敗しました"},
        {"empty file", "", false, false, "basic_mt.basの読み込みに失敗しました"},
        {"no thread", "x = 1\n", true, false, "初期化に失敗しました"},
        {"no memory for a context", "x = 1\n", false, true, "初期化に失敗しました"},
    };
    for (const auto& failure : failures) {
        QFile::remove(QString::fromLatin1(source_file_name));
        if (failure.source) write_source(failure.source);
        ThreadLauncher launch = create_held_thread;
        if (failure.fail_thread) launch = [](quill::platform::Thread&, std::function<void()>) { return false; };
        MessageBoxWatcher watcher;
        quill::testing::reset_allocation_counters();
        if (failure.fail_allocation) quill::testing::fail_allocations_from(1);
        int status = run_parapix(launch);
        quill::testing::fail_allocations_from(0);

        EXPECT_EQ(status, 1) << failure.what;
        ASSERT_EQ(watcher.boxes().size(), 1u) << failure.what;
        EXPECT_EQ(watcher.boxes()[0].caption, "Parapix");
        EXPECT_EQ(watcher.boxes()[0].text, QString::fromUtf8(failure.message)) << failure.what;
        EXPECT_EQ(watcher.boxes()[0].icon, QMessageBox::Critical);
        EXPECT_EQ(parapix_window(), nullptr) << failure.what;
        EXPECT_EQ(quill::testing::live_allocations(), 0) << failure.what;
    }
}

}  // namespace
}  // namespace parapix

int main(int argc, char** argv) {
    // CTest sets it too; this also covers listing the tests and runs by hand.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
