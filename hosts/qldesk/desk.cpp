// desk.cpp - the run cycle of qldesk: opening and closing, start_run, the
// run on its thread, the end of a run and stop requests; and the message
// boxes.
//
// Threads meet only where the design says: the run session's stop flag (GUI
// -> run thread), queued calls onto receiver_ (run thread -> GUI), the answer
// to pause (GUI -> run thread), and the join of a thread that has already
// posted its end.

#include "desk.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <filesystem>
#include <iterator>
#include <system_error>

#include "dialog.h"
#include "msglib.h"
#include "run_settings.h"
#include "statements.h"
#include "tick.h"

namespace qldesk {
namespace {

const QString caption = QStringLiteral("QL BASIC");

// Words of the statements' arguments that may not become variables.
const char* reserved_words[] = {"as", "input", "output", "append", "chr", "insspc", "str"};

// qldesk's settings on top of what the session set up; source and length
// are set per run. The run is timed between on_start and on_end.
void set_program_defaults(Quill_program& program) {
    set_run_settings(program);
    program.apply_random_seed = 1;
    program.on_start = quill::host::RunSession::note_start;
    program.on_end = quill::host::RunSession::note_end;
}

}  // namespace

void MessageBoxes::show_failure(const char* text) {
    quill::platform::message_box(owner_, QString::fromUtf8(text), caption, QMessageBox::Critical);
}

void MessageBoxes::show_run_failure(intptr_t result, const Quill_program& program) {
    errormes_V39(owner_, result, &program, "QL BASIC");
}

void MessageBoxes::show_run_time(uint64_t elapsed_ms) {
    quill::platform::message_box(
        owner_, QStringLiteral("プログラム時間 ： %1  [ms]").arg(static_cast<qulonglong>(elapsed_ms)),
        caption, QMessageBox::Information);
}

bool MessageBoxes::confirm_delete_all() {
    return quill::platform::message_box(
               owner_, QStringLiteral("変数を全て削除します。やり直しはできません。\r\n\r\nよろしいですか？"),
               caption, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
               // Nothing brings the variables back: Enter must not delete them.
               QMessageBox::No) == QMessageBox::Yes;
}

void MessageBoxes::show_deleted_all() {
    quill::platform::message_box(owner_, QStringLiteral("全ての変数を削除しました"), caption,
                                 QMessageBox::Information);
}

void MessageBoxes::show_pause(const QString& text, std::function<void(bool ok)> answer) {
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("ql_basic - 一時停止"), text,
                                QMessageBox::Ok | QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Modality first: setting it drops the stay-on-top flag.
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setEscapeButton(QMessageBox::Cancel);
    quill::platform::fit_caption(box);
    QObject::connect(box, &QMessageBox::finished, box, [this, box, answer](int result) {
        if (pause_box_ == box) pause_box_ = nullptr;
        answer(result == QMessageBox::Ok);
    });
    pause_box_ = box;
    box->show();
    // Beside the main dialog, so that its stop button stays in reach.
    quill::platform::place_beside(box, owner_);
}

void MessageBoxes::close_pause() {
    QWidget* box = pause_box_;
    pause_box_ = nullptr;
    if (box != nullptr) box->close();  // answers Cancel
}

Desk::Desk() = default;

void Desk::set_messages(DeskMessages* messages) {
    close_pause_box();
    messages_ = messages != nullptr ? messages : &boxes_;
}

Desk::~Desk() {
    if (running()) {
        // A stop for good: externalcode cannot take it back for the outer
        // program, so the whole run ends.
        session_.stop_for_good();
        signal_stop();
        session_.join_runs();
    }
    close_pause_box();
    close();
}

void Desk::post(std::function<void()> call) {
    QMetaObject::invokeMethod(&receiver_, std::move(call), Qt::QueuedConnection);
}

QString Desk::run_button_text() const {
    return QString::fromUtf8(running() ? stop_text : run_text);
}

bool Desk::open(QWidget* main_window) {
    if (open_) return true;
    state_.main_window = main_window;
    boxes_.set_owner(main_window);

    // 1. The context, with the program record that every host starts from.
    if (!session_.open()) {
        messages().show_failure("Quill の初期化に失敗しました");
        return false;
    }

    // 2. The defaults.
    set_program_defaults(state_.program);
    state_.last_result = 0;
    state_.nest_depth = 0;
    state_.seed_from_time = 1;
    state_.show_time = 0;
    seed_ = 1;
    fill_statement_table(*this, statements_);
    state_.program.statements = statements_;
    state_.program.statement_count = statement_count;
    // Variables that input, inkey and read create follow the run's setting.
    console_.temporary_variables = &state_.program.temporary_variables;
    files_.temporary_variables = &state_.program.temporary_variables;
    default_settings_ = read_settings(state_, seed_);

    // 3. The functions.
    if (Quill_setfunc(&state_.context, "mkrgb", 3, user_f_mkrgb, 0) <= 0 ||
        Quill_setfunc(&state_.context, "fsize", 1, user_f_fsize,
                      reinterpret_cast<intptr_t>(&files_)) <= 0 ||
        Quill_setfunc(&state_.context, "tick", 0, tick, 0) <= 0) {
        session_.close_contexts();
        messages().show_failure("数学関数の登録に失敗しました");
        return false;
    }

    // 4. The constants.
    if (Quill_setconst(&state_.context, "win_width", 640) <= 0 ||
        Quill_setconst(&state_.context, "win_height", 480) <= 0 ||
        Quill_setconst(&state_.context, "console_width", 80) <= 0 ||
        Quill_setconst(&state_.context, "console_height", 25) <= 0) {
        session_.close_contexts();
        messages().show_failure("定数登録に失敗しました");
        return false;
    }

    // 5. Reserved words. The stop flag is the session's, so its creation
    // cannot fail here; the table and the callbacks already point at it.
    state_.context.reserved_names = reserved_words;
    state_.context.reserved_count = std::size(reserved_words);

    // 6. The graphics window's thread.
    graphics_window_ = nullptr;
    graphics_params_ = graphics_params{nullptr, main_window, &graphics_window_, "QL BASIC", 640,
                                       480};
    try {
        graphics_thread_ = std::thread(grpWindow, &graphics_params_);
    } catch (const std::system_error&) {
        session_.close_contexts();
        messages().show_failure("スレッドの作成に失敗しました");
        return false;
    }

    // 7. The console. Its waits end once the stop event is set.
    console_made_ = conlib_alloc(&console_, &stop_event());
    if (console_made_) conlib_set_owner(&console_, main_window);

    open_ = true;
    return true;
}

bool Desk::close() {
    if (running()) return false;
    if (!open_) return true;
    // The graphics window goes on the GUI thread; its thread then ends.
    if (graphics_thread_.joinable()) {
        grp_destroy(graphics_window_);
        graphics_thread_.join();
        graphics_window_ = nullptr;
    }
    if (console_made_) conlib_free(&console_);
    console_made_ = false;
    session_.close_contexts();
    open_ = false;
    return true;
}

void Desk::press_run(const QString& file_name) {
    if (running()) request_stop();
    else start_run(file_name);
}

bool Desk::start_run(const QString& file_name) {
    if (!open_ || running()) return false;

    // 1. The whole file. The name is taken whole: a name cut short would
    // name another file.
    QByteArray local_name = QFile::encodeName(file_name);
    std::optional<quill::host::SourceText> source;
    if (!local_name.isEmpty()) source = quill::host::load_source(local_name.constData());
    if (!source) {
        messages().show_failure("ソースファイルを読み込めません");
        return false;
    }

    // 2. Relative names in the program are taken from the file's directory.
    std::error_code ignored;
    std::filesystem::current_path(
        std::filesystem::absolute(local_name.constData(), ignored).parent_path(), ignored);

    // 3. The run thread.
    if (!session_.start(std::move(*source), [this](Quill_context&, Quill_program&) { return run_program(); })) {
        messages().show_failure("スレッドの作成に失敗しました");
        return false;
    }

    // 4. The buttons of a running program.
    set_run_button(true);
    return true;
}

void Desk::request_stop() {
    if (!running() || !run_button_enabled_) return;
    set_run_button(false);
    signal_stop();
    // An open pause box is answered as if cancelled.
    close_pause_box();
}

void Desk::signal_stop() {
    session_.request_stop();
    // The waits of the run thread that do not poll see the event now.
    if (console_made_) conlib_wake(&console_);
    pause_answer_.wake();
}

intptr_t Desk::run_program() {
    host_state& state = state_;
    if (state.seed_from_time) {
        seed_ = quill::platform::tick_count();
        state.program.random_seed = static_cast<uint32_t>(seed_);
    }
    state.nest_depth = 0;

    grp_start();
    intptr_t result = Quill_BASIC(&state.context, &state.program);
    grp_end();
    // Data lost when the files left open are closed is a failure too; a run
    // that failed already keeps its own code.
    intptr_t closed = filelib_close(&files_);
    if (result == 0) result = closed;
    Quill_delete_tempparam(&state.context);
    state.last_result = result;
    return result;
}

void Desk::on_end(intptr_t result) {
    // Command 9999: the session has joined the thread and let the text go.
    set_run_button(true);
    // Back to the dialog, so that Enter runs the program again; also when
    // the run has just opened the console, which is still coming up.
    quill::platform::activate_over_new_windows(state_.main_window);

    if (result != 0) messages().show_run_failure(result, state_.program);
    else if (state_.show_time) messages().show_run_time(session_.elapsed_ms());
}

void Desk::set_run_button(bool enabled) {
    run_button_enabled_ = enabled;
    messages().show_state();
}

void Desk::rearm_stop_button() {
    // From the run thread: a queued call onto the GUI thread. A run that has
    // ended in the meantime keeps its idle buttons.
    post([this] {
        if (running()) set_run_button(true);
    });
}

std::optional<intptr_t> Desk::run_file(const QString& file_name, int timeout_ms) {
    if (!start_run(file_name)) return std::nullopt;
    if (!wait_until_idle(timeout_ms)) return std::nullopt;
    return static_cast<intptr_t>(state_.last_result);
}

bool Desk::wait_until_idle(int timeout_ms) {
    QElapsedTimer timer;
    timer.start();
    while (running()) {
        if (timer.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    // finish_run's message box, if any, has been answered by now.
    return true;
}

void Desk::delete_all_variables() {
    if (running() || !messages().confirm_delete_all()) return;
    if (Quill_delete_param_all(&state_.context) != 0) messages().show_deleted_all();
    else messages().show_failure("変数の削除に失敗しました。");
}

bool Desk::ask_pause(const QString& text) {
    uint64_t serial = pause_answer_.begin();
    // The question belongs to the GUI thread: a queued call asks it, and the
    // run thread waits for the answer (given by the person or by a stop).
    post([this, text, serial] {
        if (stop_event().is_set()) pause_answer_.answer(serial, false);
        else messages().show_pause(text, [this, serial](bool ok) { pause_answer_.answer(serial, ok); });
    });

    // A stop request also ends the wait, whether or not the question is up yet.
    if (std::optional<bool> ok = pause_answer_.wait(stop_event())) return *ok;
    post([this] { close_pause_box(); });
    return false;
}

void Desk::close_pause_box() { messages().close_pause(); }

}  // namespace qldesk
