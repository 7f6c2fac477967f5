// jotter_run.cpp - the run cycle of the one-line dialog: the program record
// it keeps, the print statement, and RUN, STOP, the end and the close of a
// run through its run session.

#include "jotter_run.h"

#include <cstdio>
#include <new>

#include "cp932.h"
#include "result_text.h"

namespace jotter {

std::string show_result(intptr_t code, intptr_t error_inner) {
    std::string text = quill::host::code_message(code);
    if (quill::host::is_statement_wrapper(code))
        text += " ... " + quill::host::inner_code_message(error_inner);
    return text;
}

intptr_t QUILL_CALL print_statement(Quill_context* context, char* args, uintptr_t, void* handler_data) {
    context->expr_text = args;
    intptr_t code = Quill(context);
    if (code != 0) return code;
    char text[64];
    std::snprintf(text, sizeof text, "%.16G", context->result);
    // The run thread never touches the field itself: the window's thread
    // sets it to the latest value when it comes round to it.
    auto* session = static_cast<quill::host::RunSession*>(handler_data);
    return session->show_output(text) ? 0 : QUILL_OUT_OF_MEMORY;
}

Jotter::Jotter(Window& window) : window_(window) {}

std::string Jotter::open() {
    // The system's event object: only on Windows can it fail to be made.
    if (!session_.stop_event().valid()) return std::string(event_failed);
    if (!session_.open()) return std::string(init_failed);
    // Besides what every host sets: seed 1, temporary variables that nothing
    // deletes (they stay from one run to the next), and a colon ends a
    // comment.
    program_.random_seed = 1;
    program_.apply_random_seed = 1;
    program_.temporary_variables = 1;
    program_.comment_colon_ends = 1;
    print_entry_ = {"print", 5, print_statement, &session_};
    program_.statements = &print_entry_;
    program_.statement_count = 1;
    window_.enable_controls(idle_controls);
    return {};
}

void Jotter::run(std::string_view source_utf8) {
    if (!session_.is_open() || running()) return;
    std::optional<quill::host::SourceText> source;
    try {
        std::string bytes = quill::platform::utf8_to_cp932(source_utf8);
        if (bytes.empty()) {
            window_.set_output(std::string(empty_source));
            return;
        }
        source = quill::host::copy_source(bytes);
    } catch (const std::bad_alloc&) {
    }
    if (!source) {
        window_.set_output(std::string(no_memory));
        return;
    }

    window_.enable_controls(running_controls);
    window_.set_output({});
    if (!session_.start(std::move(*source))) {
        window_.set_output(std::string(thread_failed));
        window_.enable_controls(idle_controls);
    }
}

void Jotter::stop() {
    if (!running()) return;
    window_.enable_controls(stopping_controls);
    session_.request_stop();
}

void Jotter::on_end(intptr_t code) {
    if (code != 0) window_.set_output(show_result(code, program_.error_inner));
    window_.enable_controls(idle_controls);
}

bool Jotter::close() { return session_.close(150); }

}  // namespace jotter
