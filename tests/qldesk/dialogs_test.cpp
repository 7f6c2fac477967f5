// The three dialogs offscreen, controls found by their ids: texts, the
// state they show, what a click does, drops and the open-file dialog. Each
// dialog and an error report are saved as screenshots in the build tree.

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include <functional>

#include <gtest/gtest.h>

#include "box_watcher.h"
#include "dialog.h"
#include "kept_settings.h"
#include "main_dialog.h"
#include "msglib.h"
#include "program_files.h"
#include "settings_dialog.h"
#include "variable_dialog.h"

namespace {

using qldesk::MainDialog;

void save_screenshot(QWidget* widget, const char* name) {
    // The directory is created on every call, and mkpath also succeeds when it already exists.
    // grab() renders the widget into a pixmap, which is saved as "<name>.png" in the directory
    // that QLDESK_SCREENSHOT_DIR names at compile time, so the next run overwrites it.
    QDir().mkpath(QLDESK_SCREENSHOT_DIR);
    widget->grab().save(QStringLiteral(QLDESK_SCREENSHOT_DIR "/%1.png").arg(name));
}

// Controls carry their numeric id as a decimal objectName. findChild searches all descendants and
// gives nullptr when no child of type Control has that name, so a test that asserts non-null
// catches a missing control or one of the wrong type.
template <typename Control>
Control* control(QWidget* dialog, int id) {
    return dialog->findChild<Control*>(QString::number(id));
}

// Runs what a person does in a modal dialog that is about to open (exec()
// blocks the test until the dialog ends): the step gets the dialog once it
// is the active modal window.
template <typename Dialog>
void when_open(std::function<void(Dialog*)> step) {
    // The timer has no parent, so it outlives this call. when_open must be called before the click
    // that opens the dialog, because exec() blocks. The timer's ticks are then served by the
    // dialog's own event loop every 10 ms.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        // dynamic_cast gives nullptr for any other active modal window, such as a message box, so
        // the step waits for a window of type Dialog and for that window to be shown.
        auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        // Stopping before the step matters because the step may start nested event loops, for
        // example by accepting a file dialog, and the lambda must not run twice. deleteLater
        // defers deletion, so the captured step is still valid while it runs.
        timer->stop();
        timer->deleteLater();
        step(dialog);
    });
    timer->start();
}

// A person starts typing once the folder shows: the file dialog lists it on
// a thread of its own, and the listing selects the last choice again.
void wait_for_listing(QFileDialog* browse) {
    // "listView" is the list inside Qt's own file dialog widget. If it is absent, every round runs
    // and none breaks out. Each round sleeps at least 1 ms, so 5000 rounds bound the wait at no
    // less than about five seconds.
    auto* list = browse->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    for (int round = 0; round < 5000; ++round) {
        if (list != nullptr && list->model()->rowCount(list->rootIndex()) > 0) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // One more pass runs the events queued by the listing itself, such as reselecting the last
    // file, before the caller types.
    QCoreApplication::processEvents();
}

// What a screen reader says a control is called.
QString accessible_name(QWidget* widget) {
    // When Qt has no accessibility interface for the widget, the name is empty, and the check in
    // expect_named_controls then fails for that control.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face == nullptr ? QString() : face->text(QAccessible::Name);
}

// Every control with an id has a name for a screen reader.
void expect_named_controls(QWidget* dialog) {
    int controls = 0;
    // Only children whose objectName parses as an integer count as controls. Widgets without a
    // name, or with a textual name, are skipped.
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        bool is_id = false;
        widget->objectName().toInt(&is_id);
        if (!is_id) continue;
        ++controls;
        EXPECT_FALSE(accessible_name(widget).isEmpty())
            << dialog->windowTitle().toStdString() << " control " << widget->objectName().toStdString();
    }
    // Requiring at least one control keeps the check from passing on a dialog where no id was
    // found at all.
    EXPECT_GT(controls, 0);
}

// The members are built in declaration order and destroyed in reverse: dialog goes first, then
// files, then boxes. Every test reads the message boxes it expects from boxes.seen().
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // A desk that fails to open ends the test here. The loop below waits up to 2000 rounds for
        // the graphics window but does not assert that it appeared.
        ASSERT_TRUE(dialog.open_desk());
        dialog.show();
        for (int round = 0; round < 2000 && dialog.desk().graphics_window() == nullptr; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }
    // TearDown rejects the dialog after each test. The running test shows that reject() leaves the
    // desk open while a program is still running.
    void TearDown() override { dialog.reject(); }

    QPushButton* button(int id) { return control<QPushButton>(&dialog, id); }

    // info is zero-initialised, so only the name, kind and dimensions are set. Going by the
    // variable-list rows, kind 0 gives a plain variable and kinds 1 and 2 give one and two
    // dimensions, with dim1 and dim2 as their sizes. A value of 1 from Quill_new_param counts as
    // success.
    void make_variable(const char* name, intptr_t kind, intptr_t dim1 = 1, intptr_t dim2 = 1) {
        Quill_varinfo info{};
        std::strcpy(info.name, name);
        info.var_kind = kind;
        info.dim1 = dim1;
        info.dim2 = dim2;
        ASSERT_EQ(Quill_new_param(&dialog.desk().state().context, &info), 1);
    }

    BoxWatcher boxes;
    ProgramFiles files;
    MainDialog dialog;
};

