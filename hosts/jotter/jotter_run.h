// jotter_run.h - the run cycle of the one-line dialog, without any window:
// one library context for the dialog's life, RUN, STOP, the end of a run,
// the close protocol, the print statement and the text shown for a result
// code. The dialog forwards its clicks here and shows what it is told.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "run_session.h"
#include "stop_request.h"
#include "quill.h"

namespace jotter {

// Texts of the dialog (UTF-8).
inline constexpr std::string_view caption = "Jotter";
inline constexpr std::string_view init_failed = "Quill の初期化に失敗しました";
inline constexpr std::string_view event_failed = "イベントオブジェクト作成に失敗しました";
inline constexpr std::string_view empty_source = "ソースコードを入力してください";
inline constexpr std::string_view no_memory = "メモリの確保に失敗しました";
inline constexpr std::string_view thread_failed = "スレッドの作成に失敗しました";

// Which controls take input: idle, running, and running after STOP.
struct ControlStates {
    bool source;
    bool output;
    bool run;
    bool stop;
    bool operator==(const ControlStates&) const = default;
};
inline constexpr ControlStates idle_controls{true, true, true, false};
inline constexpr ControlStates running_controls{false, false, false, true};
inline constexpr ControlStates stopping_controls{false, false, false, false};

// What the run cycle needs of its window. Everything but post is called on
// the window's thread.
class Window {
public:
    virtual void set_output(const std::string& text) = 0;
    virtual void enable_controls(ControlStates states) = 0;
    // Callable from any thread: runs call later on the window's thread, in
    // the order of posting, and never once the window is gone.
    virtual void post(std::function<void()> call) = 0;

protected:
    ~Window() = default;
};

// The output field's text for a result code: for the statement wrappers
// -212..-200 the code's message, " ... " and the message of the inner code;
// for any other code its message, empty when it has none.
std::string show_result(intptr_t code, intptr_t error_inner);

// The state of one dialog and its run session: the dialog's window hears
// of the run's output and end through the session's view, which Jotter is.
class Jotter final : private quill::host::RunView {
public:
    explicit Jotter(Window& window);
    // A dialog destroyed without the close protocol (its owner went first)
    // still stops and waits for its run before the context goes.
    ~Jotter() = default;
    Jotter(const Jotter&) = delete;
    Jotter& operator=(const Jotter&) = delete;

    // Creates the context and fills the program record. Gives the failure
    // message, or an empty text when the dialog is ready.
    std::string open();

    // RUN with the source field's text; STOP.
    void run(std::string_view source_utf8);
    void stop();

    // The close request. False while a run is still going after a wait of
    // 150 ms: the run is then asked to stop and the caller asks again later.
    // True once everything is released: the window may go.
    bool close();

    bool running() const { return session_.running(); }
    const Quill_program& program() const { return program_; }
    Quill_context& context() { return context_; }

private:
    // The session's view, on the window's thread but for post.
    void post(std::function<void()> call) override { window_.post(std::move(call)); }
    void on_output(const std::string& text) override { window_.set_output(text); }
    void on_end(intptr_t code) override;

    Window& window_;
    Quill_context context_{};
    Quill_program program_{};
    Quill_user_statement print_entry_{};
    // Last: it stops and waits for a run before the record goes.
    quill::host::RunSession session_{*this, {{&context_, &program_}}};
};

// The statement "@print expression": evaluates its whole argument text and
// shows the value ("%.16G") in the output field. handler_data is the run
// session; the value goes out as its latest output, so that a program that
// prints without end keeps one call in the window's queue.
intptr_t QUILL_CALL print_statement(Quill_context* context, char* args, uintptr_t args_length,
                                    void* handler_data);

// on_poll: -900 once the run is asked to stop, as in every host.
using quill::host::check_stop;

}  // namespace jotter
