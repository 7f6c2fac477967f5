// main_dialog.cpp - dialog 101: builds the controls from dialog units and
// forwards every click to Desk or to the other two dialogs.

#include "main_dialog.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QTreeView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QSettings>
#include <QUrl>

#include "dialog.h"
#include "kept_settings.h"
#include "settings_dialog.h"
#include "variable_dialog.h"

namespace qldesk {
namespace {

using quill::platform::DialogUnits;
using quill::platform::make_control;

// The name field takes the first of the files dropped onto it.
class FileNameEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!dropped_file_name(event->mimeData()).isEmpty()) event->acceptProposedAction();
        else QLineEdit::dragEnterEvent(event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (!dropped_file_name(event->mimeData()).isEmpty()) event->acceptProposedAction();
        else QLineEdit::dragMoveEvent(event);
    }
    void dropEvent(QDropEvent* event) override {
        QString name = dropped_file_name(event->mimeData());
        if (name.isEmpty()) {
            QLineEdit::dropEvent(event);
            return;
        }
        setText(name);
        event->acceptProposedAction();
    }
};

// The file list's size, type and date columns the way a Japanese desktop
// writes them, whatever the machine's locale: sizes in KB rounded up with
// grouped digits, the type's Japanese name, dates as 2026/12/15 09:30.
class JapaneseFileColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files == nullptr || role != Qt::DisplayRole || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case 1: return info.isDir() ? QString() : kilobytes(info.size());
        case 2:
            return info.isDir() ? QStringLiteral("ファイル フォルダー")
                                : mime_types_.mimeTypeForFile(info).comment();
        case 3: return japanese_.toString(info.lastModified(), QStringLiteral("yyyy/MM/dd HH:mm"));
        default: return QIdentityProxyModel::data(index, role);
        }
    }

private:
    QString kilobytes(qint64 bytes) const {
        return japanese_.toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
    }

    QLocale japanese_{QLocale::Japanese, QLocale::Japan};
    QMimeDatabase mime_types_;
};

