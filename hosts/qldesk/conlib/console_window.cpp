// console_window.cpp - painting the cells, keys into the queue, selection
// and copy, scrolling back into the history.

#include "console_window.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

#include "cp932.h"
#include "dialog.h"
#include "line_editor.h"

namespace conlib {
namespace {

constexpr int repaint_interval_ms = 15;
constexpr int blink_interval_ms = 530;

// Shift+PageUp and Shift+PageDown move by a screen less one row, so that one
// row of what was in view stays in view.
constexpr int page_rows = screen_height - 1;
constexpr int wheel_notch = 120;  // eighths of a degree

// The colours of a PC console, in its order: blue, green and red bits and
// the bright bit.
constexpr QRgb console_palette[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

// Keys that have codes of their own; everything else goes by its text.
int special_key_code(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return key::enter;
    case Qt::Key_Backspace: return key::backspace;
    case Qt::Key_Tab: return key::tab;
    case Qt::Key_Escape: return key::escape;
    case Qt::Key_Delete: return key::del;
    case Qt::Key_Left: return key::left;
    case Qt::Key_Right: return key::right;
    case Qt::Key_Up: return key::up;
    case Qt::Key_Down: return key::down;
    case Qt::Key_Home: return key::home;
    case Qt::Key_End: return key::end;
    default: return 0;
    }
}

bool reading_order(Place a, Place b) {
    return a.line < b.line || (a.line == b.line && a.column <= b.column);
}

// The cells of a line since the console began, wherever it is now: on the
// screen, in the history, or (null) already dropped from it.
const Cell* cells_of_line(const Screen& screen, const History& history, int64_t line) {
    int64_t scrolls = static_cast<int64_t>(screen.scroll_count());
    if (line >= scrolls) {
        int64_t row = line - scrolls;
        return row < screen_height ? screen.row_cells(static_cast<int>(row)) : nullptr;
    }
    int64_t age = scrolls - 1 - line;
    return age < history.size() ? history.row(static_cast<int>(age)) : nullptr;
}

}  // namespace

QColor ConsoleWindow::palette_colour(int index) { return QColor(console_palette[index & 0x0F]); }

ConsoleWindow::ConsoleWindow(conlib_output* output, conlib_input* input)
    : output_(output), input_(input) {
    setObjectName(QStringLiteral("console"));
    setWindowTitle(QStringLiteral("QL BASIC - コンソール"));
    // Closing the console hides it; it never ends qldesk.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFocusPolicy(Qt::StrongFocus);

    font_.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                       QStringLiteral("Monospace")});
    font_.setPixelSize(16);
    font_.setStyleHint(QFont::TypeWriter);
    QFontMetrics metrics(font_);
    cell_width_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
    cell_height_ = std::max(1, metrics.height());
    ascent_ = metrics.ascent();
    setFixedSize(cell_width_ * screen_width, cell_height_ * screen_height);

    repaint_timer_.setSingleShot(true);
    connect(&repaint_timer_, &QTimer::timeout, this, [this] { take_snapshot(); });
    since_repaint_.start();
    connect(&blink_timer_, &QTimer::timeout, this, [this] {
        cursor_visible_ = !cursor_visible_;
        Position cursor = shown_.cursor();
        update(cursor.column * cell_width_, (cursor.row + rows_back_) * cell_height_,
               cell_width_ * 2, cell_height_);
    });
}

// qldesk's main dialog is modal, and a modal dialog blocks every window
// that is not its own. The console becomes the dialog's transient window, so
// that people can type into it and select in it while a program runs; it is
// not the dialog's child, so nothing but conlib_free deletes it.
void ConsoleWindow::follow_modal_dialog() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == this) return;
    winId();  // makes the window's handle
    modal->winId();
    if (windowHandle() != nullptr && modal->windowHandle() != nullptr &&
        windowHandle()->transientParent() != modal->windowHandle())
        windowHandle()->setTransientParent(modal->windowHandle());
}

