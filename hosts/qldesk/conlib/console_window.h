// console_window.h - the console as people see it: a fixed-pitch window of
// 80 x 25 cells in the 16 colours of a PC console, with a blinking cursor,
// keys that go into the key queue, and a selection that copies as text.
//
// The window only shows and forwards: it paints a copy of the screen taken
// at most every few milliseconds and never holds the screen's lock for
// longer than that copy.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QWidget>

#include "console.h"

namespace conlib {

class ConsoleWindow final : public QWidget {
public:
    ConsoleWindow(conlib_output* output, conlib_input* input);

    // GUI thread, posted by the output when the screen changed (at most one
    // call waits at a time): shows the window and schedules a repaint.
    void take_change();

    // The selected text as UTF-8 (empty when nothing is selected).
    QString selected_text() const;
    void select_all();
    void copy_selection() const;

    static QColor palette_colour(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow_modal_dialog();
    Position cell_under(QPoint point) const;
    bool is_selected(int column, int row) const;
    const QString& glyph(const Cell& cell);
    void push_bytes(const std::string& bytes);
    void take_snapshot();

    conlib_output* output_;
    conlib_input* input_;
    QFont font_;
    int cell_width_ = 8;
    int cell_height_ = 16;
    int ascent_ = 13;
    Screen shown_;  // the copy that is painted
    QTimer repaint_timer_;
    QElapsedTimer since_repaint_;
    QTimer blink_timer_;
    bool cursor_visible_ = true;
    bool selecting_ = false;
    bool has_selection_ = false;
    Position anchor_;
    Position extent_;
    QHash<int, QString> glyphs_;
};

}  // namespace conlib