TEST_F(Dialogs, MainDialogHasEveryControlWithItsText) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("QL BASIC 64 bit"));
    EXPECT_TRUE(dialog.font().families().contains(QStringLiteral("ＭＳ Ｐゴシック")));
    EXPECT_TRUE(dialog.font().families().contains(QStringLiteral("IPAPGothic")));
    EXPECT_EQ(dialog.font().pointSize(), 9);
    // The expected size is given in dialog units, 257 by 41, and DialogUnits converts those units
    // to pixels from the dialog's own font, so the check holds whatever the font's metrics.
    quill::platform::DialogUnits units(dialog.font());
    EXPECT_EQ(dialog.size(), QSize(units.x(257), units.y(41)));
    ASSERT_NE(control<QLineEdit>(&dialog, 1001), nullptr);
    struct {
        int id;
        const char* text;
    } buttons[] = {{1006, "参照"}, {1000, "設定"},   {1017, "変数の削除"},
                   {1018, "変数一覧"}, {1, "実行"}, {2, "終了"}};
    for (auto b : buttons) {
        ASSERT_NE(button(b.id), nullptr) << b.id;
        EXPECT_EQ(button(b.id)->text(), QString::fromUtf8(b.text));
        // Every control lies inside the dialog.
        EXPECT_TRUE(dialog.rect().contains(button(b.id)->geometry())) << b.id;
    }
    // Because the run button is the default, Return pressed in the dialog starts a run. The drop
    // and browse tests rely on this.
    EXPECT_TRUE(button(1)->isDefault());
    bool has_label = false;
    // The label has no id, so every label is searched for its text.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        has_label |= label->text() == QStringLiteral("ソースファイル名");
    EXPECT_TRUE(has_label);
    dialog.set_file_name(QStringLiteral("/home/user/basic/primes.bas"));
    save_screenshot(&dialog, "qldesk-main");
}

// The program must still be running right after the click, which lets the test see the running
// state of each button before it interrupts the run.
TEST_F(Dialogs, RunButtonDisablesTheOthersUntilTheRunEnds) {
    dialog.set_file_name(files.write("wait.bas", "@sleep -1\n"));
    QTest::mouseClick(button(1), Qt::LeftButton);
    ASSERT_TRUE(dialog.desk().running());
    EXPECT_EQ(button(1)->text(), QStringLiteral("中断"));
    EXPECT_TRUE(button(1)->isEnabled());
    for (int id : {2, 1006, 1000, 1017, 1018}) EXPECT_FALSE(button(id)->isEnabled()) << id;
    // The field as a person would have it (the scratch path says nothing).
    dialog.set_file_name(QStringLiteral("/home/user/basic/wait.bas"));
    save_screenshot(&dialog, "qldesk-main-running");

    // Closing does nothing while the program runs.
    dialog.reject();
    EXPECT_TRUE(dialog.desk().is_open());

    // The second click on the button, whose text is now "中断", stops the run. The button stays
    // disabled until the run has actually ended, and wait_until_idle then waits up to 5000 ms.
    QTest::mouseClick(button(1), Qt::LeftButton);
    EXPECT_FALSE(button(1)->isEnabled());
    ASSERT_TRUE(dialog.desk().wait_until_idle(5000));
    EXPECT_EQ(button(1)->text(), QStringLiteral("実行"));
    for (int id : {1, 2, 1006, 1000, 1017, 1018}) EXPECT_TRUE(button(id)->isEnabled()) << id;
    // Stopping the run reports exactly one message box, and its text carries "-900".
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_NE(boxes.seen()[0].text.find("-900"), std::string::npos);
}

TEST_F(Dialogs, DroppedFilesPutTheFirstPathIntoTheNameFieldAndRun) {
    QString dropped = files.write("dropped file.bas", "a = 1\nb = no_such_name\n");
    QMimeData data;
    // Two URLs are dropped, and only the first becomes the file name. The name contains a space to
    // show that it survives unquoted.
    data.setUrls({QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(QStringLiteral("/tmp/second.bas"))});
    auto* field = control<QLineEdit>(&dialog, 1001);
    // The field is set to "old" first, so the check after the drop proves the drop replaced its
    // text.
    field->setText(QStringLiteral("old"));
    EXPECT_TRUE(field->acceptDrops());
    // Enter, move and drop, as a drag from a file manager delivers them.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(QPoint(6, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(6, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &drop);
    EXPECT_EQ(field->text(), dropped);

    // Return triggers the default run button. error_line 2 is the line that names no_such_name, so
    // the dropped file is the one that actually ran.
    QTest::keyClick(&dialog, Qt::Key_Return);
    ASSERT_TRUE(dialog.desk().wait_until_idle(5000));
    EXPECT_EQ(dialog.desk().state().program.error_line, 2);

    // A URL that is not a local file gives no name at all.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/a.bas"))});
    EXPECT_TRUE(qldesk::dropped_file_name(&remote).isEmpty());
}

