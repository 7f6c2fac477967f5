// The Jotter dialog as a caller meets it: libjotter.so loaded with dlopen,
// JotterDlg called through the symbol, the controls found by their ids,
// clicked and read. Runs offscreen, in both widths.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <cstdint>
#include <string>
#include <type_traits>

#include "dialog.h"
#include "export_table.h"
#include "jotter.h"

// Failures show the texts, not UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// ---- The export's declaration against the table of argument bytes ----------

template <typename T>
constexpr size_t stack_slot_bytes() {
    // The 64-bit build models the 32-bit stack: a pointer takes 4 bytes there.
    if constexpr (std::is_pointer_v<T>) return 4;
    return (sizeof(T) + 3) / 4 * 4;
}

// Only matches a stdcall function in the 32-bit build.
template <typename R, typename... Args>
constexpr size_t argument_bytes(R(QUILL_CALL*)(Args...)) {
    return (size_t{0} + ... + stack_slot_bytes<Args>());
}

constexpr size_t table_bytes(std::string_view name) {
    for (const quill::ExportEntry& entry : quill::jotter_export_table)
        if (entry.name == name) return entry.argument_bytes;
    return static_cast<size_t>(-1);
}

static_assert(table_bytes("JotterDlg") == argument_bytes(decltype(&JotterDlg){}),
              "the export table disagrees with the declaration of JotterDlg");

// ---- The library, loaded once as a caller would -----------------------------

JotterDlgFunction jotter_dlg() {
    static JotterDlgFunction function = [] {
        void* library = dlopen(JOTTER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return JotterDlgFunction{};
        return reinterpret_cast<JotterDlgFunction>(dlsym(library, "JotterDlg"));
    }();
    return function;
}

const QString message_900 = QStringLiteral("アプリケーション、またはユーザから中断命令が出されました");
// Runs under qemu-i386 in the 32-bit build: waits are generous.
constexpr int patience_ms = 30000;

class JotterDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(jotter_dlg(), nullptr) << dlerror();
        dialog_ = jotter_dlg()(nullptr);
        ASSERT_NE(dialog_, nullptr);
    }

    void TearDown() override {
        if (dialog_) {
            dialog_->close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog_.isNull(); }, patience_ms));
        }
    }

    template <typename Control>
    Control* control(int id, QWidget* dialog = nullptr) {
        auto* found = (dialog ? dialog : dialog_.data())->findChild<Control*>(QString::number(id));
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    QLineEdit* source(QWidget* dialog = nullptr) { return control<QLineEdit>(1000, dialog); }
    QLineEdit* output(QWidget* dialog = nullptr) { return control<QLineEdit>(1001, dialog); }
    QPushButton* run_button(QWidget* dialog = nullptr) { return control<QPushButton>(1002, dialog); }
    QPushButton* stop_button(QWidget* dialog = nullptr) { return control<QPushButton>(1003, dialog); }

    bool idle(QWidget* dialog = nullptr) {
        return source(dialog)->isEnabled() && output(dialog)->isEnabled() &&
               run_button(dialog)->isEnabled() && !stop_button(dialog)->isEnabled();
    }
    bool running(QWidget* dialog = nullptr) {
        return !source(dialog)->isEnabled() && !output(dialog)->isEnabled() &&
               !run_button(dialog)->isEnabled();
    }

    // Starts a program as a person would: types it and clicks RUN.
    void start(const QString& program, QWidget* dialog = nullptr) {
        source(dialog)->clear();
        QTest::keyClicks(source(dialog), program);
        QTest::mouseClick(run_button(dialog), Qt::LeftButton);
    }

    // Runs a program to its end and gives the output field.
    QString run(const QString& program, QWidget* dialog = nullptr) {
        start(program, dialog);
        EXPECT_TRUE(QTest::qWaitFor([&] { return idle(dialog); }, patience_ms)) << program.toStdString();
        return output(dialog)->text();
    }

    void save_screenshot(const char* name) {
        dialog_->grab().save(QStringLiteral(JOTTER_SCREENSHOT_DIR "/%1.png").arg(name));
    }

    QPointer<QWidget> dialog_;
};

TEST_F(JotterDialog, IsDialog101) {
    EXPECT_EQ(dialog_->windowTitle(), "Jotter");
    EXPECT_TRUE(dialog_->isVisible());
    Qt::WindowFlags flags = dialog_->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);

    quill::platform::DialogUnits units(quill::platform::dialog_font());
    EXPECT_EQ(dialog_->size(), QSize(units.x(211), units.y(30)));
    struct Expected {
        int id;
        QRect units;
        QString text;
    };
    for (const Expected& expected : {Expected{1000, {0, 0, 211, 14}, ""}, Expected{1001, {0, 15, 166, 14}, ""},
                                     Expected{1002, {166, 15, 22, 14}, "RUN"},
                                     Expected{1003, {189, 15, 22, 14}, "STOP"}}) {
        QWidget* widget = control<QWidget>(expected.id);
        ASSERT_NE(widget, nullptr);
        QRect units_rect = expected.units;
        EXPECT_EQ(widget->geometry(),
                  units.rect(units_rect.x(), units_rect.y(), units_rect.width(), units_rect.height()))
            << expected.id;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(button->text(), expected.text);
        }
    }
    EXPECT_TRUE(idle()) << "opens with STOP disabled";
}

