// window.cpp - the Qt side of Parapix: painting from the screen copy of the
// picture, a timer that brings new pixels to the screen, the click, the
// close box and the report box.

#include "window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

namespace parapix {
namespace {

// The report box: caption "Parapix", information icon, OK. Its lines keep
// their columns, so they are shown in a fixed-pitch font and with spaces
// that do not break; the report's CR LF line ends become the line breaks
// that Qt shows.
void show_report(QWidget* owner, QString report) {
    report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    report.replace(QLatin1Char(' '), QChar(0x00A0));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Parapix"), report.trimmed(),
                    QMessageBox::Ok, owner);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box.exec();
}

}  // namespace

std::unique_ptr<Window> Window::create(const char* source, size_t length,
                                       const ThreadLauncher& launch) {
    std::unique_ptr<Window> window(new Window(source, length));
    if (!window->programs_->start(*window, launch)) return nullptr;
    window->refresh_timer_.start(refresh_interval_ms);
    return window;
}

Window::Window(const char* source, size_t length)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      screen_(canvas_width, canvas_height, QImage::Format_RGB32),
      programs_(std::make_unique<ProgramThreads>(source, length, canvas_)) {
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

void Window::post_thread_ended() {
    // Posted message: runs later on the window's thread.
    QMetaObject::invokeMethod(this, [this] { thread_ended(); }, Qt::QueuedConnection);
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

void Window::thread_ended() {
    if (!programs_->thread_ended() || !surface_held_) return;
    release_surface();
    // The last thread may end between two tries of a close; the close comes next.
    if (closing_) return;
    setWindowTitle(QStringLiteral("Parapix - 停止"));
    show_report(this, QString::fromStdString(programs_->report()));
    update();
}

void Window::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect(), screen_, event->rect());
}

void Window::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) programs_->request_stop();
}

void Window::closeEvent(QCloseEvent* event) {
    if (!programs_->wait_for_threads(250)) {
        // Ask every program to stop and come back until they have ended.
        closing_ = true;
        programs_->request_stop();
        event->ignore();
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    programs_->release();
    if (surface_held_) release_surface();
    event->accept();
}

}  // namespace parapix