void ConsoleWindow::take_change() {
    if (!isVisible()) {
        follow_modal_dialog();
        show();
        // Beside the main dialog, whose buttons and latest output both stay
        // in view (the dialog moves down on a screen too small for both
        // side by side); later the console stays where the person put it.
        if (!placed_ && owner_ != nullptr) {
            quill::platform::place_beside(this, owner_, true);
            placed_ = true;
        }
        raise();
        activateWindow();
        output_->input_wanted.store(false);
    } else if (output_->input_wanted.exchange(false)) {
        raise();
        activateWindow();
    }
    if (repaint_timer_.isActive()) return;
    qint64 waited = since_repaint_.elapsed();
    repaint_timer_.start(waited >= repaint_interval_ms ? 0
                                                       : repaint_interval_ms - static_cast<int>(waited));
}

void ConsoleWindow::take_snapshot() {
    // Cleared before the copy: a change made after it posts again.
    output_->repaint_taken();
    copy_view();
    since_repaint_.restart();
    cursor_visible_ = true;
    update();
}

// Copies the screen and the history rows in view, under one lock so that
// both are of the same moment.
void ConsoleWindow::copy_view() {
    output_->read_with_history([this](const Screen& screen, const History& history) {
        // While someone reads the history, rows that scrolled off since the
        // last copy push the view back by as much: what they read stays put.
        if (rows_back_ > 0) {
            uint64_t moved = screen.scroll_count() - shown_.scroll_count();
            rows_back_ = static_cast<int>(
                std::min<uint64_t>(rows_back_ + moved, static_cast<uint64_t>(history.size())));
        }
        shown_ = screen;
        shown_.keep_history_in(nullptr);
        history_size_ = history.size();
        history_in_view_ = std::min(rows_back_, screen_height);
        for (int row = 0; row < history_in_view_; ++row) {
            const Cell* kept = history.row(rows_back_ - 1 - row);
            std::copy(kept, kept + screen_width, shown_history_.begin() + row * screen_width);
        }
    });
}

// Positive rows look further back, negative ones come forward again.
void ConsoleWindow::scroll_back(int rows) {
    int wanted = std::clamp(rows_back_ + rows, 0, history_size_);
    if (wanted == rows_back_) return;
    rows_back_ = wanted;
    copy_view();
    update();
}

void ConsoleWindow::return_to_live() { scroll_back(-rows_back_); }

int64_t ConsoleWindow::first_line_in_view() const {
    return static_cast<int64_t>(shown_.scroll_count()) - rows_back_;
}

const Cell* ConsoleWindow::row_in_view(int row) const {
    if (row < history_in_view_) return &shown_history_[static_cast<size_t>(row * screen_width)];
    return shown_.row_cells(row - rows_back_);
}

QString ConsoleWindow::shown_row(int row) const {
    std::string bytes = cells_text(row_in_view(row), 0, screen_width - 1);
    return QString::fromStdString(quill::platform::cp932_to_utf8(bytes));
}

const QString& ConsoleWindow::glyph(const Cell& cell) {
    unsigned char first = static_cast<unsigned char>(cell.bytes[0]);
    int key = cell.part == CellPart::left_half
                  ? (first << 8 | static_cast<unsigned char>(cell.bytes[1]))
                  : first;
    auto found = glyphs_.find(key);
    if (found != glyphs_.end()) return *found;
    std::string bytes(1, cell.bytes[0]);
    if (cell.part == CellPart::left_half) bytes += cell.bytes[1];
    return *glyphs_.insert(key, QString::fromStdString(quill::platform::cp932_to_utf8(bytes)));
}

bool ConsoleWindow::is_selected(int column, int64_t line) const {
    if (!has_selection_) return false;
    Place from = reading_order(anchor_, extent_) ? anchor_ : extent_;
    Place to = reading_order(anchor_, extent_) ? extent_ : anchor_;
    Place here{column, line};
    return reading_order(from, here) && reading_order(here, to);
}

void ConsoleWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font_);
    int64_t first_line = first_line_in_view();
    for (int row = 0; row < screen_height; ++row) {
        int top = row * cell_height_;
        const Cell* cells = row_in_view(row);
        for (int column = 0; column < screen_width; ++column) {
            const Cell& cell = cells[column];
            if (cell.part == CellPart::right_half) continue;
            int width = cell.part == CellPart::left_half ? 2 : 1;
            int foreground = cell.foreground();
            int background = cell.background();
            if (is_selected(column, first_line + row)) std::swap(foreground, background);
            QRect area(column * cell_width_, top, width * cell_width_, cell_height_);
            painter.fillRect(area, palette_colour(background));
            if (cell.part == CellPart::single && cell.bytes[0] == ' ') continue;
            painter.setPen(palette_colour(foreground));
            painter.drawText(QPoint(area.left(), top + ascent_), glyph(cell));
        }
    }
    Position cursor = shown_.cursor();
    int cursor_row = cursor.row + rows_back_;
    if (cursor_visible_ && cursor_row < screen_height) {
        const Cell& under = shown_.cell(cursor.column, cursor.row);
        int thickness = std::max(2, cell_height_ / 8);
        painter.fillRect(cursor.column * cell_width_, (cursor_row + 1) * cell_height_ - thickness,
                         cell_width_, thickness, palette_colour(under.foreground()));
    }
    if (rows_back_ > 0) paint_scroll_marker(painter);
}

// Scrolled back, the right edge shows a scroll bar: the track is everything
// kept, the thumb what is in view. It is there only while the view is not
// the live screen, so it says that too. Mid grey on black and white on mid
// grey, at least 10 pixels wide, so that it stands out from any text.
void ConsoleWindow::paint_scroll_marker(QPainter& painter) {
    int lines = history_size_ + screen_height;
    int width = std::max(10, cell_width_ + 2);
    int left = this->width() - width;
    int thumb_top = static_cast<int>(int64_t{height()} * (history_size_ - rows_back_) / lines);
    int thumb_height =
        std::max(cell_height_, static_cast<int>(int64_t{height()} * screen_height / lines));
    thumb_top = std::min(thumb_top, height() - thumb_height);
    painter.fillRect(left, 0, width, height(), palette_colour(8));
    painter.fillRect(left + 2, thumb_top, width - 4, thumb_height, palette_colour(15));
}

void ConsoleWindow::push_bytes(const std::string& bytes) {
    std::vector<int> codes;
    for (char byte : bytes) codes.push_back(static_cast<unsigned char>(byte));
    if (!codes.empty()) input_->push(codes.data(), codes.size());
}

void ConsoleWindow::keyPressEvent(QKeyEvent* event) {
    bool control = event->modifiers() & Qt::ControlModifier;
    bool shift = event->modifiers() & Qt::ShiftModifier;
    int key_pressed = event->key();
    // Ctrl+C copies while something is selected (and gives code 3 to the
    // program otherwise); Ctrl+Shift+C and Ctrl+Insert always copy.
    if ((control && key_pressed == Qt::Key_C && (has_selection_ || shift)) ||
        (control && key_pressed == Qt::Key_Insert)) {
        copy_selection();
        has_selection_ = false;
        update();
        return;
    }
    if (shift && !control && (key_pressed == Qt::Key_PageUp || key_pressed == Qt::Key_PageDown)) {
        scroll_back(key_pressed == Qt::Key_PageUp ? page_rows : -page_rows);
        return;
    }
    int code = special_key_code(key_pressed);
    // Ctrl and a letter give the control codes 1 to 26 on every platform.
    if (code == 0 && control && key_pressed >= Qt::Key_A && key_pressed <= Qt::Key_Z)
        code = key_pressed - Qt::Key_A + 1;
    if (code != 0) {
        input_->push(&code, 1);
    } else if (!event->text().isEmpty()) {
        push_bytes(quill::platform::utf8_to_cp932(event->text().toStdString()));
    } else {
        // Shift, Ctrl and the other keys without a code keep the selection
        // and the view.
        QWidget::keyPressEvent(event);
        return;
    }
    // A key for the program: the person is back at the live screen.
    return_to_live();
    if (has_selection_) {
        has_selection_ = false;
        update();
    }
}