TEST_F(JotterDialog, ShowsWhatTheProgramPrintedOrItsFailure) {
    struct Case {
        QString program;
        QString output;
    };
    const Case cases[] = {
        {"@print 1/3", "0.3333333333333333"},
        {"@print 2^60", "1.152921504606847E+18"},
        // Each print replaces the last one.
        {"@print 1: @print 2: @print 3", "3"},
        // The field is cleared at RUN: an assignment alone leaves it empty.
        {"a = 5", ""},
        {"if 1/0 then a = 1",
         "if の条件式で Quill のエラーが発生しました ... 除数ゼロの除算・剰余計算が行われました"},
        {"x = (1", "代入式で Quill のエラーが発生しました ... 括弧の個数や順序が不当です"},
        // The print statement's own failure is the code itself, not a wrapper.
        {"@print 1/0", "除数ゼロの除算・剰余計算が行われました"},
        {"@print 7: goto nowhere", "ジャンプ先に未定義のラベルが指定されました"},
        // Names that read as hexadecimal literals are refused.
        {"ffh = 1", "代入式で Quill のエラーが発生しました ... 変数の登録に失敗したか、変数情報の取得に失敗しました"},
        {"fgh = 1: @print fgh", "1"},
        // Every run draws from seed 1: 41 is the generator's first number.
        {"@print rnd(1)", "41"},
        {"@print rnd(1)", "41"},
        // The statement is called with the prefix only.
        {"print 1", "代入式で Quill のエラーが発生しました ... 代入式としての記述に誤りがあります"},
    };
    for (const Case& c : cases) {
        output()->setText("left over");
        EXPECT_EQ(run(c.program), c.output) << c.program.toStdString();
    }
}

// Enter in the source field is RUN, with the same checks; during a run
// the field takes no input, so Enter starts nothing.
TEST_F(JotterDialog, EnterInTheSourceFieldRunsTheLine) {
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        source()->clear();
        QTest::keyClicks(source(), "@print 6 * 7");
        QTest::keyClick(source(), enter);
        ASSERT_TRUE(QTest::qWaitFor([&] { return idle() && output()->text() == "42"; }, patience_ms))
            << output()->text().toStdString();
    }
    source()->clear();
    QTest::keyClick(source(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, patience_ms));
    EXPECT_EQ(output()->text(), "ソースコードを入力してください");

    QTest::keyClicks(source(), "$top: n = n + 1: goto top");
    QTest::keyClick(source(), Qt::Key_Return);
    EXPECT_TRUE(running());
    QTest::keyClick(source(), Qt::Key_Return);
    EXPECT_TRUE(running());
    EXPECT_TRUE(stop_button()->isEnabled());
    QTest::mouseClick(stop_button(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, patience_ms));
    EXPECT_EQ(output()->text(), message_900);
}

// A message wider than the output field is shown from its first character,
// and hovering the field shows all of it; an empty field has no tooltip.
TEST_F(JotterDialog, AMessageIsShownFromItsStartAndWhollyInItsTooltip) {
    const QString message =
        "if の条件式で Quill のエラーが発生しました ... 除数ゼロの除算・剰余計算が行われました";
    ASSERT_EQ(run("if 1/0 then a = 1"), message);
    QLineEdit* field = output();
    ASSERT_GT(field->fontMetrics().horizontalAdvance(message), field->width()) << "the message fits anyway";
    // Painting scrolls the text to where it is seen.
    field->repaint();
    EXPECT_EQ(field->cursorPositionAt(QPoint(4, field->height() / 2)), 0) << "the start is scrolled away";

    auto hover = [&] {
        QPoint middle = field->rect().center();
        QHelpEvent event(QEvent::ToolTip, middle, field->mapToGlobal(middle));
        QApplication::sendEvent(field, &event);
    };
    hover();
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), message);
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, patience_ms));

    EXPECT_EQ(run("a = 5"), "");
    hover();
    EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
}

// A screen reader reads a name for every control: the fields have no
// visible label, the buttons are read as they are written.
TEST_F(JotterDialog, EveryControlHasAnAccessibleName) {
    for (int id : {1000, 1001, 1002, 1003}) {
        QWidget* widget = control<QWidget>(id);
        ASSERT_NE(widget, nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr) << id;
        QString name = accessible->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << id;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(name, button->text());
        }
    }
}

