// box_watcher.h - answers the message boxes that appear while a test runs,
// as a person would, and keeps what they said.
//
// While a BoxWatcher lives, every visible QMessageBox is read (caption,
// text, icon) and closed with the answer given for it (OK, or the first of
// the queued answers). Modal boxes run their own event loop; the watcher's
// timer fires inside it.
#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <string>
#include <vector>

struct SeenBox {
    std::string caption;
    std::string text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton default_button;
    // What a screen reader reads: the names and descriptions of the box
    // and of its labels, one after the other.
    std::string accessible;
};

class BoxWatcher {
public:
    BoxWatcher() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }

    // The answers for the next boxes, in order; OK (or the escape button)
    // once they run out.
    void answer(QMessageBox::StandardButton button) { answers_.push_back(button); }
    // Leaves boxes open until allowed again (to look at an open pause box).
    void hold(bool holding) { holding_ = holding; }

    const std::vector<SeenBox>& seen() const { return seen_; }
    void clear() { seen_.clear(); }

    // The box that is open now, if any.
    static QMessageBox* open_box() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box != nullptr && box->isVisible()) return box;
        }
        return nullptr;
    }

private:
    void look() {
        if (holding_) return;
        QMessageBox* box = open_box();
        if (box == nullptr) return;
        QString accessible;
        QList<QWidget*> parts{box};
        for (QLabel* label : box->findChildren<QLabel*>()) parts << label;
        for (QWidget* part : parts) {
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(part))
                accessible += face->text(QAccessible::Name) + "|" +
                              face->text(QAccessible::Description) + "|";
        }
        seen_.push_back({box->windowTitle().toStdString(), box->text().toStdString(),
                         box->icon(), box->standardButton(box->defaultButton()),
                         accessible.toStdString()});
        QMessageBox::StandardButton button = QMessageBox::Ok;
        if (!answers_.empty()) {
            button = answers_.front();
            answers_.pop_front();
        }
        if (QAbstractButton* control = box->button(button)) control->click();
        else box->done(button);
    }

    QTimer timer_;
    std::deque<QMessageBox::StandardButton> answers_;
    std::vector<SeenBox> seen_;
    bool holding_ = false;
};

// Opens a desk without a main dialog and lets the GUI thread make the
// graphics window, as it does once the dialog shows.
#include <QCoreApplication>
#include <QThread>

#include "desk.h"

inline bool open_and_settle(qldesk::Desk& desk) {
    if (!desk.open(nullptr)) return false;
    for (int round = 0; round < 2000 && desk.graphics_window() == nullptr; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}
