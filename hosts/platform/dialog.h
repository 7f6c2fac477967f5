// dialog.h - what the hosts' dialogs share: the dialog font and Qt's texts
// in Japanese, positions given in dialog units, windows placed beside their
// owner and activated over new ones, and message boxes with a caption, an
// icon and buttons.
#pragma once

#include <QFont>
#include <QMessageBox>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QCoreApplication;
class QWidget;

namespace quill::platform {

// "ＭＳ Ｐゴシック" 9 point when the machine has it, otherwise its
// metric-compatible stand-in IPAPGothic.
QFont dialog_font();

// Installs Qt's own Japanese texts (standard buttons, file dialogs, context
// menus) into the application and makes Japanese the default locale, so
// that they speak the language of the rest of the dialogs. Gives false when the translation files are not installed;
// Qt's texts then stay English.
bool load_japanese_qt_texts(QCoreApplication& application);

// Converts rectangles given in dialog units into pixels for one font: x and
// widths by the font's average character width / 4, y and heights by its
// character height / 8.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int x(int units) const;
    int y(int units) const;
    QRect rect(int x, int y, int width, int height) const;

private:
    int average_width_;
    int height_;
};

// Creates a child control of a dialog: object name = its id, font and
// position from dialog units.
template <typename Control>
Control* make_control(QWidget* dialog, const DialogUnits& units, int id, QRect dialog_rect) {
    auto* control = new Control(dialog);
    control->setObjectName(QString::number(id));
    control->setGeometry(units.rect(dialog_rect.x(), dialog_rect.y(), dialog_rect.width(),
                                    dialog_rect.height()));
    return control;
}

// Where a window of frame_size goes beside an owner window (frames in
// screen pixels) so that it covers none of the owner: below it, centred;
// above it when there is no room below; else to its right or left. The
// result is kept inside available (the screen less its panels).
QPoint position_beside(const QRect& owner_frame, const QSize& frame_size,
                       const QRect& available);

// Where a window and its owner go (frames) so that neither covers the
// other: the window beside the owner where there is room (position_beside,
// the owner stays); on a screen too small for that, the window at the top
// of the screen, centred over the owner, and the owner right below it.
struct SideBySide {
    QPoint window;
    QPoint owner;
};
SideBySide positions_side_by_side(const QRect& owner_frame, const QSize& frame_size,
                                  const QRect& available);

// Moves a shown top-level window beside its owner (see position_beside),
// on the owner's screen. Nothing happens while the owner is hidden. With
// owner_may_move, the owner makes room on a small screen
// (positions_side_by_side).
void place_beside(QWidget* window, QWidget* owner, bool owner_may_move = false);

// Makes window the active one, also over windows that were shown a moment
// ago and are not on the screen yet: such a window takes the activation it
// asked for when it appears, so window asks again then.
void activate_over_new_windows(QWidget* window);

// Widens a message box not yet shown so that the window manager's title bar
// (its icon and buttons beside the text) shows the whole caption.
void fit_caption(QMessageBox* box);

// A modal message box; gives the button that closed it (Cancel or No for
// the close box, as the system's message boxes do). Line ends written the
// Windows way ("\r\n") show, and reach screen readers, as plain line ends.
// default_button is what Enter presses (the first button without one).
QMessageBox::StandardButton message_box(
    QWidget* owner, const QString& text, const QString& caption, QMessageBox::Icon icon,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton default_button = QMessageBox::NoButton);

}  // namespace quill::platform
