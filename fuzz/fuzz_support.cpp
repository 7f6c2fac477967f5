// fuzz_support.cpp - input splitting, failure reports, the per-input leak
// check and the context that every fuzz target starts from.

#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "memory.h"
#include "name_table.h"
#include "table_check.h"

namespace quill_fuzz {

// Splits the input at its first NUL: the bytes before it are the text, the bytes after it the
// options. For example "1+2\0\x05" gives length 3 and one option byte 5, while an input with no
// NUL is all text and every option() reads 0.
Input::Input(const uint8_t* data, size_t size) {
    const void* nul = std::memchr(data, 0, size);
    length_ = nul == nullptr ? size : static_cast<size_t>(static_cast<const uint8_t*>(nul) - data);
    options_ = nul == nullptr ? nullptr : static_cast<const uint8_t*>(nul) + 1;
    // One is subtracted for the NUL itself, so an input ending in its NUL has no options and
    // options_ points one past the data without ever being read.
    option_count_ = nul == nullptr ? 0 : size - length_ - 1;
    text_ = std::make_unique<char[]>(length_ + 1);
    // The copy is skipped at length 0 because data may be null for an empty input, and memcpy from
    // a null pointer is undefined even for zero bytes.
    if (length_ > 0) std::memcpy(text_.get(), data, length_);
    text_[length_] = 0;
    // new char[0] still gives a distinct block that may not be read.
    unterminated_ = std::make_unique<char[]>(length_);
    if (length_ > 0) std::memcpy(unterminated_.get(), data, length_);
}

void fail(const char* target, const std::string& what) {
    std::fprintf(stderr, "quill fuzz target %s: %s\n", target, what.c_str());
    // The report is flushed first because abort ends the process without unwinding or flushing.
    std::fflush(stderr);
    std::abort();
}

Run::Run(const char* target) : target_(target) {
    // The thread cache is released and the counters reset first, so blocks kept from an earlier
    // input are not counted against this one.
    quill::testing::release_thread_cache();
    quill::testing::reset_allocation_counters();
    quill::testing::fail_allocations_larger_than(allocation_cap);
}

Run::~Run() {
    // The cache must go before live_allocations is read; otherwise cached compiled texts would be
    // reported as leaks. Each target declares its Run before its Contexts, so their Quill_term has
    // already run here.
    quill::testing::release_thread_cache();  // compiled texts are the thread's, not a leak
    const long live = quill::testing::live_allocations();
    quill::testing::reset_allocation_counters();
    require(live == 0, target_, std::to_string(live) + " blocks of the library were never released");
}

namespace {

double QUILL_CALL add_host(double* args, intptr_t, intptr_t*, intptr_t) { return args[0] + args[1]; }

double QUILL_CALL seven_host(double*, intptr_t, intptr_t*, intptr_t) { return 7.0; }

// Fails with minus the whole part of its argument, -1 for a fraction or a
// value too large; a host's codes are negative like the library's.
double QUILL_CALL fail_host(double* args, intptr_t, intptr_t* error_word, intptr_t) {
    // A NaN argument is not 0 and fails both comparisons, so it gives -1. So do 0.5 and 2e6, while
    // -3.7 gives -3 and 0 leaves the error word untouched.
    const double code = std::fabs(args[0]);
    if (code != 0.0) *error_word = code >= 1.0 && code < 1e6 ? -static_cast<intptr_t>(code) : -1;
    return args[0];
}

// All contexts on the thread share these cells; apply_context_options refills them whenever flag 4
// is set.
double char_memory_cells[45];
// reserved_count covers all four slots, including the null one.
const char* reserved_words[] = {"print", "as", nullptr, "Using"};

}  // namespace

Quill_entry make_entry(const char* name, uintptr_t attr) {
    Quill_entry entry;
    // Zeroing first pads a shorter name with NULs and starts every payload field at 0.
    std::memset(&entry, 0, sizeof entry);
    std::strncpy(entry.name, name, QUILL_NAME_MAX);
    entry.attr = attr;
    return entry;
}

void add_scalar(Quill_context* context, const char* name, double value) {
    Quill_entry entry = make_entry(name, ATTR_SCALAR);
    entry.payload.value = value;
    quill::insert_entry(context, entry);
}

void add_array(Quill_context* context, const char* name, intptr_t dim1, intptr_t dim2) {
    // A dim2 of 1 picks a one-dimensional array and anything else a two-dimensional one, so
    // add_array(x, 3, 1) makes x(3).
    Quill_entry entry = make_entry(name, dim2 == 1 ? ATTR_ARRAY1 : ATTR_ARRAY2);
    entry.payload.array.dim1 = dim1;
    entry.payload.array.dim2 = dim2;
    quill::insert_entry(context, entry);
}

void move_and_drop_names(Quill_context* context, uint8_t change) {
    if (change & 1) {  // a name before most others of every bucket
        // Bit 1 adds 26 scalars a0 to z0, each 7.0.
        char name[3] = {0, '0', 0};
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            name[0] = letter;
            add_scalar(context, name, 7.0);
        }
    }
    if (change & 2) {  // x and a change kinds
        // Deleting before re-adding makes the same name return as another kind; results are
        // ignored because bit 4 may delete names already gone.
        Quill_delete_param(context, "x");
        add_array(context, "x", 3, 1);
        Quill_delete_param(context, "a");
        add_scalar(context, "a", 9.0);
    }
    if (change & 4) {  // names gone
        Quill_delete_param(context, "m");
        Quill_delete_param(context, "y");
        Quill_delete_param(context, "i");
    }
}

