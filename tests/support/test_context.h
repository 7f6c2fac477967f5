// test_context.h - a ready context for tests, released on every path.
#pragma once

#include <cstring>
#include <string>

#include "quill.h"

namespace quill_test {

struct Evaluation {
    intptr_t code;
    double value;
};

class TestContext {
public:
    TestContext() { initialised_ = Quill_init(&context_) == 1; }
    ~TestContext() { Quill_term(&context_); }
    TestContext(const TestContext&) = delete;
    TestContext& operator=(const TestContext&) = delete;

    bool ready() const { return initialised_; }
    Quill_context* get() { return &context_; }
    Quill_context* operator->() { return &context_; }

    // Evaluates text with Quill; the text must outlive only this call.
    Evaluation eval(const std::string& text) {
        text_ = text;
        context_.expr_text = text_.c_str();
        intptr_t code = Quill(&context_);
        return {code, context_.result};
    }

private:
    Quill_context context_{};
    std::string text_;
    bool initialised_ = false;
};

}  // namespace quill_test
