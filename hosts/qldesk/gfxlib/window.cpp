// window.cpp - the graphics window on the GUI thread and the thread
// procedure that stands for it (grpWindow), its destruction, the repaint
// timer and "Save image…".
//
// The run thread never talks to the window: it draws into the canvas, which
// notes what changed, and the window's timer picks that up on the GUI
// thread about 60 times a second. So drawing never waits for the GUI.

#include "window.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QKeySequence>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>

#include "canvas.h"
#include "cp932.h"
#include "dialog.h"
#include "event.h"
#include "gfxlib.h"
#include "surface.h"

namespace quill::gfx {
namespace {

// At least 30 repaints a second while a program draws; 16 ms gives about 60.
constexpr int repaint_interval_ms = 16;

// In the language of every other text of qldesk.
const QString save_action_text = QStringLiteral("画像を保存…");

std::function<QString(QWidget*)> save_name_chooser = [](QWidget* window) {
    QString name = QFileDialog::getSaveFileName(window, QStringLiteral("画像を保存"),
                                                QStringLiteral("picture.png"),
                                                QStringLiteral("PNG 画像 (*.png)"));
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".png");
    return name;
};

class GraphicsWindow : public QWidget {
public:
    GraphicsWindow(const QString& title, int width, int height) : QWidget(nullptr, Qt::Window) {
        setWindowTitle(title);
        setFixedSize(width, height);
        setAttribute(Qt::WA_OpaquePaintEvent);

        auto* save = new QAction(save_action_text, this);
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        save->setShortcutContext(Qt::WindowShortcut);
        connect(save, &QAction::triggered, this, [this] { save_picture(); });
        addAction(save);
        setContextMenuPolicy(Qt::ActionsContextMenu);

        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            QRect changed = canvas().take_changed();
            if (!changed.isEmpty()) update(changed);
        });
        timer->start(repaint_interval_ms);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        QRect area = event->rect();
        painter.fillRect(area, Qt::black);  // outside the image, if the sizes ever differ
        canvas().with_image([&](const QImage& image) { painter.drawImage(area, image, area); });
    }

private:
    void save_picture() {
        QString name = save_name_chooser(this);
        if (name.isEmpty()) return;
        QString reason;
        if (!save_png(name, &reason))
            platform::message_box(this,
                                  QStringLiteral("画像を保存できませんでした。\n%1\n%2").arg(name, reason),
                                  QStringLiteral("QL BASIC"), QMessageBox::Warning);
    }
};

// The window lives on the GUI thread and only the GUI thread touches it.
QPointer<GraphicsWindow> the_window;

// One grpWindow call: the destroy request ends it, whether or not its window
// has been made yet.
struct Session {
    bool cancelled = false;
    platform::Event gone;
};

std::mutex session_mutex;  // guards the two below; grpWindow's thread and the GUI thread
std::shared_ptr<Session> current_session;
bool cancel_next_session = false;

std::atomic<bool> drawn_this_run{false};

}  // namespace

void note_program_drew() {
    if (drawn_this_run.load(std::memory_order_relaxed) || drawn_this_run.exchange(true)) return;
    // A queued call: the run thread goes on at once.
    if (auto* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application,
            [] {
                if (the_window && !the_window->isVisible()) the_window->show();
            },
            Qt::QueuedConnection);
}

void start_of_run() { drawn_this_run.store(false); }

void draw_program_text(int64_t x, int64_t y, const std::string& cp932_text, Colour colour) {
    static const QFont font = platform::dialog_font();
    canvas().text(x, y, platform::cp932_to_utf8(cp932_text), font, colour);
}

bool save_png(const QString& path, QString* reason) {
    QImageWriter writer(path, "png");
    if (writer.write(canvas().snapshot())) return true;
    if (reason != nullptr) *reason = writer.errorString();
    return false;
}

void set_save_name_chooser(std::function<QString(QWidget*)> chooser) {
    save_name_chooser = std::move(chooser);
}

}  // namespace quill::gfx

using namespace quill::gfx;

extern "C" {

uint32_t grpWindow(graphics_params* params) {
    auto session = std::make_shared<Session>();
    {
        std::lock_guard lock(session_mutex);
        if (cancel_next_session) {
            cancel_next_session = false;
            return 0;
        }
        current_session = session;
    }
    QString title = QString::fromUtf8(params->title);
    int width = params->width;
    int height = params->height;
    QWidget** out = params->window;
    // Queued, not blocking: the GUI thread may be busy waiting for this one.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [=] {
            std::lock_guard lock(session_mutex);
            if (session->cancelled) return;
            canvas().resize(width, height);
            the_window = new GraphicsWindow(title, width, height);
            // Shown beside the main dialog, which keeps the keyboard.
            the_window->setAttribute(Qt::WA_ShowWithoutActivating);
            the_window->show();
            *out = the_window;
        },
        Qt::QueuedConnection);
    session->gone.wait(quill::platform::wait_forever);
    return 0;
}

void grp_destroy(gfxlib_window window) {
    std::lock_guard lock(session_mutex);
    if (the_window && (window == nullptr || window == the_window)) delete the_window.data();
    if (current_session) {
        current_session->cancelled = true;
        current_session->gone.set();
        current_session.reset();
    } else if (window == nullptr) {
        // grpWindow has not begun yet; it ends as soon as it does.
        cancel_next_session = true;
    }
}

void grp_start(void) { start_of_run(); }

void grp_end(void) {}

}