TEST_F(Dialogs, BrowseDialogHasTheTitleFiltersAndSuffix) {
    const QString basic_files = QStringLiteral("標準BASIC ﾌｧｲﾙ(*.BAS) (*.bas *.BAS)");
    const QString text_files = QStringLiteral("ﾃｷｽﾄ ﾌｧｲﾙ(*.TXT) (*.txt *.TXT)");
    auto browse = qldesk::make_browse_dialog(&dialog, QString());
    EXPECT_EQ(browse->windowTitle(), QStringLiteral("ｿｰｽﾌｧｲﾙを開く"));
    // The filters are listed in a fixed order: text, then BASIC, then all files. The default
    // suffix is "TXT". ExistingFile means only a file that exists can be chosen.
    EXPECT_EQ(browse->nameFilters(),
              (QStringList{text_files, basic_files, QStringLiteral("All files (*.*) (*)")}));
    EXPECT_EQ(browse->defaultSuffix(), QStringLiteral("TXT"));
    EXPECT_EQ(browse->fileMode(), QFileDialog::ExistingFile);
    // It opens on BASIC programs, or on text files when the last one was.
    // (Shown without the patterns behind the names.)
    EXPECT_TRUE(basic_files.startsWith(browse->selectedNameFilter()));
    // A path ending in .TXT makes the dialog open on the text filter. An empty last path gives the
    // BASIC filter, as checked just above.
    EXPECT_TRUE(text_files.startsWith(
        qldesk::make_browse_dialog(&dialog, QStringLiteral("/tmp/old.TXT"))->selectedNameFilter()));
}

