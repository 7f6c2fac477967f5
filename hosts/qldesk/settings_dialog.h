// settings_dialog.h - dialog 102: shows the settings form and hands OK to
// apply_settings.
#pragma once

#include <QDialog>

#include "settings.h"

class QCheckBox;
class QLineEdit;

namespace qldesk {

class Desk;

class SettingsDialog : public QDialog {
public:
    SettingsDialog(Desk& desk, QWidget* parent = nullptr);

    SettingsForm form() const;
    // Puts a form into the controls (the opening state, or the defaults of
    // button 1020), storing nothing.
    void show_form(const SettingsForm& form);
    // OK: checks and stores; a failed check shows its message and the dialog
    // stays open.
    void accept() override;

private:
    Desk& desk_;
    QLineEdit* seed_field_ = nullptr;
    QCheckBox* seed_from_time_ = nullptr;
    QLineEdit* limit_fields_[4] = {};
    QCheckBox* flag_boxes_[9] = {};
    bool take_seed_ = false;  // the form shown asks for its seed to be stored
};

}  // namespace qldesk
