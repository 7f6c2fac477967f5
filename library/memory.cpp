// memory.cpp - the allocation seam: malloc, realloc and free with test controls.

#include "memory.h"

#include <cstdlib>

namespace quill {
namespace {

thread_local long attempts = 0;
thread_local long live = 0;
thread_local long fail_at = 0;       // fail exactly this attempt (1-based)
thread_local long fail_from = 0;     // fail this attempt and every later one
thread_local size_t size_limit = 0;  // fail every request above this many bytes

bool should_fail(size_t size) {
    ++attempts;
    if (size_limit != 0 && size > size_limit) return true;
    if (fail_at != 0 && attempts == fail_at) return true;
    if (fail_from != 0 && attempts >= fail_from) return true;
    return false;
}

}  // namespace

void* allocate(size_t size) {
    if (should_fail(size)) return nullptr;
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) ++live;
    return block;
}

void* reallocate(void* block, size_t size) {
    if (block == nullptr) return allocate(size);
    if (should_fail(size)) return nullptr;
    return std::realloc(block, size == 0 ? 1 : size);
}

void release(void* block) {
    if (block == nullptr) return;
    --live;
    std::free(block);
}

}  // namespace quill

namespace quill::testing {

void fail_allocation_at(long n) {
    fail_at = n == 0 ? 0 : attempts + n;
}

void fail_allocations_from(long n) {
    fail_from = n == 0 ? 0 : attempts + n;
}

void fail_allocations_larger_than(size_t bytes) { size_limit = bytes; }

long allocation_count() { return attempts; }
long live_allocations() { return live; }

void reset_allocation_counters() {
    attempts = 0;
    live = 0;
    fail_at = 0;
    fail_from = 0;
    size_limit = 0;
}

}  // namespace quill::testing
