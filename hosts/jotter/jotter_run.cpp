// jotter_run.cpp - the run cycle of the one-line dialog: the program record
// it keeps, the run thread, and the end, stop and close of a run.

#include "jotter_run.h"

#include <cstdio>
#include <cstring>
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
    auto* field = static_cast<OutputField*>(handler_data);
    try {
        // The run thread never touches the field itself: the window's thread
        // sets it to the latest value when it comes round to it.
        if (field->printed.put(text))
            field->window->post([field] {
                if (auto latest = field->printed.take()) field->window->set_output(*latest);
            });
    } catch (const std::bad_alloc&) {
        return QUILL_OUT_OF_MEMORY;
    }
    return 0;
}

void run_thread_main(Jotter* state) {
    intptr_t code = Quill_BASIC(&state->context_, &state->program_);
    // The end reaches the window as a posted call; a close that waits for
    // the thread learns of it from the run thread's end.
    state->window_.post([state, code] { state->run_ended(code); });
}

Jotter::Jotter(Window& window) : window_(window), output_field_{&window, {}} {}

Jotter::~Jotter() {
    if (running()) {
        stop_event_->set();
        run_.join();
    }
    if (context_ready_) Quill_term(&context_);
}

std::string Jotter::open() {
    if (Quill_init(&context_) == 0) return std::string(init_failed);
    context_.reject_hex_names = 1;

    program_.random_seed = 1;
    program_.apply_random_seed = 1;
    program_.if_stack_size = 16;
    program_.for_stack_size = 16;
    program_.gosub_stack_size = 16;
    // Variables that programs create are temporary, and nothing deletes
    // them: they stay from one run to the next.
    program_.temporary_variables = 1;
    program_.comment_colon_ends = 1;
    program_.check_duplicate_labels = 1;
    program_.on_poll = check_stop;
    print_entry_ = {"print", 5, print_statement, &output_field_};
    program_.statements = &print_entry_;
    program_.statement_count = 1;

    stop_event_.reset(new (std::nothrow) quill::platform::Event());
    if (!stop_event_) {
        Quill_term(&context_);
        return std::string(event_failed);
    }
    program_.host_data = stop_event_.get();
    context_ready_ = true;
    window_.enable_controls(idle_controls);
    return {};
}

void Jotter::run(std::string_view source_utf8) {
    if (!context_ready_ || running()) return;
    std::string bytes;
    try {
        bytes = quill::platform::utf8_to_cp932(source_utf8);
    } catch (const std::bad_alloc&) {
        window_.set_output(std::string(no_memory));
        return;
    }
    if (bytes.empty()) {
        window_.set_output(std::string(empty_source));
        return;
    }
    source_.reset(new (std::nothrow) char[bytes.size() + 1]());
    if (!source_) {
        window_.set_output(std::string(no_memory));
        return;
    }
    std::memcpy(source_.get(), bytes.data(), bytes.size());
    program_.source = source_.get();
    program_.source_length = bytes.size();

    window_.enable_controls(running_controls);
    window_.set_output({});
    if (!run_.start([this] { run_thread_main(this); })) {
        window_.set_output(std::string(thread_failed));
        source_.reset();
        window_.enable_controls(idle_controls);
    }
}

void Jotter::stop() {
    if (!running()) return;
    window_.enable_controls(stopping_controls);
    stop_event_->set();
}

void Jotter::forget_run() {
    run_.join();
    source_.reset();
    program_.source = nullptr;
    stop_event_->reset();
}

void Jotter::run_ended(intptr_t code) {
    // A close that already waited for the thread has cleaned up.
    if (!running()) return;
    forget_run();
    // The last value printed, should its call still be on its way.
    if (auto latest = output_field_.printed.take()) window_.set_output(*latest);
    if (code != 0) window_.set_output(show_result(code, program_.error_inner));
    window_.enable_controls(idle_controls);
}

bool Jotter::close() {
    bool had_run = running();
    if (!quill::host::close_run(run_, *stop_event_, 150)) return false;
    if (had_run) forget_run();
    if (context_ready_) {
        Quill_term(&context_);
        context_ready_ = false;
    }
    stop_event_.reset();
    return true;
}

}  // namespace jotter
