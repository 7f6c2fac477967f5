// jotter_dialog.cpp - dialog 101 and the export JotterDlg. The dialog only
// shows what the run cycle (jotter_run) tells it and forwards its clicks
// and its close request there.

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QWidget>

#include "dialog.h"
#include "jotter.h"
#include "jotter_run.h"

namespace jotter {
namespace {

enum ControlId { source_id = 1000, output_id = 1001, run_id = 1002, stop_id = 1003 };

class JotterDialog final : public QWidget, private Window {
public:
    explicit JotterDialog(QWidget* parent)
        // A tool window with a title bar and no close box or system menu:
        // only its owner (or the system) closes it.
        : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QString::fromUtf8(caption.data(), caption.size()));
        setFont(quill::platform::dialog_font());
        quill::platform::DialogUnits units(font());
        setFixedSize(units.x(211), units.y(30));

        using quill::platform::make_control;
        source_ = make_control<QLineEdit>(this, units, source_id, {0, 0, 211, 14});
        output_ = make_control<QLineEdit>(this, units, output_id, {0, 15, 166, 14});
        run_ = make_control<QPushButton>(this, units, run_id, {166, 15, 22, 14});
        run_->setText(QStringLiteral("RUN"));
        stop_ = make_control<QPushButton>(this, units, stop_id, {189, 15, 22, 14});
        stop_->setText(QStringLiteral("STOP"));

        // The fields have no visible labels: a screen reader reads these.
        source_->setAccessibleName(QStringLiteral("BASIC ソース"));
        output_->setAccessibleName(QStringLiteral("出力"));
        run_->setAccessibleName(run_->text());
        stop_->setAccessibleName(stop_->text());

        QObject::connect(run_, &QPushButton::clicked, this,
                         [this] { jotter_.run(source_->text().toStdString()); });
        // Enter in the source field is RUN; a disabled RUN ignores it.
        QObject::connect(source_, &QLineEdit::returnPressed, run_, &QPushButton::click);
        QObject::connect(stop_, &QPushButton::clicked, this, [this] { jotter_.stop(); });
    }

    // Gives false after showing why the dialog cannot open.
    bool open() {
        std::string failure = jotter_.open();
        if (failure.empty()) return true;
        quill::platform::message_box(parentWidget(), QString::fromStdString(failure),
                                     QString::fromUtf8(caption.data(), caption.size()),
                                     QMessageBox::Critical);
        return false;
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (jotter_.close()) {
            event->accept();
            return;
        }
        // The run has been asked to stop: ask again once the queue comes round.
        event->ignore();
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }

private:
    // A message longer than the field is shown from its start (setText
    // leaves the cursor, and so the view, at the end); the tooltip shows
    // all of it.
    void set_output(const std::string& text) override {
        QString shown = QString::fromStdString(text);
        output_->setText(shown);
        output_->setCursorPosition(0);
        output_->setToolTip(shown);
    }

    void enable_controls(ControlStates states) override {
        source_->setEnabled(states.source);
        output_->setEnabled(states.output);
        run_->setEnabled(states.run);
        stop_->setEnabled(states.stop);
    }

    // The run thread's only way onto this thread; calls still queued when
    // the dialog goes are dropped with it.
    void post(std::function<void()> call) override {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    }

    QLineEdit* source_;
    QLineEdit* output_;
    QPushButton* run_;
    QPushButton* stop_;
    // Last, so that it stops its run thread before the controls go.
    Jotter jotter_{*this};
};

}  // namespace
}  // namespace jotter

extern "C" QUILL_HOST_EXPORT QWidget* QUILL_CALL JotterDlg(QWidget* parent) {
    // Widgets need a QApplication on the calling thread.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    try {
        auto* dialog = new jotter::JotterDialog(parent);
        if (!dialog->open()) {
            delete dialog;
            return nullptr;
        }
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        return dialog;
    } catch (...) {
        return nullptr;
    }
}
