// basic_host.h - a small host for BASIC tests: a context, a program record
// with everyday settings, and a "print" statement whose output is recorded.
//
// print takes comma-separated items; a double-quoted item prints its text,
// any other item is evaluated through the context and printed with %.15g.
// The items of one print are joined with ",", prints are joined with " ".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quill.h"
#include "test_context.h"

// cp932 characters for the comparisons of labels and statement names. ア (83
// 41) and ヂ (83 61) have trail bytes that differ only in the bit that folds
// an ASCII letter; 亜 (88 9F) has a trail byte that is itself a lead byte.
#define KANA_A "\x83\x41"
#define KANA_DI "\x83\x61"
#define KANJI_A "\x88\x9f"

namespace basic_test {

struct Outcome {
    intptr_t code;
    intptr_t line;
    intptr_t inner;
    std::string output;
};

inline bool operator==(const Outcome& a, const Outcome& b) {
    return a.code == b.code && a.line == b.line && a.inner == b.inner && a.output == b.output;
}

inline std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "{code " << o.code << ", line " << o.line << ", inner " << o.inner << ", output \""
               << o.output << "\"}";
}

// One row of a table: program, expected output, code, line and inner code.
struct Case {
    const char* source;
    const char* output;
    intptr_t code;
    intptr_t line;
    intptr_t inner;
};

class BasicHost {
public:
    BasicHost() {
        statements_.push_back({"print", 5, &BasicHost::print_statement, this});
        program_.if_stack_size = 16;
        program_.for_stack_size = 16;
        program_.gosub_stack_size = 16;
        program_.statements = statements_.data();
        program_.statement_count = static_cast<intptr_t>(statements_.size());
    }
    BasicHost(const BasicHost&) = delete;
    BasicHost& operator=(const BasicHost&) = delete;

    Quill_context* context() { return context_.get(); }
    Quill_program& program() { return program_; }
    std::string& output() { return output_; }

    // Adds a statement to the table (the table pointer is refreshed).
    void add_statement(const char* name, Quill_statement_handler handler, void* data) {
        add_statement(name, static_cast<intptr_t>(std::char_traits<char>::length(name)), handler, data);
    }

    // The same with a name_length of the test's choosing (a name may hold a NUL).
    void add_statement(const char* name, intptr_t name_length, Quill_statement_handler handler, void* data) {
        statements_.push_back({name, name_length, handler, data});
        program_.statements = statements_.data();
        program_.statement_count = static_cast<intptr_t>(statements_.size());
    }

    Outcome run(const std::string& source) {
        source_ = source;
        output_.clear();
        program_.source = source_.c_str();
        program_.source_length = source_.size();
        program_.error_inner = 0;
        intptr_t code = Quill_BASIC(context_.get(), &program_);
        return {code, program_.error_line, program_.error_inner, output_};
    }

    // The value of an expression in the context (NaN when it fails).
    double value(const std::string& expression) {
        quill_test::Evaluation e = context_.eval(expression);
        return e.code == 0 ? e.value : __builtin_nan("");
    }

    // The result code of evaluating an expression in the context.
    intptr_t code_of(const std::string& expression) { return context_.eval(expression).code; }

    void print(const std::string& text) {
        if (!output_.empty()) output_ += ' ';
        output_ += text;
    }

    static intptr_t QUILL_CALL print_statement(Quill_context* context, char* args, uintptr_t, void* data) {
        auto* host = static_cast<BasicHost*>(data);
        std::string line;
        for (const std::string& item : split_items(args)) {
            if (!line.empty()) line += ',';
            size_t first = item.find_first_not_of(" \t");
            if (first != std::string::npos && item[first] == '"') {
                size_t close = item.find('"', first + 1);
                line += item.substr(first + 1, close == std::string::npos ? std::string::npos : close - first - 1);
                continue;
            }
            context->expr_text = item.c_str();
            intptr_t code = Quill(context);
            if (code != 0) return code;
            char number[64];
            std::snprintf(number, sizeof number, "%.15g", context->result);
            line += number;
        }
        host->print(line);
        return 0;
    }

private:
    // Splits at commas outside parentheses and double quotes.
    static std::vector<std::string> split_items(const char* args) {
        std::vector<std::string> items;
        std::string current;
        int depth = 0;
        bool quoted = false;
        for (const char* p = args; *p != 0; ++p) {
            char c = *p;
            if (c == '"') quoted = !quoted;
            if (!quoted && c == '(') ++depth;
            if (!quoted && c == ')') --depth;
            if (!quoted && depth == 0 && c == ',') {
                items.push_back(current);
                current.clear();
                continue;
            }
            current += c;
        }
        if (!current.empty() || !items.empty()) items.push_back(current);
        return items;
    }

    quill_test::TestContext context_;
    std::vector<Quill_user_statement> statements_;
    Quill_program program_{};
    std::string source_;
    std::string output_;
};

// Runs every case of a table on a fresh host; setup may change the record.
template <typename Setup>
void run_cases(const std::vector<Case>& cases, Setup setup) {
    for (const Case& c : cases) {
        BasicHost host;
        setup(host);
        Outcome expected{c.code, c.line, c.inner, c.output};
        EXPECT_EQ(host.run(c.source), expected) << "program:\n" << c.source;
    }
}

inline void run_cases(const std::vector<Case>& cases) {
    run_cases(cases, [](BasicHost&) {});
}

}  // namespace basic_test
