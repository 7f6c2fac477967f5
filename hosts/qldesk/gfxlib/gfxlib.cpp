// gfxlib.cpp - placeholder until the graphics window lands: grpWindow makes
// an empty window on the GUI thread and lives as long as it; the drawing
// statements are not there yet.

#include "gfxlib.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include <mutex>

#include "event.h"

namespace {

// One window for the process, as qldesk has one graphics thread.
std::mutex window_mutex;
QWidget* the_window = nullptr;
bool cancelled = false;
quill::platform::Event window_gone;

constexpr intptr_t not_built_yet = -1;

}  // namespace

extern "C" {

uint32_t grpWindow(graphics_params* params) {
    window_gone.reset();
    {
        std::lock_guard lock(window_mutex);
        cancelled = false;
    }
    QString title = QString::fromUtf8(params->title);
    int width = params->width;
    int height = params->height;
    QWidget** out = params->window;
    // Queued, not blocking: the GUI thread may be waiting for this thread.
    QMetaObject::invokeMethod(
        qApp,
        [=] {
            std::lock_guard lock(window_mutex);
            if (cancelled) {
                window_gone.set();
                return;
            }
            auto* window = new QWidget(nullptr, Qt::Window);
            window->setWindowTitle(title);
            window->setFixedSize(width, height);
            the_window = window;
            *out = window;
        },
        Qt::QueuedConnection);
    window_gone.wait(quill::platform::wait_forever);
    return 0;
}

void grp_destroy(QWidget* window) {
    std::lock_guard lock(window_mutex);
    cancelled = true;
    // The caller may not have seen the window yet; the one that exists goes.
    if (window == nullptr) window = the_window;
    the_window = nullptr;
    delete window;
    window_gone.set();
}

void grp_start(void) {}
void grp_end(void) {}

double QUILL_CALL user_f_mkrgb(double* arg_values, intptr_t, intptr_t* error_word, intptr_t) {
    *error_word = 0;
    return arg_values[0] + arg_values[1] * 256 + arg_values[2] * 65536;
}

const char* gfxlib_message(intptr_t) { return nullptr; }

#define GFXLIB_PLACEHOLDER(name) \
    intptr_t QUILL_CALL name(Quill_context*, char*, uintptr_t, void*) { return not_built_yet; }
GFXLIB_PLACEHOLDER(usr_gcls)
GFXLIB_PLACEHOLDER(usr_line)
GFXLIB_PLACEHOLDER(usr_rect)
GFXLIB_PLACEHOLDER(usr_fillrect)
GFXLIB_PLACEHOLDER(usr_circle)
GFXLIB_PLACEHOLDER(usr_fillcircle)
GFXLIB_PLACEHOLDER(usr_pie)
GFXLIB_PLACEHOLDER(usr_fillpie)
GFXLIB_PLACEHOLDER(usr_fill)
GFXLIB_PLACEHOLDER(usr_textout)
GFXLIB_PLACEHOLDER(usr_pset)

}
