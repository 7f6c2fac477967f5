// fuzz_support.h - what every fuzz target shares: how an input splits into a
// text and option bytes, the check that ends a run with a report, and the
// ready context, with names of every kind, that each input starts from.
//
// The targets are plain functions, so the regression test replays saved
// inputs through exactly the code that libFuzzer drives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "quill.h"

namespace quill_fuzz {

// An input is a text, optionally followed by a NUL and option bytes. Seeds
// taken from the tests are plain texts and run with every option at 0.
class Input {
public:
    Input(const uint8_t* data, size_t size);

    // The text with its NUL in a heap block of exactly that size, so that
    // reading past the NUL is caught by the address sanitizer.
    char* text() const { return text_.get(); }
    size_t length() const { return length_; }
    // The text without its NUL in a block of exactly length() bytes.
    const char* unterminated() const { return unterminated_.get(); }
    // Option byte number index; 0 past the end of the input.
    uint8_t option(size_t index) const { return index < option_count_ ? options_[index] : 0; }
    size_t option_count() const { return option_count_; }

private:
    std::unique_ptr<char[]> text_;
    std::unique_ptr<char[]> unterminated_;
    size_t length_;
    const uint8_t* options_;
    size_t option_count_;
};

// A zeroed entry with a name and attribute bits, for filling a table directly.
Quill_entry make_entry(const char* name, uintptr_t attr);

// A scalar or an array put into the table directly (an array's storage is
// left for the table to make).
void add_scalar(Quill_context* context, const char* name, double value);
void add_array(Quill_context* context, const char* name, intptr_t dim1, intptr_t dim2);

// What a host may do to the table between two evaluations of the same texts,
// chosen by bits 1, 2 and 4 of change: a name in front of most others of
// every bucket; x and a change kinds; m, y and i deleted.
void move_and_drop_names(Quill_context* context, uint8_t change);

// Reports a broken promise of the library and aborts, so that libFuzzer and
// the regression test both stop on it.
[[noreturn]] void fail(const char* target, const std::string& what);

inline void require(bool holds, const char* target, const std::string& what) {
    if (!holds) fail(target, what);
}

// The largest single allocation while fuzzing. Bigger requests fail as if the
// heap were exhausted, which exercises the same paths without eating the machine.
constexpr size_t allocation_cap = size_t{1} << 16;

// Brackets one input: resets the allocation counters and sets the cap at the
// start; at the end requires every block to be released again.
class Run {
public:
    explicit Run(const char* target);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

private:
    const char* target_;
};

// A ready context that fuzzed texts can name things in: scalars x, y, nanv
// (NaN) and big, a temporary tmp, arrays a(5) and m(3, 4), host functions
// qf_add(2), qf_seven(0) and qf_fail(1) (fails with a negative code when its
// argument is not 0), and the constant qc_k. Released by the destructor.
class Context {
public:
    explicit Context(const char* target);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Quill_context* get() { return &context_; }
    Quill_context* operator->() { return &context_; }

    // Requires the table to keep its invariants.
    void check_table(const char* when);

private:
    const char* target_;
    Quill_context context_{};
};

// The option flags every target reads the same way from one option byte:
// reject_hex_names, reserved names and the single character memory.
void apply_context_options(Quill_context* context, uint8_t flags);

// The targets.
int expression(const uint8_t* data, size_t size);
int assignment(const uint8_t* data, size_t size);
int scanning(const uint8_t* data, size_t size);
int basic(const uint8_t* data, size_t size);
int compiled(const uint8_t* data, size_t size);
int cache(const uint8_t* data, size_t size);
int host_statements(const uint8_t* data, size_t size);

}  // namespace quill_fuzz
