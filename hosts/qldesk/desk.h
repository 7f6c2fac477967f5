// desk.h - qldesk's run cycle: the context and program record that live as
// long as the main dialog, the opening sequence and the close rules, starting
// a run on its own thread, stop requests, and the end of a run.
//
// Desk holds no widgets of its own, but it lives on Qt's event loop: its run
// session reaches it through queued calls, and it tells a person things
// through DeskMessages (message boxes unless others are given). The main
// dialog only shows its state and forwards clicks; tests drive Desk directly
// (run_file). Statements reach it through their handler_data, never through
// anything process-wide.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include "conlib.h"
#include "event.h"
#include "filelib.h"
#include "gfxlib.h"
#include "pause_answer.h"
#include "quill.h"
#include "run_session.h"
#include "settings.h"

class QWidget;

namespace qldesk {

// What the desk tells a person: the state of its buttons, its messages, and
// pause's question. A desk shows message boxes over its main window (caption
// "QL BASIC") unless it is given other messages: the main dialog is such
// boxes over itself that also show the state of its buttons, and tests
// record everything instead of answering boxes. Everything is called on the
// GUI thread.
class DeskMessages {
public:
    virtual ~DeskMessages() = default;
    // After every change of what the main dialog shows (Desk::running,
    // run_button_enabled, run_button_text).
    virtual void show_state() {}
    // A failure of the opening sequence, of a run's start or of the deletion
    // of the variables (error icon).
    virtual void show_failure(const char* text) = 0;
    // The end of a run with a result code: the message library's report.
    virtual void show_run_failure(intptr_t result, const Quill_program& program) = 0;
    // The end of a good run while show_time is set.
    virtual void show_run_time(uint64_t elapsed_ms) = 0;
    // Button 1017: true when the person agrees to delete every variable.
    virtual bool confirm_delete_all() = 0;
    virtual void show_deleted_all() = 0;
    // pause: asks whether to go on, without blocking the GUI thread. answer
    // takes the first reply (true for OK); a later one changes nothing.
    virtual void show_pause(const QString& text, std::function<void(bool ok)> answer) = 0;
    // A stop request or the desk going: the question goes, answered as no.
    virtual void close_pause() = 0;
};

// The messages as message boxes over owner (which may be null); pause's box
// has no owner, stays on top and is placed beside it.
class MessageBoxes : public DeskMessages {
public:
    explicit MessageBoxes(QWidget* owner = nullptr) : owner_(owner) {}
    void set_owner(QWidget* owner) { owner_ = owner; }

    void show_failure(const char* text) override;
    void show_run_failure(intptr_t result, const Quill_program& program) override;
    void show_run_time(uint64_t elapsed_ms) override;
    bool confirm_delete_all() override;
    void show_deleted_all() override;
    void show_pause(const QString& text, std::function<void(bool ok)> answer) override;
    void close_pause() override;

private:
    QWidget* owner_;
    QWidget* pause_box_ = nullptr;  // the open pause box
};

// The context and program record of the desk's runs, and what the settings
// and the run thread keep beside them.
struct host_state {
    Quill_context context;
    Quill_program program;
    QWidget* main_window;
    int64_t last_result;
    int64_t nest_depth;
    uint32_t seed_from_time;
    uint32_t show_time;
};

inline constexpr int statement_count = 31;

// Texts of the run button (UTF-8).
inline constexpr const char* run_text = "実行";
inline constexpr const char* stop_text = "中断";

class Desk final : private quill::host::RunView {
public:
    Desk();
    ~Desk();  // a run still going is stopped and waited for, then close()
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // The opening sequence. On a failure everything made so far is released,
    // the message is shown (caption "QL BASIC", error icon) and it gives
    // false. main_window owns the message boxes and the graphics window; it
    // may be null.
    bool open(QWidget* main_window);
    bool is_open() const { return open_; }

    // The close rules: nothing happens (false) while a run is active;
    // otherwise the graphics window and its thread end, the console is freed
    // and the context released.
    bool close();

    // The run button: start_run while idle, request_stop while running.
    void press_run(const QString& file_name);
    // Loads the file and starts the run thread; false (after the message)
    // when the file cannot be read or the thread cannot start.
    bool start_run(const QString& file_name);
    // Sets the stop event (once) and disables the run button.
    void request_stop();

    bool running() const { return session_.running(); }
    // What the main dialog shows: buttons 2, 1006, 1000, 1017 and 1018 are
    // enabled exactly while idle; the run button has its own state. Every
    // change is told through DeskMessages::show_state.
    bool run_button_enabled() const { return run_button_enabled_; }
    QString run_button_text() const;
    // Where the messages go from now on; null: message boxes again. A pause
    // question still open goes first.
    void set_messages(DeskMessages* messages);

    // Runs a program file through the real run cycle and waits, processing
    // Qt events, until the run has finished (message boxes included). Gives
    // the run's result code, or nothing when the run could not start or did
    // not end within timeout_ms.
    std::optional<intptr_t> run_file(const QString& file_name, int timeout_ms = 30000);
    // Processes Qt events until idle; false when timeout_ms ran out first.
    bool wait_until_idle(int timeout_ms);

    // Button 1017: asks, then deletes every variable and says how it went.
    void delete_all_variables();

    // The settings as they are when the desk opens, for the settings
    // dialog's way back to them.
    const SettingsForm& default_settings() const { return default_settings_; }

    // What the run cycle keeps for the life of the dialog.
    host_state& state() { return state_; }
    uint64_t& seed() { return seed_; }  // the seed as shown; its low 32 bits seed the run
    quill::host::RunSession& session() { return session_; }
    quill::platform::Event& stop_event() { return session_.stop_event(); }
    console_handles& console() { return console_; }
    file_state& files() { return files_; }
    Quill_user_statement* statements() { return statements_; }
    QWidget* graphics_window() const { return graphics_window_; }

    // pause's question (DeskMessages::show_pause): asked on the GUI thread,
    // waited for on the run thread. True for OK; false for Cancel, the close
    // box, or a stop request while it is open.
    bool ask_pause(const QString& text);
    // externalcode took a stop request for its nested program: the run
    // button becomes usable again (a queued call from the run thread).
    void rearm_stop_button();

private:
    // The run session's view.
    void post(std::function<void()> call) override;
    void on_end(intptr_t result) override;

    intptr_t run_program();
    void set_run_button(bool enabled);
    void signal_stop();
    void close_pause_box();

    DeskMessages& messages() { return *messages_; }

    host_state state_{};
    uint64_t seed_ = 1;
    MessageBoxes boxes_;  // over main_window
    DeskMessages* messages_ = &boxes_;  // boxes_ unless set_messages gave others
    SettingsForm default_settings_;
    bool open_ = false;
    bool run_button_enabled_ = true;

    console_handles console_{};
    bool console_made_ = false;
    graphics_params graphics_params_{};
    QWidget* graphics_window_ = nullptr;
    std::thread graphics_thread_;
    file_state files_{};
    Quill_user_statement statements_[statement_count]{};

    // The target of queued calls onto the GUI thread; they are dropped when
    // the desk goes.
    QObject receiver_;

    // pause's answer: given on the GUI thread, waited for on the run thread.
    PauseAnswer pause_answer_;

    // Last: the run, its thread and its text go before what the run uses.
    quill::host::RunSession session_{*this, {{&state_.context, &state_.program}}};
};

}  // namespace qldesk