Context::Context(const char* target) : target_(target) {
    // Every step must succeed. A failed init or any insert not returning INSERT_DONE aborts the
    // run, naming the entry.
    require(Quill_init(&context_) == 1, target_, "Quill_init failed");
    auto insert = [this](const Quill_entry& entry) {
        require(quill::insert_entry(&context_, entry) == quill::INSERT_DONE, target_,
                std::string("could not insert ") + entry.name);
    };
    const struct {
        const char* name;
        double value;
        uintptr_t attr;
    } values[] = {
        {"x", 1.5, ATTR_SCALAR},       {"y", -2.0, ATTR_SCALAR},          {"nanv", NAN, ATTR_SCALAR},
        {"big", 1e308, ATTR_SCALAR},   {"tmp", 3.0, ATTR_SCALAR | ATTR_TEMP}, {"qc_k", 42.0, ATTR_CONSTANT},
    };
    for (const auto& value : values) {
        Quill_entry entry = make_entry(value.name, value.attr);
        entry.payload.value = value.value;
        insert(entry);
    }
    Quill_entry a = make_entry("a", ATTR_ARRAY1);
    a.payload.array.dim1 = 5;
    a.payload.array.dim2 = 1;
    insert(a);
    Quill_entry m = make_entry("m", ATTR_ARRAY2);
    m.payload.array.dim1 = 3;
    m.payload.array.dim2 = 4;
    insert(m);
    const Quill_entry* array = quill::find_name(&context_, "a");
    // The table makes an array's storage on insertion, so the elements are written through the
    // found entry afterwards, giving a(i) = i for 0 to 4.
    for (int i = 0; i < 5; ++i) array->payload.array.data[i] = i;
    const struct {
        const char* name;
        intptr_t arg_count;
        Quill_host_function body;
    } functions[] = {{"qf_add", 2, add_host}, {"qf_seven", 0, seven_host}, {"qf_fail", 1, fail_host}};
    for (const auto& function : functions) {
        Quill_entry entry = make_entry(function.name, ATTR_FUNCTION);
        entry.payload.function.arg_count = function.arg_count;
        entry.payload.function.func.host = function.body;
        entry.payload.function.is_user = 1;
        insert(entry);
    }
    check_table("after the set-up");
}

Context::~Context() {
    // The table is checked while it still exists; after Quill_term every bucket must be empty with
    // a null entries pointer.
    check_table("at the end");
    Quill_term(&context_);
    for (const Quill_bucket& bucket : context_.buckets)
        require(bucket.entries == nullptr && bucket.count == 0, target_, "Quill_term left a bucket");
}

void Context::check_table(const char* when) {
    const std::string fault = quill_test::table_fault(context_);
    require(fault.empty(), target_, std::string("name table broken ") + when + ": " + fault);
}

void apply_context_options(Quill_context* context, uint8_t flags) {
    // Bit 0 sets reject_hex_names, bit 1 the reserved words, bit 2 the character memory, and bits
    // 3 to 7 its cell count. For example, flags 44 set bit 2 and give 44 >> 3 = 5, so 10 cells.
    context->reject_hex_names = flags & 1;
    if (flags & 2) {
        context->reserved_names = reserved_words;
        context->reserved_count = sizeof reserved_words / sizeof reserved_words[0];
    }
    if (flags & 4) {
        for (int i = 0; i < 45; ++i) char_memory_cells[i] = i * 0.5;
        context->char_memory = char_memory_cells;
        context->char_memory_count = (flags >> 3) * 2;  // 0..62: also more cells than can be named
    }
}

}  // namespace quill_fuzz