TEST_F(Dialogs, FileChosenWithBrowseRunsByKeyboardAndByTheOpenButton) {
    QString first = files.write("first.bas", "x = 1\ny = no_such_name + 1\n");
    QString second = files.write("second.bas", "a = 1\nb = 2\nc = no_such_name\n");

    // Keyboard: the name typed into the file dialog and Enter, then Enter in
    // the main dialog runs it.
    when_open<QFileDialog>([&](QFileDialog* browse) {
        auto* name = browse->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // Pasted whole, as a path copied from elsewhere; Enter accepts.
        name->setText(first);
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseClick(button(1006), Qt::LeftButton);
    ASSERT_EQ(dialog.file_name(), first);
    QTest::keyClick(&dialog, Qt::Key_Return);
    ASSERT_TRUE(dialog.desk().wait_until_idle(5000));
    EXPECT_EQ(dialog.desk().state().program.error_line, 2);

    // Mouse: the dialog opens in the folder of the last choice; the other
    // file's name is typed and the Open button clicked.
    when_open<QFileDialog>([&](QFileDialog* browse) {
        auto* name = browse->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The first button box found in the file dialog holds its Open button.
        auto* buttons = browse->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(name != nullptr && buttons != nullptr);
        // The listing must finish first. Otherwise its reselection of the last choice would
        // overwrite the name typed next.
        wait_for_listing(browse);
        name->clear();
        // Only a bare file name is typed. It resolves to the second file because the dialog opens
        // in the folder of first.bas, where both files were written.
        QTest::keyClicks(name, QStringLiteral("second.bas"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    });
    QTest::mouseClick(button(1006), Qt::LeftButton);
    ASSERT_EQ(dialog.file_name(), second);
    QTest::mouseClick(button(1), Qt::LeftButton);
    ASSERT_TRUE(dialog.desk().wait_until_idle(5000));
    EXPECT_EQ(dialog.desk().state().program.error_line, 3);

    // Cancel leaves the name as it was.
    when_open<QFileDialog>([](QFileDialog* browse) { browse->reject(); });
    QTest::mouseClick(button(1006), Qt::LeftButton);
    EXPECT_EQ(dialog.file_name(), second);
}

TEST_F(Dialogs, BrowseStartsFromTheFileInTheNameField) {
    // As after "qldesk prog.txt": the name came from the command line.
    QString program = files.write("prog.txt", "x = 1\n");
    files.write("other.bas", "y = 1\n");
    dialog.set_file_name(program);
    QString filter, directory;
    QStringList selected;
    // The lambda captures by reference, so these values are read out before the file dialog is
    // rejected and exec() returns.
    when_open<QFileDialog>([&](QFileDialog* browse) {
        wait_for_listing(browse);
        filter = browse->selectedNameFilter();
        directory = browse->directory().absolutePath();
        selected = browse->selectedFiles();
        browse->reject();
    });
    QTest::mouseClick(button(1006), Qt::LeftButton);
    // The ".txt" suffix of the file in the field selects the text filter, the folder is that
    // file's folder, and the file itself is preselected.
    EXPECT_TRUE(QStringLiteral("ﾃｷｽﾄ ﾌｧｲﾙ(*.TXT) (*.txt *.TXT)").startsWith(filter)) << filter.toStdString();
    EXPECT_EQ(directory, QFileInfo(program).absolutePath());
    EXPECT_EQ(selected, QStringList{program});
}

TEST_F(Dialogs, BrowseListsSizesTypesAndDatesInJapaneseAndInFull) {
    // As qldesk starts.
    ASSERT_TRUE(quill::platform::load_japanese_qt_texts(*QCoreApplication::instance()));
    // A 1500-byte file is expected to show as "2 KB", with neither bytes nor KiB.
    files.write("sample.bas", std::string(1500, 'a'));
    // The folder gives a row whose type column must read "ファイル フォルダー".
    QDir().mkpath(files.path(QStringLiteral("folder")));
    auto browse = qldesk::make_browse_dialog(&dialog, files.path(QStringLiteral("sample.bas")));
    browse->show();
    wait_for_listing(browse.get());
    // "treeView" is the detail view of Qt's file dialog. It must be visible, meaning the dialog
    // opens in detail mode with its size, type and date columns.
    auto* view = browse->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    QAbstractItemModel* model = view->model();
    QMap<QString, QStringList> rows;
    // The model fills in asynchronously, so the map is rebuilt every round until at least two rows
    // exist or 2000 rounds pass. Rows are keyed by column 0, the name. Columns 1 to 3 hold size,
    // type and date.
    for (int round = 0; round < 2000 && rows.size() < 2; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        rows.clear();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            QStringList texts;
            for (int column = 0; column < 4; ++column)
                texts << model->index(row, column, view->rootIndex()).data().toString();
            rows[texts[0]] = texts;
        }
    }
    ASSERT_TRUE(rows.contains(QStringLiteral("sample.bas")) && rows.contains(QStringLiteral("folder")));
    const QStringList file = rows[QStringLiteral("sample.bas")];
    EXPECT_EQ(file[1], QStringLiteral("2 KB"));
    // Dates must read like 2024/01/31 09:05: a four-digit year, slashes, and 24-hour time without
    // seconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}$"))
                    .match(file[3]).hasMatch()) << file[3].toStdString();
    EXPECT_EQ(rows[QStringLiteral("folder")][2], QStringLiteral("ファイル フォルダー"));
    for (const QStringList& texts : rows)
        for (const char* word : {"Folder", "bytes", "KiB", "document"})
            EXPECT_FALSE(texts.join('|').contains(QString::fromLatin1(word))) << texts.join('|').toStdString();
    // No column cuts its texts (with a few pixels' margin on each side).
    QFontMetrics metrics(view->font());
    // Each text plus 12 pixels, a margin of 6 on each side, must fit within its column's width.
    // For example, a 60-pixel text needs a column of at least 72 pixels.
    for (const QStringList& texts : rows)
        for (int column = 1; column < 4; ++column)
            EXPECT_LE(metrics.horizontalAdvance(texts[column]) + 12, view->header()->sectionSize(column))
                << texts[column].toStdString();
    save_screenshot(browse.get(), "qldesk-browse-details");
}

TEST_F(Dialogs, QtsOwnTextsReadInJapanese) {
    // The streamed message names the package to install when Qt's Japanese translations cannot be
    // loaded.
    ASSERT_TRUE(quill::platform::load_japanese_qt_texts(*QCoreApplication::instance()))
        << "Qt's Japanese translations are not installed (qt6-translations-l10n)";
    QMessageBox box(QMessageBox::Warning, QStringLiteral("QL BASIC"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // remove('&') strips the mnemonic marker, so "はい(&Y)" compares as "はい(Y)".
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')),
              QStringLiteral("はい(Y)"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')),
              QStringLiteral("キャンセル"));
    auto browse = qldesk::make_browse_dialog(&dialog, QString());
    browse->show();
    auto* buttons = browse->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')),
              QStringLiteral("開く(O)"));
    save_screenshot(browse.get(), "qldesk-browse");
}

TEST_F(Dialogs, EveryControlHasAnAccessibleName) {
    expect_named_controls(&dialog);
    EXPECT_EQ(accessible_name(control<QLineEdit>(&dialog, 1001)), QStringLiteral("ソースファイル名"));
    // The settings dialog is only constructed, not shown. Its controls already exist for the
    // check.
    qldesk::SettingsDialog settings(dialog.desk(), &dialog);
    expect_named_controls(&settings);
    EXPECT_EQ(accessible_name(control<QLineEdit>(&settings, 1005)), QStringLiteral("括弧階層限界"));
    // A variable is created first so that the variable dialog has a row to show.
    make_variable("a", 0);
    qldesk::VariableDialog variables(dialog.desk().state().context, &dialog);
    expect_named_controls(&variables);
}

TEST_F(Dialogs, PauseBoxOpensBesideTheMainDialog) {
    dialog.set_file_name(files.write("pause.bas", "@pause \"look\"\n"));
    // The pause box is held open so the loop below can find it and read where it sits. hold(false)
    // at the end lets it close, and the run then finishes.
    boxes.hold(true);
    QTest::mouseClick(button(1), Qt::LeftButton);
    QMessageBox* box = nullptr;
    // The polling runs up to 5000 rounds of at least 1 ms each, until the watcher reports a box on
    // screen.
    for (int round = 0; round < 5000 && box == nullptr; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
        box = BoxWatcher::open_box();
    }
    ASSERT_NE(box, nullptr);
    QCoreApplication::processEvents();
    // The box must overlap no part of the main dialog's frame and must lie fully within its
    // screen's available area.
    EXPECT_FALSE(box->frameGeometry().intersects(dialog.frameGeometry()))
        << "box at " << box->x() << "," << box->y() << ", dialog at " << dialog.x() << ","
        << dialog.y();
    EXPECT_TRUE(box->screen()->availableGeometry().contains(box->frameGeometry()));
    // A short message still leaves room for the whole caption in the title
    // bar, whose text is bolder than the dialog's.
    QFont title_font = box->font();
    title_font.setBold(true);
    EXPECT_GE(box->width(), QFontMetrics(title_font).horizontalAdvance(box->windowTitle()) + 80);
    boxes.hold(false);
    ASSERT_TRUE(dialog.desk().wait_until_idle(5000));
}

TEST(PositionBeside, GoesWhereItCoversNothingOfTheOwner) {
    const QRect screen(0, 0, 1000, 800);
    const QSize box(300, 100);
    struct {
        const char* where;
        QRect owner;
        QPoint expected;
    } cases[] = {
        {"below, centred", QRect(300, 300, 400, 80), QPoint(350, 388)},
        {"above when the bottom is near", QRect(300, 650, 400, 80), QPoint(350, 542)},
        {"to the right when neither fits", QRect(100, 50, 400, 700), QPoint(508, 50)},
        {"to the left at the right edge", QRect(500, 50, 400, 700), QPoint(192, 50)},
        {"inside the screen at its left edge", QRect(0, 300, 100, 80), QPoint(0, 388)},
    };
    // Worked through, with an 8-pixel gap. Case 1: x = 300 + 400/2 - 300/2 = 350, and y = 380 + 8
    // = 388. Case 2: below would reach 738 + 100 > 800, so y = 650 - 8 - 100 = 542. Case 3:
    // neither above nor below fits, so x = 500 + 8. Case 4: the right side overflows, so x = 500 -
    // 8 - 300 = 192. Case 5: a centred x of -100 is clamped to 0.
    for (const auto& c : cases)
        EXPECT_EQ(quill::platform::position_beside(c.owner, box, screen), c.expected) << c.where;
}

TEST(PositionBeside, TheOwnerMakesRoomOnAScreenTooSmallForBoth) {
    // The console (650 x 430 with its frame) beside a centred main dialog.
    const QSize console(650, 430);
    const QRect dialog(287, 340, 450, 90);
    struct {
        const char* where;
        QRect screen;
        QPoint window, owner;
    } cases[] = {
        {"below, the dialog stays", QRect(0, 0, 1280, 1024), QPoint(187, 438), QPoint(287, 340)},
        {"at the top, the dialog below it", QRect(0, 0, 1024, 768), QPoint(187, 0), QPoint(287, 438)},
        {"a screen too small for both: the dialog stays whole", QRect(0, 0, 800, 480),
         QPoint(150, 0), QPoint(287, 390)},
    };
    // Worked through: the dialog's centre x is 512, so the console's x is 512 - 325 = 187. Below
    // it, y = 430 + 8 = 438. At 768 high, 438 + 430 overflows and 340 - 438 < 0, so the console
    // goes to y 0 and the dialog to 438. At 480 high, 438 + 90 > 480 pushes the dialog up to 390,
    // and the 800-wide screen clamps the console to x 150.
    for (const auto& c : cases) {
        quill::platform::SideBySide places =
            quill::platform::positions_side_by_side(dialog, console, c.screen);
        EXPECT_EQ(places.window, c.window) << c.where;
        EXPECT_EQ(places.owner, c.owner) << c.where;
    }
}

TEST_F(Dialogs, SettingsAndTheLastFileAreKeptBetweenLaunches) {
    QTemporaryDir scratch;
    // The store is an INI file in a temporary directory, so the test never touches the real
    // settings.
    QSettings store(scratch.filePath(QStringLiteral("qldesk.conf")), QSettings::IniFormat);
    dialog.keep_in(&store);

    // A person changes two settings and runs a file.
    when_open<qldesk::SettingsDialog>([](qldesk::SettingsDialog* settings) {
        // Going by the assertions after the relaunch, field 1003 feeds for_stack_size and checkbox
        // 1016 feeds show_time.
        control<QLineEdit>(settings, 1003)->setText(QStringLiteral("40"));
        control<QCheckBox>(settings, 1016)->setChecked(true);
        QTest::mouseClick(control<QPushButton>(settings, 1), Qt::LeftButton);
    });
    QTest::mouseClick(button(1000), Qt::LeftButton);
    QString program = files.write("kept.bas", "x = 1\n");
    dialog.set_file_name(program);
    QTest::mouseClick(button(1), Qt::LeftButton);
    ASSERT_TRUE(dialog.desk().wait_until_idle(5000));

    dialog.reject();  // one desk at a time: the graphics window is the process's

    // The next launch starts with them.
    auto next = std::make_unique<MainDialog>();
    ASSERT_TRUE(next->open_desk());
    // keep_in comes after open_desk, so the stored values reach an open desk.
    next->keep_in(&store);
    EXPECT_EQ(next->desk().state().program.for_stack_size, 40);
    EXPECT_EQ(next->desk().state().show_time, 1u);
    EXPECT_EQ(next->file_name(), program);

    // "既定値に戻す" puts the defaults into the form; OK keeps them.
    when_open<qldesk::SettingsDialog>([](qldesk::SettingsDialog* settings) {
        // Button 1020 only fills the form with the defaults, 16 and unchecked. Clicking OK is what
        // applies them and writes them to the store.
        QTest::mouseClick(control<QPushButton>(settings, 1020), Qt::LeftButton);
        EXPECT_EQ(control<QLineEdit>(settings, 1003)->text(), QStringLiteral("16"));
        EXPECT_FALSE(control<QCheckBox>(settings, 1016)->isChecked());
        QTest::mouseClick(control<QPushButton>(settings, 1), Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(next.get(), 1000), Qt::LeftButton);
    EXPECT_EQ(next->desk().state().program.for_stack_size, 16);
    // The store itself now holds "16", not just the running desk.
    EXPECT_EQ(qldesk::stored_settings(store)->limits[1], "16");
    next->reject();
    next.reset();

    // Stored values that the dialog would refuse are not taken at all.
    store.setValue(QStringLiteral("settings/for_nesting"), QStringLiteral("33"));
    store.setValue(QStringLiteral("settings/parentheses"), QStringLiteral("0"));
    MainDialog damaged;
    ASSERT_TRUE(damaged.open_desk());
    damaged.keep_in(&store);
    EXPECT_EQ(damaged.desk().state().program.for_stack_size, 16);
    EXPECT_EQ(damaged.desk().state().context.paren_limit, 64);
    damaged.reject();

    // Nor are limits that no run could honour; the next run goes on with
    // the defaults.
    for (const char* key : {"settings/if_nesting", "settings/for_nesting",
                            "settings/gosub_nesting", "settings/parentheses"})
        store.setValue(QString::fromLatin1(key), QStringLiteral("2147483647"));
    MainDialog too_deep;
    ASSERT_TRUE(too_deep.open_desk());
    too_deep.keep_in(&store);
    EXPECT_EQ(too_deep.desk().state().program.gosub_stack_size, 16);
    EXPECT_EQ(too_deep.desk().state().context.paren_limit, 64);
    EXPECT_EQ(too_deep.desk().run_file(files.write("two_lines.bas", "a = 1\nb = a\n")), 0);
    too_deep.reject();
}

TEST_F(Dialogs, RestoredDefaultsBringTheSeedBack) {
    when_open<qldesk::SettingsDialog>([](qldesk::SettingsDialog* settings) {
        auto* from_time = control<QCheckBox>(settings, 1007);
        // The click lands 6 pixels from the left, where the check indicator is drawn. The box
        // starts checked, so this unchecks it and enables the seed field.
        QTest::mouseClick(from_time, Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, from_time->height() / 2));
        control<QLineEdit>(settings, 1001)->setText(QStringLiteral("12345"));
        QTest::mouseClick(control<QPushButton>(settings, 1), Qt::LeftButton);
    });
    QTest::mouseClick(button(1000), Qt::LeftButton);
    ASSERT_EQ(dialog.desk().seed(), 12345u);

    when_open<qldesk::SettingsDialog>([](qldesk::SettingsDialog* settings) {
        QTest::mouseClick(control<QPushButton>(settings, 1020), Qt::LeftButton);
        // Restoring the defaults puts "1" back into the seed field. After OK, both the desk's seed
        // and the program's random_seed are 1 again.
        EXPECT_EQ(control<QLineEdit>(settings, 1001)->text(), QStringLiteral("1"));
        QTest::mouseClick(control<QPushButton>(settings, 1), Qt::LeftButton);
    });
    QTest::mouseClick(button(1000), Qt::LeftButton);
    EXPECT_EQ(dialog.desk().seed(), 1u);
    EXPECT_EQ(dialog.desk().state().program.random_seed, 1u);
}

TEST_F(Dialogs, ALimitBeyondItsBoundIsRefusedByName) {
    qldesk::SettingsDialog settings(dialog.desk(), &dialog);
    settings.show();
    auto* gosub = control<QLineEdit>(&settings, 1004);
    // The click gives the field focus, and selectAll makes the typed digits replace the current
    // text rather than add to it.
    QTest::mouseClick(gosub, Qt::LeftButton);
    gosub->selectAll();
    QTest::keyClicks(gosub, QStringLiteral("2147483647"));
    // Return submits the form. The limit is refused with one message that names the gosub field,
    // the dialog stays open, and gosub_stack_size keeps its default of 16.
    QTest::keyClick(gosub, Qt::Key_Return);
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "gosub ネスト数には 1000000 以下の整数を設定してください");
    EXPECT_TRUE(settings.isVisible());
    EXPECT_EQ(dialog.desk().state().program.gosub_stack_size, 16);
    settings.reject();
}

TEST_F(Dialogs, SettingsDialogShowsAndStoresTheSettings) {
    qldesk::SettingsDialog settings(dialog.desk(), &dialog);
    settings.show();
    EXPECT_TRUE(settings.windowTitle().startsWith(QStringLiteral("設定 - DLL Ver 3.9.5")));
    auto* seed = control<QLineEdit>(&settings, 1001);
    auto* from_time = control<QCheckBox>(&settings, 1007);
    ASSERT_NE(seed, nullptr);
    ASSERT_NE(from_time, nullptr);
    EXPECT_EQ(seed->text(), QStringLiteral("1"));
    EXPECT_TRUE(from_time->isChecked());
    // While the time checkbox is checked, the seed field is disabled. Unchecking it below enables
    // the field.
    EXPECT_FALSE(seed->isEnabled());
    for (int id = 1002; id <= 1005; ++id) ASSERT_NE(control<QLineEdit>(&settings, id), nullptr);
    EXPECT_EQ(control<QLineEdit>(&settings, 1005)->text(), QStringLiteral("64"));
    for (int id = 1008; id <= 1016; ++id) {
        auto* box = control<QCheckBox>(&settings, id);
        ASSERT_NE(box, nullptr) << id;
        // Of checkboxes 1008 to 1016, only 1008, 1012 and 1013 start checked. A sizeHint wider
        // than the widget would mean its label is clipped.
        EXPECT_EQ(box->isChecked(), id == 1008 || id == 1012 || id == 1013) << id;
        EXPECT_LE(box->sizeHint().width(), box->width()) << "clipped: " << id;
    }
    EXPECT_EQ(control<QPushButton>(&settings, 2)->text(), QStringLiteral("ｷｬﾝｾﾙ"));
    save_screenshot(&settings, "qldesk-settings");

    QTest::mouseClick(from_time, Qt::LeftButton, Qt::NoModifier, QPoint(6, from_time->height() / 2));
    EXPECT_TRUE(seed->isEnabled());
    seed->setText(QStringLiteral("42"));
    // A parentheses limit of 0 makes OK show one message and keep the dialog open. Nothing is
    // applied, and the seed of 42 is applied only by the later OK.
    control<QLineEdit>(&settings, 1005)->setText(QStringLiteral("0"));
    QTest::mouseClick(control<QPushButton>(&settings, 1), Qt::LeftButton);
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "括弧数には 1 以上の整数を設定してください");
    EXPECT_TRUE(settings.isVisible());

    control<QLineEdit>(&settings, 1005)->setText(QStringLiteral("32"));
    auto* no_stop = control<QCheckBox>(&settings, 1015);
    // Checkbox 1015 starts unchecked, so this click checks it, and after OK the program's on_poll
    // is null.
    QTest::mouseClick(no_stop, Qt::LeftButton, Qt::NoModifier, QPoint(6, no_stop->height() / 2));
    QTest::mouseClick(control<QPushButton>(&settings, 1), Qt::LeftButton);
    EXPECT_FALSE(settings.isVisible());
    EXPECT_EQ(settings.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.desk().seed(), 42u);
    EXPECT_EQ(dialog.desk().state().context.paren_limit, 32);
    EXPECT_EQ(dialog.desk().state().program.on_poll, nullptr);
}

TEST_F(Dialogs, VariableListShowsRowsAndSortsByHeaderClicks) {
    make_variable("Beta", 0);
    make_variable("alpha", 0);
    make_variable("grid", 2, 10, 3);
    make_variable("vec", 1, 5);
    qldesk::VariableDialog list(dialog.desk().state().context, &dialog);
    // A VariableDialog built over these four variables reports filled(). The rows start in name
    // order regardless of case: alpha before Beta. A dimension a variable lacks shows as "-".
    ASSERT_TRUE(list.filled());
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("変数"));
    auto* view = control<QTreeWidget>(&list, 1019);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->columnCount(), 4);
    QStringList headers;
    for (int column = 0; column < 4; ++column) headers << view->headerItem()->text(column);
    EXPECT_EQ(headers, (QStringList{"変数名", "属性", "x", "y"}));
    EXPECT_EQ(view->columnWidth(0), 200);
    EXPECT_EQ(view->columnWidth(1), 100);
    auto rows = [&] {
        QStringList texts;
        for (int row = 0; row < view->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = view->topLevelItem(row);
            texts << item->text(0) + "|" + item->text(1) + "|" + item->text(2) + "|" +
                         item->text(3);
        }
        return texts;
    };
    EXPECT_EQ(rows(), (QStringList{"alpha|通常|-|-", "Beta|通常|-|-", "grid|2次元|10|3",
                                   "vec|1次元|5|-"}));
    save_screenshot(&list, "qldesk-variables");

    // A click on a header, as a person makes it.
    QHeaderView* header = view->header();
    // The click lands 5 pixels inside the section, in the header's viewport, as a real mouse click
    // would.
    auto click_header = [&](int column) {
        int x = header->sectionViewportPosition(column) + 5;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 5));
    };
    // Sorting on column x puts grid (10) after vec (5), so the comparison is numeric: as plain
    // text "10" would come before "5". Rows showing "-" come first, and a second click reverses
    // the order.
    click_header(2);
    EXPECT_EQ(rows().first(), QStringLiteral("alpha|通常|-|-"));
    EXPECT_EQ(rows().last(), QStringLiteral("grid|2次元|10|3"));
    click_header(2);
    EXPECT_EQ(rows().first(), QStringLiteral("grid|2次元|10|3"));
    // After two clicks on the name column, the order is descending, still ignoring case: vec,
    // grid, Beta, alpha.
    click_header(0);
    click_header(0);
    EXPECT_EQ(rows(), (QStringList{"vec|1次元|5|-", "grid|2次元|10|3", "Beta|通常|-|-",
                                   "alpha|通常|-|-"}));
}

