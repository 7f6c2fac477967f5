// settings_dialog.cpp - dialog 102 built from dialog units.

#include "settings_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "desk.h"
#include "dialog.h"

namespace qldesk {
namespace {

using quill::platform::DialogUnits;
using quill::platform::make_control;

// Kept in the order of limit_fields_, SettingsForm::limits and controls 1002..1005 (if, for,
// gosub, parentheses); these are the on-screen labels, while apply_settings words its messages
// with limit_names.
const char* const limit_labels[4] = {"if ～ endif ネスト限界", "for ～ next ネスト限界",
                                     "gosub ～ return ネスト限界", "括弧階層限界"};

// Index n labels control 1008 + n and SettingsForm::flags[n], which apply_settings maps to fixed
// fields, so reordering these lines changes which setting each box stores. A tick on index 7 means
// on_poll is null.
const char* const flag_labels[9] = {
    "変数をプログラム間で引き継がない",
    "サブルーチン内からプログラムを終了してもエラーにしない",
    "注釈文内のコロンを改行文字として扱う",
    "注釈文内のダブルクォートで括られている範囲のコロン・改行文字を無効にする",
    "ラベルの重複チェックを行う",
    "16進数表現としても読める変数名を登録させない",
    "計算式内の空白文字を除く",
    "ボタンによる中断を無効にする",
    "プログラム終了時に時間をメッセージボックスで表示",
};

// A label and the field it names; a screen reader reads the field by the
// same words.
void make_label(QWidget* dialog, const DialogUnits& units, QRect rect, const char* text,
                QLineEdit* field) {
    auto* label = make_control<QLabel>(dialog, units, 0, rect);
    label->setObjectName(QString());
    label->setText(QString::fromUtf8(text));
    // The buddy ties the label to the field, and the accessible name is copied after setText so it
    // holds the converted text.
    label->setBuddy(field);
    field->setAccessibleName(label->text());
}

}  // namespace

// The title carries the library's version text. The font is set before DialogUnits reads it, so
// every rectangle below, and the fixed 299 x 175 size, scale with that font.
SettingsDialog::SettingsDialog(Desk& desk, QWidget* parent) : QDialog(parent), desk_(desk) {
    Quill_version version{};
    Quill_getversion(&version);
    setWindowTitle(QStringLiteral("設定 - DLL Ver %1").arg(QString::fromUtf8(version.text)));
    setFont(quill::platform::dialog_font());
    DialogUnits units(font());
    setFixedSize(units.x(299), units.y(175));

    seed_field_ = make_control<QLineEdit>(this, units, 1001, QRect(70, 7, 90, 12));
    make_label(this, units, QRect(7, 9, 60, 8), "乱数の初期値", seed_field_);
    // Matches the 31 characters that apply_settings reads from the seed field.
    seed_field_->setMaxLength(31);
    seed_from_time_ = make_control<QCheckBox>(this, units, 1007, QRect(168, 8, 80, 10));
    seed_from_time_->setText(QStringLiteral("時間を設定"));

    // The four limits in two columns of two rows.
    for (int index = 0; index < 4; ++index) {
        // Index 0 goes to (7, 25), 1 to (152, 25), 2 to (7, 41) and 3 to (152, 41). Each field
        // starts 94 units right of its label, and the label sits 2 units lower.
        int x = index % 2 == 0 ? 7 : 152;
        int y = index < 2 ? 25 : 41;
        limit_fields_[index] =
            make_control<QLineEdit>(this, units, 1002 + index, QRect(x + 94, y, 42, 12));
        make_label(this, units, QRect(x, y + 2, 92, 8), limit_labels[index], limit_fields_[index]);
    }

    // Rows are 11 units apart from y = 59, so the ninth box is at 147, above the button row at
    // 157.
    for (int index = 0; index < 9; ++index) {
        flag_boxes_[index] =
            make_control<QCheckBox>(this, units, 1008 + index, QRect(7, 59 + 11 * index, 285, 10));
        flag_boxes_[index]->setText(QString::fromUtf8(flag_labels[index]));
    }

    // Back to the settings of a new start; stored only with OK, like any
    // other change here.
    auto* defaults = make_control<QPushButton>(this, units, 1020, QRect(7, 157, 60, 14));
    defaults->setText(QStringLiteral("既定値に戻す"));
    // Not auto-default, so Enter keeps reaching OK, the only default button.
    defaults->setAutoDefault(false);
    connect(defaults, &QPushButton::clicked, this, [this] {
        SettingsForm form = desk_.default_settings();
        // Asks apply_settings to store the default seed even while 1007 comes back ticked.
        form.take_seed = true;
        show_form(form);
    });

    auto* ok = make_control<QPushButton>(this, units, 1, QRect(188, 157, 50, 14));
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = make_control<QPushButton>(this, units, 2, QRect(242, 157, 50, 14));
    cancel->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    // show_form sets the seed field's enabled state itself, so the toggled connection made
    // afterwards only follows later clicks.
    show_form(read_settings(desk.state(), desk.seed()));
    connect(seed_from_time_, &QCheckBox::toggled, this,
            [this](bool ticked) { seed_field_->setEnabled(!ticked); });
}

void SettingsDialog::show_form(const SettingsForm& form) {
    seed_field_->setText(QString::fromStdString(form.seed));
    seed_from_time_->setChecked(form.seed_from_time);
    seed_field_->setEnabled(!form.seed_from_time);
    for (int index = 0; index < 4; ++index)
        limit_fields_[index]->setText(QString::fromStdString(form.limits[index]));
    for (int index = 0; index < 9; ++index) flag_boxes_[index]->setChecked(form.flags[index]);
    // Kept so that form() hands the request back. The opening form has take_seed false, so a
    // ticked 1007 leaves the stored seed alone.
    take_seed_ = form.take_seed;
}

SettingsForm SettingsDialog::form() const {
    SettingsForm form;
    // Read even while the field is disabled; apply_settings decides whether it counts.
    form.seed = seed_field_->text().toStdString();
    form.seed_from_time = seed_from_time_->isChecked();
    for (int index = 0; index < 4; ++index)
        form.limits[index] = limit_fields_[index]->text().toStdString();
    for (int index = 0; index < 9; ++index) form.flags[index] = flag_boxes_[index]->isChecked();
    form.take_seed = take_seed_;
    return form;
}

void SettingsDialog::accept() {
    // apply_settings stores seed_from_time before any check. When a check fails, that tick is
    // already in the desk's state while the dialog stays open.
    std::string message = apply_settings(desk_.state(), desk_.seed(), form());
    if (!message.empty()) {
        quill::platform::message_box(this, QString::fromStdString(message),
                                     QStringLiteral("QL BASIC"), QMessageBox::Critical);
        return;
    }
    QDialog::accept();
}

}  // namespace qldesk
