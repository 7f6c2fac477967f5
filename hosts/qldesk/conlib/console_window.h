// console_window.h - the console as people see it: a fixed-pitch window of
// 80 x 25 cells in the 16 colours of a PC console, with a blinking cursor,
// keys that go into the key queue, a selection that copies as text, and a
// view that scrolls back into the history (wheel, Shift+PageUp/PageDown).
//
// The window only shows and forwards: it paints a copy of the screen (and of
// the history rows in view) taken at most every few milliseconds and never
// holds the screen's lock for longer than that copy.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>

#include "console.h"

namespace conlib {

// A cell by its line since the console began (a screen row plus how far the
// screen has scrolled), so that a selection stays on its text as rows move
// up into the history.
struct Place {
    int column = 0;
    int64_t line = 0;
};

class ConsoleWindow final : public QWidget {
public:
    ConsoleWindow(conlib_output* output, conlib_input* input);

    // The first time the console shows, it goes beside owner.
    void set_owner(QWidget* owner) { owner_ = owner; }

    // GUI thread, posted by the output when the screen changed (at most one
    // call waits at a time): shows the window and schedules a repaint.
    void take_change();

    // The selected text as UTF-8 (empty when nothing is selected), taken
    // from the screen and the history as they are now.
    QString selected_text() const;
    // The history and the whole screen.
    void select_all();
    void copy_selection() const;

    // How many rows the view is scrolled back (0: the live screen), and one
    // row as the window shows it (UTF-8, trailing blanks dropped).
    int rows_back() const { return rows_back_; }
    QString shown_row(int row) const;

    static QColor palette_colour(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow_modal_dialog();
    Place place_under(QPoint point) const;
    int64_t first_line_in_view() const;
    const Cell* row_in_view(int row) const;
    bool is_selected(int column, int64_t line) const;
    const QString& glyph(const Cell& cell);
    void push_bytes(const std::string& bytes);
    void take_snapshot();
    void copy_view();
    void scroll_back(int rows);
    void return_to_live();
    void paint_scroll_marker(QPainter& painter);

    conlib_output* output_;
    conlib_input* input_;
    QFont font_;
    int cell_width_ = 8;
    int cell_height_ = 16;
    int ascent_ = 13;
    Screen shown_;  // the copy that is painted
    // The history rows at the top of the view while it is scrolled back,
    // copied with shown_; history_in_view_ of them are in use.
    std::array<Cell, screen_width * screen_height> shown_history_;
    int history_in_view_ = 0;
    int history_size_ = 0;  // rows kept in the history when copied
    int rows_back_ = 0;
    int wheel_remainder_ = 0;  // eighths of a degree not yet scrolled
    QTimer repaint_timer_;
    QElapsedTimer since_repaint_;
    QTimer blink_timer_;
    bool cursor_visible_ = true;
    bool selecting_ = false;
    bool has_selection_ = false;
    Place anchor_;
    Place extent_;
    QHash<int, QString> glyphs_;
    QPointer<QWidget> owner_;
    bool placed_ = false;
};

}  // namespace conlib
