// console_window.cpp - painting the cells, keys into the queue, selection
// and copy.

#include "console_window.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QWindow>

#include <algorithm>

#include "cp932.h"
#include "line_editor.h"

namespace conlib {
namespace {

constexpr int repaint_interval_ms = 15;
constexpr int blink_interval_ms = 530;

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

bool reading_order(Position a, Position b) {
    return a.row < b.row || (a.row == b.row && a.column <= b.column);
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
        update(cursor.column * cell_width_, cursor.row * cell_height_, cell_width_ * 2,
               cell_height_);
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
    shown_ = output_->snapshot();
    since_repaint_.restart();
    cursor_visible_ = true;
    update();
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

bool ConsoleWindow::is_selected(int column, int row) const {
    if (!has_selection_) return false;
    Position from = reading_order(anchor_, extent_) ? anchor_ : extent_;
    Position to = reading_order(anchor_, extent_) ? extent_ : anchor_;
    Position here{column, row};
    return reading_order(from, here) && reading_order(here, to);
}

void ConsoleWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font_);
    for (int row = 0; row < screen_height; ++row) {
        int top = row * cell_height_;
        for (int column = 0; column < screen_width; ++column) {
            const Cell& cell = shown_.cell(column, row);
            if (cell.part == CellPart::right_half) continue;
            int width = cell.part == CellPart::left_half ? 2 : 1;
            int foreground = cell.foreground();
            int background = cell.background();
            if (is_selected(column, row)) std::swap(foreground, background);
            QRect area(column * cell_width_, top, width * cell_width_, cell_height_);
            painter.fillRect(area, palette_colour(background));
            if (cell.part == CellPart::single && cell.bytes[0] == ' ') continue;
            painter.setPen(palette_colour(foreground));
            painter.drawText(QPoint(area.left(), top + ascent_), glyph(cell));
        }
    }
    Position cursor = shown_.cursor();
    if (cursor_visible_) {
        const Cell& under = shown_.cell(cursor.column, cursor.row);
        int thickness = std::max(2, cell_height_ / 8);
        painter.fillRect(cursor.column * cell_width_, (cursor.row + 1) * cell_height_ - thickness,
                         cell_width_, thickness, palette_colour(under.foreground()));
    }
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
    int code = special_key_code(key_pressed);
    // Ctrl and a letter give the control codes 1 to 26 on every platform.
    if (code == 0 && control && key_pressed >= Qt::Key_A && key_pressed <= Qt::Key_Z)
        code = key_pressed - Qt::Key_A + 1;
    if (code != 0) {
        input_->push(&code, 1);
    } else if (!event->text().isEmpty()) {
        push_bytes(quill::platform::utf8_to_cp932(event->text().toStdString()));
    } else {
        // Shift, Ctrl and the other keys without a code keep the selection.
        QWidget::keyPressEvent(event);
        return;
    }
    if (has_selection_) {
        has_selection_ = false;
        update();
    }
}

void ConsoleWindow::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty())
        push_bytes(quill::platform::utf8_to_cp932(event->commitString().toStdString()));
    event->accept();
}

QVariant ConsoleWindow::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImCursorRectangle) {
        Position cursor = shown_.cursor();
        return QRect(cursor.column * cell_width_, cursor.row * cell_height_, cell_width_,
                     cell_height_);
    }
    if (query == Qt::ImFont) return font_;
    return QWidget::inputMethodQuery(query);
}

Position ConsoleWindow::cell_under(QPoint point) const {
    int column = std::clamp(point.x() / cell_width_, 0, screen_width - 1);
    int row = std::clamp(point.y() / cell_height_, 0, screen_height - 1);
    return {column, row};
}

void ConsoleWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    anchor_ = extent_ = cell_under(event->position().toPoint());
    selecting_ = true;
    has_selection_ = false;
    update();
}

void ConsoleWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_) return;
    extent_ = cell_under(event->position().toPoint());
    has_selection_ = true;
    update();
}

void ConsoleWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) selecting_ = false;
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
    anchor_ = {0, 0};
    extent_ = {screen_width - 1, screen_height - 1};
    has_selection_ = true;
    update();
}

QString ConsoleWindow::selected_text() const {
    if (!has_selection_) return {};
    Position from = reading_order(anchor_, extent_) ? anchor_ : extent_;
    Position to = reading_order(anchor_, extent_) ? extent_ : anchor_;
    // Blank rows at the end of a selection are left out of the copy.
    std::string bytes = shown_.text(from, to);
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
