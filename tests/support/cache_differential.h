// cache_differential.h - one evaluating call made twice: through the
// exports on a context whose thread keeps the compiled form of texts it sees
// again, and on a twin context called with that cache switched off, so that
// it reads every text. Everything a host can see afterwards is compared: result code,
// result, cursor, expr_text, paren_depth, the text pointer and values of the
// scanners, errno and the next number rnd draws. Host calls are counted by
// the caller's functions. Plain C++, shared by the tests and the fuzz target.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "compiled/cache.h"
#include "quill.h"
#include "random.h"

namespace quill_test {

enum class CallKind { quill, quill_n, getargs, parenargs };

constexpr intptr_t max_values = 8;

struct Outcome {
    intptr_t code = 0;
    double result = 0.0;
    intptr_t paren_depth = 0;
    ptrdiff_t cursor = 0;  // offsets into the call's text, see offset_in
    ptrdiff_t expr_text = 0;
    ptrdiff_t text_after = 0;
    double values[max_values] = {};
    int error_number = 0;
    int next_draw = 0;
};

constexpr ptrdiff_t at_sentinel = -1000;
constexpr ptrdiff_t elsewhere = -2000;

inline const char* sentinel_text() {
    static const char text[] = "sentinel";
    return text;
}

inline ptrdiff_t offset_in(const char* p, const char* text, size_t size) {
    if (p == sentinel_text()) return at_sentinel;
    if (p >= text && p <= text + size) return p - text;
    return elsewhere;
}

// The buffer that holds text for the calls, as a host keeps the text it
// evaluates again: a heap block of exactly its bytes (with a NUL unless
// terminated is false), so reading past it is caught by the address
// sanitizer. The same text gets the same block while there are not too many.
inline char* host_buffer(const std::string& text, bool terminated) {
    thread_local std::map<std::pair<std::string, bool>, std::unique_ptr<char[]>> blocks;
    if (blocks.size() > 512) blocks.clear();
    std::unique_ptr<char[]>& block = blocks[{text, terminated}];
    if (block == nullptr) {
        const size_t size = text.size() + (terminated ? 1 : 0);
        block.reset(new char[size == 0 ? 1 : size]);
        if (!text.empty()) std::memcpy(block.get(), text.data(), text.size());
        if (terminated) block[text.size()] = 0;
    }
    return block.get();
}

// Makes one call on context. count: values for the scanners.
inline Outcome make_call(Quill_context* context, CallKind kind, const std::string& text, intptr_t count,
                         uint32_t seed, int errno_before) {
    const size_t size = text.size() + (kind == CallKind::quill_n ? 0 : 1);
    char* p = host_buffer(text, kind != CallKind::quill_n);

    context->cursor = sentinel_text();
    context->expr_text = sentinel_text();
    context->paren_depth = 17;
    context->result = -123.25;
    Outcome out;
    for (double& value : out.values) value = -7.5;
    char* after = p;
    Quill_srand(seed);
    errno = errno_before;
    switch (kind) {
    case CallKind::quill:
        context->expr_text = p;
        out.code = Quill(context);
        break;
    case CallKind::quill_n:
        out.code = Quill_n(context, p, static_cast<intptr_t>(text.size()));
        break;
    case CallKind::getargs:
        out.code = Quill_getargs(context, &after, out.values, count);
        break;
    case CallKind::parenargs:
        out.code = Quill_get_parenargs(context, &after, out.values, count);
        break;
    }
    out.error_number = errno;
    out.next_draw = quill::next_random();
    out.result = context->result;
    out.paren_depth = context->paren_depth;
    out.cursor = offset_in(context->cursor, p, size);
    out.expr_text = offset_in(context->expr_text, p, size);
    out.text_after = offset_in(after, p, size);
    return out;
}

inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// An empty text when the two outcomes agree, else what differs.
inline std::string difference(const Outcome& cached, const Outcome& read, intptr_t count) {
    auto both = [](const char* what, auto a, auto b) {
        return std::string(what) + " " + std::to_string(a) + " (cached) against " + std::to_string(b) + " (read)";
    };
    if (cached.code != read.code) return both("code", cached.code, read.code);
    if (!same_bits(cached.result, read.result)) return both("result", cached.result, read.result);
    if (cached.cursor != read.cursor) return both("cursor", cached.cursor, read.cursor);
    if (cached.expr_text != read.expr_text) return both("expr_text", cached.expr_text, read.expr_text);
    if (cached.paren_depth != read.paren_depth) return both("paren_depth", cached.paren_depth, read.paren_depth);
    if (cached.text_after != read.text_after) return both("text pointer", cached.text_after, read.text_after);
    for (intptr_t k = 0; k < count && k < max_values; ++k)
        if (!same_bits(cached.values[k], read.values[k])) return both("value", cached.values[k], read.values[k]);
    if (cached.error_number != read.error_number) return both("errno", cached.error_number, read.error_number);
    if (cached.next_draw != read.next_draw) return both("next rnd draw", cached.next_draw, read.next_draw);
    return {};
}

// The call on both contexts, whose tables the caller keeps alike.
inline std::string compare_call(Quill_context* cached, Quill_context* reading, CallKind kind, const std::string& text,
                                intptr_t count, uint32_t seed = 7, int errno_before = 77) {
    const Outcome a = make_call(cached, kind, text, count, seed, errno_before);
    quill::testing::use_cache(false);
    const Outcome b = make_call(reading, kind, text, count, seed, errno_before);
    quill::testing::use_cache(true);
    return difference(a, b, count);
}

}  // namespace quill_test
