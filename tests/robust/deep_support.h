// deep_support.h - what the deep and large input tests share: a thread with
// a small stack, builders of long and deeply nested texts, and a context with
// names of every kind that checks its table and its blocks when it goes.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "memory.h"
#include "table_check.h"

namespace quill_deep {

// Runs work on a thread with a 1 MiB stack and waits for it.
inline void on_small_stack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1024 * 1024), 0);
    pthread_t thread;
    auto body = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
}

inline std::string repeat(const std::string& piece, size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i) text += piece;
    return text;
}

inline std::string nested(const std::string& open, const std::string& inner, size_t depth) {
    return repeat(open, depth) + inner + std::string(depth, ')');
}

// A context with a scalar x, an array a(5) whose a(1) is 1 (so a(a(...a(1)))
// stays in range), a two-dimensional m(3, 3), a host function f(1) and the
// largest paren_limit. Counters are per thread, so each check runs where the
// context lives.
class Deep {
public:
    Deep() {
        quill::testing::release_thread_cache();
        quill::testing::reset_allocation_counters();
        EXPECT_EQ(Quill_init(&context_), 1);
        context_.paren_limit = INTPTR_MAX;
        Quill_varinfo info{};
        std::strcpy(info.name, "x");
        EXPECT_EQ(Quill_new_param(&context_, &info), 1);
        std::strcpy(info.name, "a");
        info.var_kind = 1;
        info.dim1 = 5;
        EXPECT_EQ(Quill_new_param(&context_, &info), 1);
        std::strcpy(info.name, "m");
        info.var_kind = 2;
        info.dim1 = info.dim2 = 3;
        EXPECT_EQ(Quill_new_param(&context_, &info), 1);
        EXPECT_EQ(Quill_search_param(&context_, "a", &info), 1);
        info.values[1] = 1.0;
        EXPECT_EQ(Quill_setfunc(&context_, "f", 1, identity, 0), 1);
    }
    ~Deep() {
        EXPECT_EQ(quill_test::table_fault(context_), "");
        Quill_term(&context_);
        quill::testing::release_thread_cache();  // the thread's compiled texts are no leak
        EXPECT_EQ(quill::testing::live_allocations(), 0);
    }
    Quill_context* get() { return &context_; }

    static double QUILL_CALL identity(double* args, intptr_t, intptr_t*, intptr_t) { return args[0]; }

private:
    Quill_context context_{};
};

// The deep forms of one nesting: parentheses, calls, indexes and a mix.
inline std::vector<std::string> deep_texts(size_t depth) {
    return {nested("(", "1", depth), nested("f(", "1", depth), nested("a(", "1", depth),
            nested("m(1, ", "1", depth), repeat("-(!(f(a(", depth / 4) + "1", std::string(depth, '(')};
}
}  // namespace quill_deep
