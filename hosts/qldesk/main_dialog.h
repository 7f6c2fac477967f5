// main_dialog.h - dialog 101, qldesk's main window: the source file name, the
// buttons, and nothing of the run cycle but what it shows of Desk.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "desk.h"

class QFileDialog;
class QLineEdit;
class QMimeData;
class QPushButton;
class QSettings;

namespace qldesk {

// The local path of the first dropped file, or nothing.
QString dropped_file_name(const QMimeData* data);

// The open-file dialog of the "参照" button, ready to exec; it starts at the
// last chosen name. The caller owns it, so that the chosen file can still be
// read once exec() has returned.
std::unique_ptr<QFileDialog> make_browse_dialog(QWidget* parent, const QString& last_name);

// The desk's messages are message boxes over this dialog, and the dialog
// shows the desk's state.
class MainDialog : public QDialog, private MessageBoxes {
public:
    explicit MainDialog(QWidget* parent = nullptr);
    ~MainDialog() override;

    // The opening sequence; false when the dialog has to end.
    bool open_desk();

    // Keeps the settings and the last file name in store from now on, and
    // takes what it holds: the settings, and the last file name when the
    // name field is still empty. Without a store nothing is kept.
    void keep_in(QSettings* store);

    Desk& desk() { return desk_; }
    QString file_name() const;
    void set_file_name(const QString& name);

    // The buttons' actions, as a click performs them.
    void press_run();
    void browse();
    void open_settings();
    void open_variable_list();

    // The close rules (button 2, the close box, Escape).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void show_state() override;

    Desk desk_;
    QLineEdit* name_field_ = nullptr;
    QPushButton* run_button_ = nullptr;
    QPushButton* idle_buttons_[5] = {};
    QString last_browsed_;
    QSettings* store_ = nullptr;
};

}  // namespace qldesk