TEST_F(Dialogs, DeleteAllAsksFirst) {
    make_variable("keep", 0);
    // Answering No must leave the variable in place. The box has a warning icon, makes No its
    // default button, and gives screen readers text with no '\r'.
    boxes.answer(QMessageBox::No);
    QTest::mouseClick(button(1017), Qt::LeftButton);
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "変数を全て削除します。やり直しはできません。\n\nよろしいですか？");
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Warning);
    // Irreversible: Enter answers No. A screen reader reads plain line ends.
    EXPECT_EQ(boxes.seen()[0].default_button, QMessageBox::No);
    EXPECT_NE(boxes.seen()[0].accessible.find("やり直しはできません"), std::string::npos);
    EXPECT_EQ(boxes.seen()[0].accessible.find('\r'), std::string::npos);
    Quill_varinfo info{};
    EXPECT_EQ(Quill_search_param(&dialog.desk().state().context, "keep", &info), 1);

    // After clear(), answering Yes yields two boxes: the question and then an information box
    // reporting the deletion.
    boxes.clear();
    boxes.answer(QMessageBox::Yes);
    QTest::mouseClick(button(1017), Qt::LeftButton);
    ASSERT_EQ(boxes.seen().size(), 2u);
    EXPECT_EQ(boxes.seen()[1].text, "全ての変数を削除しました");
    EXPECT_EQ(boxes.seen()[1].icon, QMessageBox::Information);
    EXPECT_EQ(Quill_search_param(&dialog.desk().state().context, "keep", &info), 0);
    // The functions stay.
    Quill_context& context = dialog.desk().state().context;
    // Evaluating an expression that calls tick() still returns 0 after the deletion, so the
    // functions survive it.
    context.expr_text = "tick() > 0";
    EXPECT_EQ(Quill(&context), 0);
}

TEST_F(Dialogs, ErrorReportScreenshot) {
    // errormes_V39 blocks in the message box's own loop, so the single-shot timer fires inside it
    // after 100 ms. The timer takes the screenshot, checks the title and icon, and clicks OK,
    // which lets the call return.
    boxes.hold(true);
    Quill_program program{};
    program.error_line = 12;
    program.error_inner = -2;
    QTimer::singleShot(100, [&] {
        if (QMessageBox* box = BoxWatcher::open_box()) {
            save_screenshot(box, "qldesk-error");
            EXPECT_EQ(box->windowTitle(), QStringLiteral("QL BASIC"));
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            box->button(QMessageBox::Ok)->click();
        }
    });
    errormes_V39(&dialog, -207, &program, "QL BASIC");
    boxes.hold(false);
}

}  // namespace
