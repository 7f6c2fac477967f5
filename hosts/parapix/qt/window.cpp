// window.cpp - the Qt side of Parapix: painting from the screen copy of the
// picture, a timer that brings new pixels to the screen, the click, the
// close box and the report box, centred on the window once it is on the screen.

#include "window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>

namespace parapix {
namespace {

// The report box: caption "Parapix", information icon, OK. Its lines keep
// their columns, so they are shown in a fixed-pitch font and with spaces
// that do not break; the report's CR LF line ends become the line breaks
// that Qt shows.
class ReportBox final : public QMessageBox {
public:
    ReportBox(QWidget* owner, QString report)
        : QMessageBox(QMessageBox::Information, QStringLiteral("Parapix"), QString(), QMessageBox::Ok,
                      owner) {
        report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        report.replace(QLatin1Char(' '), QChar(0x00A0));
        setText(report.trimmed());
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }

protected:
    // Qt places a dialog from a guess at the window manager's frame, which
    // leaves it up to 40 pixels above the middle. Here the box has its final
    // size and is not on the screen yet: its inside goes over the middle of
    // the window's inside, so that with the same frame on both, the frames
    // are centred too.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (parentWidget() != nullptr && !event->spontaneous())
            setGeometry(centred_on(*parentWidget(), size()));
    }

private:
    // Kept on the screen, frame and all, when the window is partly off it.
    static QRect centred_on(const QWidget& owner, QSize size) {
        QRect placed(QPoint(), size);
        placed.moveCenter(owner.geometry().center());
        QScreen* screen = owner.screen();
        if (screen == nullptr) return placed;
        const QRect inside = owner.geometry(), outside = owner.frameGeometry();
        QRect room = screen->availableGeometry().marginsRemoved(
            QMargins(inside.left() - outside.left(), inside.top() - outside.top(),
                     outside.right() - inside.right(), outside.bottom() - inside.bottom()));
        placed.moveLeft(std::max(room.left(), std::min(placed.left(), room.right() + 1 - placed.width())));
        placed.moveTop(std::max(room.top(), std::min(placed.top(), room.bottom() + 1 - placed.height())));
        return placed;
    }
};

}  // namespace

std::unique_ptr<Window> Window::create(const char* source, size_t length,
                                       const ThreadLauncher& launch) {
    std::unique_ptr<Window> window(new Window(source, length));
    if (!window->programs_->start(launch)) return nullptr;
    window->refresh_timer_.start(refresh_interval_ms);
    return window;
}

Window::Window(const char* source, size_t length)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      screen_(canvas_width, canvas_height, QImage::Format_RGB32),
      programs_(std::make_unique<ProgramThreads>(source, length, canvas_,
                                                 static_cast<quill::host::RunView&>(*this))) {
    setWindowTitle(QStringLiteral("Parapix"));
    setFixedSize(canvas_width, canvas_height);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    screen_.fill(Qt::black);
    connect(&refresh_timer_, &QTimer::timeout, this, [this] { refresh(); });
}

Window::~Window() {
    // The threads end before the canvas they draw into goes away.
    programs_.reset();
}

void Window::post(std::function<void()> call) {
    // Posted message: runs later on the window's thread; dropped with it.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void Window::refresh() {
    PixelRect changed = canvas_.take_changes(reinterpret_cast<ScreenPixel*>(screen_.bits()),
                                             size_t(screen_.bytesPerLine()) / sizeof(ScreenPixel));
    if (!changed.empty()) update(changed.x, changed.y, changed.width, changed.height);
}

void Window::release_surface() {
    refresh();
    refresh_timer_.stop();
    surface_held_ = false;
}

void Window::on_end(intptr_t) {
    if (!surface_held_) return;
    release_surface();
    // The last thread may end between two tries of a close; the close comes next.
    if (closing_) return;
    setWindowTitle(QString::fromUtf8(stopped_title.data(), stopped_title.size()));
    report_due_ = true;
    show_report_when_on_screen();
}

void Window::show_report_when_on_screen() {
    // A window manager places a new window only once it maps it. Programs
    // that fail at once end before that, and a box shown then would be
    // centred on where the window was made (the screen's corner), so the
    // report waits for the window to be on the screen.
    if (!report_due_ || closing_ || windowHandle() == nullptr || !windowHandle()->isExposed()) return;
    report_due_ = false;
    ReportBox(this, QString::fromStdString(programs_->report())).exec();
    update();
}

void Window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Installing twice keeps one filter.
    windowHandle()->installEventFilter(this);
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    // Called before the window handles its exposure; the report (a modal
    // box with its own event loop) comes after it.
    if (watched == windowHandle() && event->type() == QEvent::Expose && report_due_)
        QMetaObject::invokeMethod(this, [this] { show_report_when_on_screen(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void Window::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect(), screen_, event->rect());
}

void Window::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) programs_->request_stop();
}

void Window::closeEvent(QCloseEvent* event) {
    if (!programs_->close(250)) {
        // The programs were asked to stop: come back until they have ended.
        closing_ = true;
        event->ignore();
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    if (surface_held_) release_surface();
    // A report still waiting for the window to show is not for a closed one.
    report_due_ = false;
    event->accept();
}

}  // namespace parapix
