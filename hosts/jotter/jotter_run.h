// jotter_run.h - the run cycle of the one-line dialog, without any window:
// one library context for the dialog's life, RUN, STOP, the end of a run,
// the close protocol, the print statement and the text shown for a result
// code. The dialog forwards its clicks here and shows what it is told.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "event.h"
#include "latest_text.h"
#include "run_thread.h"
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

// What print writes to: the output field, reached through the window, and
// the last printed value on its way there.
struct OutputField {
    Window* window;
    quill::host::LatestText printed;
};

// The output field's text for a result code: for the statement wrappers
// -212..-200 the code's message, " ... " and the message of the inner code;
// for any other code its message, empty when it has none.
std::string show_result(intptr_t code, intptr_t error_inner);

// The state of one dialog and its run thread.
class Jotter {
public:
    explicit Jotter(Window& window);
    // A dialog destroyed without the close protocol (its owner went first)
    // still stops and waits for its run before the context goes.
    ~Jotter();
    Jotter(const Jotter&) = delete;
    Jotter& operator=(const Jotter&) = delete;

    // Creates the context and the stop event and fills the program record.
    // Gives the failure message, or an empty text when the dialog is ready.
    std::string open();

    // RUN with the source field's text; STOP.
    void run(std::string_view source_utf8);
    void stop();
    // The run thread's end, posted onto the window's thread.
    void run_ended(intptr_t code);

    // The close request. False while a run is still going after a wait of
    // 150 ms: the stop event is then set and the caller asks again later.
    // True once everything is released: the window may go.
    bool close();

    bool running() const { return run_.running(); }
    const Quill_program& program() const { return program_; }
    Quill_context& context() { return context_; }

private:
    friend void run_thread_main(Jotter* state);
    // What every end of a run releases: the thread, the source, the stop.
    void forget_run();

    Window& window_;
    std::unique_ptr<char[]> source_;
    Quill_context context_{};
    Quill_program program_{};
    Quill_user_statement print_entry_{};
    OutputField output_field_;
    // The threads meet only here: STOP and close set stop_event_, the run
    // polls it; close waits for the run's end through run_.
    std::unique_ptr<quill::platform::Event> stop_event_;
    quill::host::RunThread run_;
    bool context_ready_ = false;
};

// The statement "@print expression": evaluates its whole argument text and
// shows the value ("%.16G") in the output field. handler_data is the
// OutputField; the value goes through its LatestText, so that a program
// that prints without end keeps one call in the window's queue.
intptr_t QUILL_CALL print_statement(Quill_context* context, char* args, uintptr_t args_length,
                                    void* handler_data);

// on_poll: -900 once the stop event (host_data) is set, as in every host.
using quill::host::check_stop;

// The run thread: runs the program and posts its result code to the window.
void run_thread_main(Jotter* state);

}  // namespace jotter