TEST_F(JotterDialog, EmptySourceAsksForOne) {
    EXPECT_EQ(run(""), "ソースコードを入力してください");
}

TEST_F(JotterDialog, KeepsVariablesFromOneRunToTheNext) {
    EXPECT_EQ(run("n = 6: dim v(3): v(2) = 7"), "");
    EXPECT_EQ(run("@print n * v(2)"), "42");
    EXPECT_EQ(run("n = n + 1"), "");
    EXPECT_EQ(run("@print n"), "7");
}

TEST_F(JotterDialog, RunsAgainAfterARunAndAfterAFailure) {
    EXPECT_EQ(run("@print 1"), "1");
    EXPECT_EQ(run("@print 2"), "2");
    EXPECT_EQ(run("@print 1/0"), "除数ゼロの除算・剰余計算が行われました");
    EXPECT_EQ(run("@print 3"), "3");
}

TEST_F(JotterDialog, StopEndsAnEndlessLoop) {
    start("$top: n = n + 1: goto top");
    EXPECT_TRUE(running());
    EXPECT_TRUE(stop_button()->isEnabled());
    QTest::qWait(100);
    EXPECT_TRUE(running()) << "the loop ended by itself";
    QTest::mouseClick(stop_button(), Qt::LeftButton);
    EXPECT_FALSE(stop_button()->isEnabled()) << "STOP is pressed once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, patience_ms));
    EXPECT_EQ(output()->text(), message_900);
    // The stop event was cleared: the next run goes to its end.
    EXPECT_EQ(run("@print n > 0"), "1");
}

TEST_F(JotterDialog, ShowsPrintsUntilStopped) {
    start("$top: n = n + 1: @print n: goto top");
    ASSERT_TRUE(QTest::qWaitFor([&] { return output()->text().toInt() > 0; }, patience_ms));
    QTest::mouseClick(stop_button(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, patience_ms));
    EXPECT_EQ(output()->text(), message_900) << "the end comes after every print";
}

TEST_F(JotterDialog, ClosingDuringARunStopsItAndThenCloses) {
    start("$top: n = n + 1: @print n: goto top");
    ASSERT_TRUE(QTest::qWaitFor([&] { return output()->text().toInt() > 0; }, patience_ms));
    dialog_->close();
    EXPECT_FALSE(dialog_.isNull()) << "closes only once the run has ended";
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog_.isNull(); }, patience_ms));
}

TEST_F(JotterDialog, ClosesWhenIdle) {
    EXPECT_EQ(run("@print 1"), "1");
    dialog_->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog_.isNull(); }, patience_ms));
}

TEST(JotterOwner, OwnsTheDialogAndMayGoFirstDuringARun) {
    ASSERT_NE(jotter_dlg(), nullptr);
    auto* owner = new QWidget;
    owner->show();
    QPointer<QWidget> dialog = jotter_dlg()(owner);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), owner);
    EXPECT_TRUE(dialog->isWindow());
    auto* source = dialog->findChild<QLineEdit*>("1000");
    QTest::keyClicks(source, "$top: @print n: n = n + 1: goto top");
    QTest::mouseClick(dialog->findChild<QPushButton*>("1002"), Qt::LeftButton);
    QTest::qWait(50);
    // The owner's destruction takes the dialog with it; its run is stopped
    // and waited for, not left running over freed state.
    delete owner;
    EXPECT_TRUE(dialog.isNull());
    QTest::qWait(50);
}

TEST(JotterWindows, EachDialogHasItsOwnVariables) {
    ASSERT_NE(jotter_dlg(), nullptr);
    QPointer<QWidget> first = jotter_dlg()(nullptr);
    QPointer<QWidget> second = jotter_dlg()(nullptr);
    ASSERT_TRUE(first && second);
    auto run = [](QWidget* dialog, const QString& program) {
        auto* source = dialog->findChild<QLineEdit*>("1000");
        auto* run_button = dialog->findChild<QPushButton*>("1002");
        source->setText(program);
        QTest::mouseClick(run_button, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return run_button->isEnabled(); }, patience_ms));
        return dialog->findChild<QLineEdit*>("1001")->text();
    };
    run(first, "x = 1");
    run(second, "x = 2");
    EXPECT_EQ(run(first, "@print x"), "1");
    EXPECT_EQ(run(second, "@print x"), "2");
    first->close();
    second->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull() && second.isNull(); }, patience_ms));
}

// What a person sees after a run and after a failure (docs/images/jotter-*.png).
TEST_F(JotterDialog, Screenshots) {
    EXPECT_EQ(run("r = 2: @print pi * r^2"), "12.56637061435917");
    save_screenshot("jotter-run");
    EXPECT_EQ(run("if 1/0 then a = 1").left(4), "if の");
    save_screenshot("jotter-error");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no window system.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
