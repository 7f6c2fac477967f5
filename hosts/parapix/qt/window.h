// window.h - the Parapix window: shows the shared picture at 640 x 480,
// forwards a click (stop every program) and the close box (the close
// protocol of ProgramThreads), and shows the report, centred on it, when
// every program thread has ended and the window is on the screen.
// Everything it decides is asked of ProgramThreads.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "canvas.h"
#include "program_threads.h"

namespace parapix {

class Window final : public QWidget, private quill::host::RunView {
public:
    // Makes the window and starts the programs over source (which must
    // outlive the window). Nothing when the picture, a context or a thread
    // cannot be set up; nothing is left running then.
    static std::unique_ptr<Window> create(const char* source, size_t length,
                                          const ThreadLauncher& launch = create_held_thread);
    ~Window() override;

    ProgramThreads& programs() { return *programs_; }
    // What the screen shows now (the window's own copy of the picture).
    const QImage& screen() const { return screen_; }

    // How often the pixels drawn since the last time reach the screen.
    static constexpr int refresh_interval_ms = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Window(const char* source, size_t length);
    // The run session's view: its calls come onto this window's thread, and
    // the end once all three programs have ended.
    void post(std::function<void()> call) override;
    void on_end(intptr_t result) override;
    void refresh();
    void release_surface();
    void show_report_when_on_screen();

    Canvas canvas_;
    QImage screen_;
    QTimer refresh_timer_;
    std::unique_ptr<ProgramThreads> programs_;
    // Held from the start until every thread has ended or the window closes;
    // the report comes only while it is held.
    bool surface_held_ = true;
    // A close is waiting for the programs to stop: their end shows no report.
    bool closing_ = false;
    // Every program has ended and the report waits for the window to be on
    // the screen.
    bool report_due_ = false;
};

}  // namespace parapix
