// desk_host.h - a small stand-in for qldesk's run cycle in the tests of
// filelib and gfxlib: a context with qldesk's reserved words, functions and
// constants, the file and graphics statements in qldesk's table order, and
// after each run what qldesk does (grp_end, filelib_close, temporary
// variables deleted).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "desk_program.h"
#include "filelib.h"
#include "gfxlib.h"
#include "quill.h"

namespace desk_test {

struct Outcome {
    intptr_t code;
    intptr_t line;
    intptr_t inner;
};

class DeskHost {
public:
    DeskHost() {
        Quill_init(&context_);
        context_.reserved_names = reserved_words;
        context_.reserved_count = 7;
        context_.reject_hex_names = 1;
        Quill_setfunc(&context_, "mkrgb", 3, user_f_mkrgb, 0);
        Quill_setfunc(&context_, "fsize", 1, user_f_fsize, reinterpret_cast<intptr_t>(&files_));
        Quill_setconst(&context_, "win_width", 640);
        Quill_setconst(&context_, "win_height", 480);

        // Statements 15 to 30 of qldesk's table, in its order.
        add("open", usr_open, &files_);
        add("read", usr_read, &files_);
        add("write", usr_write, &files_);
        add("fprint", usr_fprint, &files_);
        add("close", usr_close, &files_);
        add("gcls", usr_gcls, nullptr);
        add("line", usr_line, nullptr);
        add("rect", usr_rect, nullptr);
        add("fillrect", usr_fillrect, nullptr);
        add("circle", usr_circle, nullptr);
        add("fillcircle", usr_fillcircle, nullptr);
        add("pie", usr_pie, nullptr);
        add("fillpie", usr_fillpie, nullptr);
        add("fill", usr_fill, nullptr);
        add("textout", usr_textout, nullptr);
        add("pset", usr_pset, nullptr);

        set_desk_program(program_, statements_);
        files_.temporary_variables = &program_.temporary_variables;
    }
    ~DeskHost() {
        filelib_close(&files_);
        Quill_term(&context_);
    }
    DeskHost(const DeskHost&) = delete;
    DeskHost& operator=(const DeskHost&) = delete;

    // Runs source as qldesk's run thread does; with stop_after_polls >= 0 the
    // poll callback asks for a stop (-900) once that many statements ran.
    Outcome run(const std::string& source, int stop_after_polls = -1) {
        source_ = source;
        program_.source = source_.c_str();
        program_.source_length = source_.size();
        polls_left_ = stop_after_polls;
        program_.on_poll = stop_after_polls >= 0 ? &DeskHost::poll : nullptr;
        program_.host_data = this;
        program_.error_inner = 0;
        grp_start();
        intptr_t code = Quill_BASIC(&context_, &program_);
        grp_end();
        filelib_close(&files_);
        keep_variables();
        Quill_delete_tempparam(&context_);
        return {code, program_.error_line, program_.error_inner};
    }

    // Values of expressions, read right after the run (before the temporary
    // variables go): list them here before run.
    void keep(std::vector<std::string> expressions) { kept_names_ = std::move(expressions); }
    double kept(size_t index) const { return kept_values_.at(index); }

    file_state& files() { return files_; }
    Quill_context& context() { return context_; }

private:
    void add(const char* name, Quill_statement_handler handler, void* data) {
        statements_.push_back({name, static_cast<intptr_t>(std::strlen(name)), handler, data});
    }

    void keep_variables() {
        kept_values_.clear();
        for (const std::string& expression : kept_names_) {
            context_.expr_text = expression.c_str();
            kept_values_.push_back(Quill(&context_) == 0 ? context_.result : -12345.0);
        }
    }

    static intptr_t QUILL_CALL poll(Quill_context*, void* host_data) {
        auto* host = static_cast<DeskHost*>(host_data);
        if (host->polls_left_ == 0) return -900;
        --host->polls_left_;
        return 0;
    }

    static inline const char* reserved_words[] = {"as",  "input",  "output", "append",
                                                  "chr", "insspc", "str"};
    Quill_context context_{};
    Quill_program program_{};
    file_state files_{};
    std::vector<Quill_user_statement> statements_;
    std::string source_;
    int polls_left_ = -1;
    std::vector<std::string> kept_names_;
    std::vector<double> kept_values_;
};

}  // namespace desk_test
