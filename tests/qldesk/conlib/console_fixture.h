// console_fixture.h - a console and a context set up the way qldesk sets
// them up (the reserved words, the ten console statements with their
// handler_data, temporary variables), so that tests run real programs
// through Quill_BASIC and read the console's cells.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

#include "conlib.h"
#include "console.h"
#include "cp932.h"
#include "desk_program.h"
#include "event.h"
#include "line_editor.h"

class ConsoleFixture : public testing::Test {
protected:
    void SetUp() override {
        context_ = std::make_unique<Quill_context>();
        ASSERT_NE(Quill_init(context_.get()), 0);
        context_->reserved_names = reserved_words;
        context_->reserved_count = 7;
        ASSERT_TRUE(conlib_alloc(&handles_, &stop_));

        struct Entry {
            const char* name;
            Quill_statement_handler handler;
            bool takes_program;
        };
        // sleep stands in for qldesk's own, which the sample programs use.
        Quill_user_statement sleep{};
        sleep.name = "sleep";
        sleep.name_length = 5;
        sleep.handler = [](Quill_context* context, char* args, uintptr_t, void* data) -> intptr_t {
            context->expr_text = args;
            intptr_t result = Quill(context);
            if (result != 0) return result;
            auto* stop = static_cast<quill::platform::Event*>(data);
            return stop->wait(static_cast<uint32_t>(context->result)) ? -900 : 0;
        };
        sleep.handler_data = &stop_;
        statements_.push_back(sleep);
        const Entry entries[] = {
            {"cls", usr_cls, false},       {"locate", usr_locate, false},
            {"print", usr_print, false},   {"color", usr_color, false},
            {"input", usr_input, false},   {"sinput", usr_sinput, false},
            {"inkey", usr_inkey, false},   {"eval", usr_eval, true},
            {"quill", usr_quill, true},    {"setstr", usr_setstr, true},
        };
        for (const Entry& entry : entries) {
            Quill_user_statement statement{};
            statement.name = entry.name;
            statement.name_length = static_cast<intptr_t>(std::char_traits<char>::length(entry.name));
            statement.handler = entry.handler;
            statement.handler_data = entry.takes_program ? static_cast<void*>(&program_)
                                                         : static_cast<void*>(&handles_);
            statements_.push_back(statement);
        }
        set_desk_program(program_, statements_);
        handles_.temporary_variables = &program_.temporary_variables;
        program_.host_data = &stop_;
        program_.on_poll = [](Quill_context*, void* data) -> intptr_t {
            return static_cast<quill::platform::Event*>(data)->is_set() ? QUILL_INTERRUPTED : 0;
        };
    }

    void TearDown() override {
        conlib_free(&handles_);
        Quill_term(context_.get());
        // Calls posted to the window that is gone are dropped here.
        QCoreApplication::processEvents();
    }

    // Runs a program (UTF-8 in the test, cp932 for the library). What the
    // run before left is deleted first, as qldesk does after each run.
    intptr_t run(const std::string& utf8_program) {
        Quill_delete_tempparam(context_.get());
        source_ = quill::platform::utf8_to_cp932(utf8_program);
        program_.source = source_.c_str();
        program_.source_length = source_.size();
        return Quill_BASIC(context_.get(), &program_);
    }

    // Keys typed ahead: the text (UTF-8) as cp932 codes, then the extras.
    void type(const std::string& utf8, std::vector<int> extra = {conlib::key::enter}) {
        std::vector<int> codes;
        for (char byte : quill::platform::utf8_to_cp932(utf8))
            codes.push_back(static_cast<unsigned char>(byte));
        codes.insert(codes.end(), extra.begin(), extra.end());
        if (!codes.empty()) handles_.input->push(codes.data(), codes.size());
    }

    // One row of the console as UTF-8, trailing blanks dropped.
    std::string row(int number) const {
        return quill::platform::cp932_to_utf8(handles_.output->snapshot().row_text(number));
    }

    conlib::Cell cell(int column, int row) const {
        return handles_.output->snapshot().cell(column, row);
    }

    double value(const char* name) {
        Quill_varinfo info{};
        EXPECT_EQ(Quill_search_param(context_.get(), name, &info), 1) << name;
        return info.values != nullptr ? info.values[0] : -12345.0;
    }

    std::vector<double> array(const char* name) {
        Quill_varinfo info{};
        EXPECT_EQ(Quill_search_param(context_.get(), name, &info), 1) << name;
        return std::vector<double>(info.values, info.values + info.dim1 * info.dim2);
    }

    static inline const char* reserved_words[] = {"as", "input", "output", "append",
                                                  "chr", "insspc", "str"};
    std::unique_ptr<Quill_context> context_;
    Quill_program program_{};
    std::vector<Quill_user_statement> statements_;
    quill::platform::Event stop_;
    console_handles handles_{};
    std::string source_;
};