QPushButton* make_button(QWidget* dialog, const DialogUnits& units, int id, QRect rect,
                         const char* text) {
    auto* button = make_control<QPushButton>(dialog, units, id, rect);
    button->setText(QString::fromUtf8(text));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

QString dropped_file_name(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return {};
    return urls.first().toLocalFile();
}

std::unique_ptr<QFileDialog> make_browse_dialog(QWidget* parent, const QString& last_name) {
    auto dialog = std::make_unique<QFileDialog>(parent, QStringLiteral("ｿｰｽﾌｧｲﾙを開く"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The names are shown as written; the patterns match both cases.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    const QString text_files = QStringLiteral("ﾃｷｽﾄ ﾌｧｲﾙ(*.TXT) (*.txt *.TXT)");
    const QString basic_files = QStringLiteral("標準BASIC ﾌｧｲﾙ(*.BAS) (*.bas *.BAS)");
    dialog->setNameFilters({text_files, basic_files, QStringLiteral("All files (*.*) (*)")});
    // The list keeps its order, but opens on BASIC programs, which is what
    // people write here, unless the last file chosen was a text file.
    dialog->selectNameFilter(last_name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)
                                 ? text_files
                                 : basic_files);
    dialog->setDefaultSuffix(QStringLiteral("TXT"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->setProxyModel(new JapaneseFileColumns(dialog.get()));
    // Wide enough for the name and for the size, type and date in full.
    dialog->resize(900, 460);
    if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        list->header()->setSectionResizeMode(QHeaderView::Interactive);
        list->header()->resizeSection(0, 250);
        list->header()->resizeSection(1, 80);
        list->header()->resizeSection(2, 200);
        list->header()->setStretchLastSection(true);
    }
    // The places on the left with their whole names ("コンピュータ").
    if (auto* splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter")))
        splitter->setSizes({130, 770});
    if (!last_name.isEmpty()) dialog->selectFile(last_name);
    return dialog;
}

MainDialog::MainDialog(QWidget* parent) : QDialog(parent), MessageBoxes(this) {
    setWindowTitle(QStringLiteral("QL BASIC 64 bit"));
    setFont(quill::platform::dialog_font());
    DialogUnits units(font());
    setFixedSize(units.x(257), units.y(41));

    auto* label = make_control<QLabel>(this, units, -1, QRect(7, 9, 56, 8));
    label->setObjectName(QString());
    label->setText(QStringLiteral("ソースファイル名"));

    name_field_ = make_control<FileNameEdit>(this, units, 1001, QRect(64, 7, 144, 12));
    name_field_->setAcceptDrops(true);
    label->setBuddy(name_field_);
    name_field_->setAccessibleName(label->text());

    auto* browse_button = make_button(this, units, 1006, QRect(212, 6, 38, 14), "参照");
    auto* settings_button = make_button(this, units, 1000, QRect(7, 23, 38, 14), "設定");
    auto* delete_button = make_button(this, units, 1017, QRect(48, 23, 50, 14), "変数の削除");
    auto* list_button = make_button(this, units, 1018, QRect(101, 23, 46, 14), "変数一覧");
    run_button_ = make_button(this, units, 1, QRect(160, 23, 44, 14), run_text);
    run_button_->setDefault(true);
    auto* close_button = make_button(this, units, 2, QRect(207, 23, 43, 14), "終了");
    idle_buttons_[0] = close_button;
    idle_buttons_[1] = browse_button;
    idle_buttons_[2] = settings_button;
    idle_buttons_[3] = list_button;
    idle_buttons_[4] = delete_button;

    connect(run_button_, &QPushButton::clicked, this, [this] { press_run(); });
    connect(browse_button, &QPushButton::clicked, this, [this] { browse(); });
    connect(settings_button, &QPushButton::clicked, this, [this] { open_settings(); });
    connect(list_button, &QPushButton::clicked, this, [this] { open_variable_list(); });
    connect(delete_button, &QPushButton::clicked, this, [this] { desk_.delete_all_variables(); });
    connect(close_button, &QPushButton::clicked, this, [this] { reject(); });

    // The desk's messages are boxes over this dialog, which also shows its state.
    desk_.set_messages(this);
}

MainDialog::~MainDialog() { desk_.set_messages(nullptr); }

bool MainDialog::open_desk() { return desk_.open(this); }

QString MainDialog::file_name() const { return name_field_->text(); }
void MainDialog::set_file_name(const QString& name) { name_field_->setText(name); }

void MainDialog::keep_in(QSettings* store) {
    store_ = store;
    if (store_ == nullptr) return;
    // Settings that would not pass the dialog's checks are left alone: the
    // defaults stay.
    if (std::optional<SettingsForm> form = stored_settings(*store_))
        apply_whole_settings(desk_.state(), desk_.seed(), *form);
    QString last_name = stored_file_name(*store_);
    if (last_browsed_.isEmpty()) last_browsed_ = last_name;
    if (file_name().isEmpty()) set_file_name(last_name);
}

void MainDialog::press_run() {
    bool was_running = desk_.running();
    desk_.press_run(file_name());
    if (!was_running && desk_.running() && store_ != nullptr) store_file_name(*store_, file_name());
}

void MainDialog::browse() {
    // The file in the name field (given on the command line, typed or
    // dropped) is the one to start from; else the last one chosen.
    QString current = file_name().isEmpty() ? last_browsed_ : file_name();
    std::unique_ptr<QFileDialog> dialog = make_browse_dialog(this, current);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
    last_browsed_ = dialog->selectedFiles().first();
    set_file_name(last_browsed_);
    if (store_ != nullptr) store_file_name(*store_, last_browsed_);
}

void MainDialog::open_settings() {
    if (desk_.running()) return;
    SettingsDialog dialog(desk_, this);
    dialog.exec();
    // What is in effect now is kept (the first box changes even when the
    // dialog is cancelled after a failed check).
    if (store_ != nullptr) store_settings(*store_, read_settings(desk_.state(), desk_.seed()));
}

void MainDialog::open_variable_list() {
    if (desk_.running()) return;
    VariableDialog dialog(desk_.state().context, this);
    if (dialog.filled()) dialog.exec();
}

void MainDialog::reject() {
    if (!desk_.close()) return;  // ignored while a run is active
    QDialog::reject();
}

void MainDialog::closeEvent(QCloseEvent* event) {
    if (desk_.running()) {
        event->ignore();
        return;
    }
    desk_.close();
    QDialog::closeEvent(event);
}

void MainDialog::show_state() {
    bool idle = !desk_.running();
    for (QPushButton* button : idle_buttons_) button->setEnabled(idle);
    run_button_->setEnabled(desk_.run_button_enabled());
    run_button_->setText(desk_.run_button_text());
}

}  // namespace qldesk