void ConsoleWindow::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty()) {
        push_bytes(quill::platform::utf8_to_cp932(event->commitString().toStdString()));
        return_to_live();
    }
    event->accept();
}

QVariant ConsoleWindow::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImCursorRectangle) {
        Position cursor = shown_.cursor();
        return QRect(cursor.column * cell_width_, (cursor.row + rows_back_) * cell_height_,
                     cell_width_, cell_height_);
    }
    if (query == Qt::ImFont) return font_;
    return QWidget::inputMethodQuery(query);
}

Place ConsoleWindow::place_under(QPoint point) const {
    int column = std::clamp(point.x() / cell_width_, 0, screen_width - 1);
    int row = std::clamp(point.y() / cell_height_, 0, screen_height - 1);
    return {column, first_line_in_view() + row};
}

void ConsoleWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    anchor_ = extent_ = place_under(event->position().toPoint());
    selecting_ = true;
    has_selection_ = false;
    update();
}

void ConsoleWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_) return;
    extent_ = place_under(event->position().toPoint());
    has_selection_ = true;
    update();
}

void ConsoleWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) selecting_ = false;
}

// Away from the user looks back. Touchpads send parts of a notch, which add
// up until they make one.
void ConsoleWindow::wheelEvent(QWheelEvent* event) {
    wheel_remainder_ += event->angleDelta().y();
    int notches = wheel_remainder_ / wheel_notch;
    wheel_remainder_ -= notches * wheel_notch;
    if (notches != 0) scroll_back(notches * QApplication::wheelScrollLines());
    event->accept();
}

void ConsoleWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("コピー"));
    copy->setEnabled(has_selection_);
    QAction* all = menu.addAction(QStringLiteral("すべて選択"));
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copy) copy_selection();
    else if (chosen == all) select_all();
}

void ConsoleWindow::select_all() {
    int64_t live_top = static_cast<int64_t>(shown_.scroll_count());
    anchor_ = {0, live_top - history_size_};
    extent_ = {screen_width - 1, live_top + screen_height - 1};
    has_selection_ = true;
    update();
}

QString ConsoleWindow::selected_text() const {
    if (!has_selection_) return {};
    Place from = reading_order(anchor_, extent_) ? anchor_ : extent_;
    Place to = reading_order(anchor_, extent_) ? extent_ : anchor_;
    // Read where the lines are now: the selected text may have moved up
    // since it was painted, and a line already dropped from the history
    // gives nothing rather than another line's cells.
    auto text_now = [&](const Screen& screen, const History& history) {
        std::string text;
        bool first = true;
        for (int64_t line = from.line; line <= to.line; ++line) {
            const Cell* cells = cells_of_line(screen, history, line);
            if (cells == nullptr) continue;
            if (!first) text += '\n';
            first = false;
            text += cells_text(cells, line == from.line ? from.column : 0,
                               line == to.line ? to.column : screen_width - 1);
        }
        return text;
    };
    std::string bytes = output_->read_with_history(text_now);
    // Blank rows at the end of a selection are left out of the copy.
    while (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
    return QString::fromStdString(quill::platform::cp932_to_utf8(bytes));
}

void ConsoleWindow::copy_selection() const {
    QString text = selected_text();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void ConsoleWindow::showEvent(QShowEvent* event) {
    output_->window_shown.store(true);
    blink_timer_.start(blink_interval_ms);
    take_snapshot();
    QWidget::showEvent(event);
}

void ConsoleWindow::hideEvent(QHideEvent* event) {
    output_->window_shown.store(false);
    blink_timer_.stop();
    QWidget::hideEvent(event);
}

}  // namespace conlib
