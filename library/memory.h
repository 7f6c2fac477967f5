// memory.h - the one seam through which the library allocates.
//
// Every heap block of the library comes from allocate/reallocate and goes back
// through release. Tests can make the n-th allocation fail and count the
// blocks still alive, so out-of-memory paths are exercised for real.
#pragma once

#include <cstddef>

namespace quill {

void* allocate(size_t size);
// Like realloc: on failure the old block stays valid and nullptr is returned.
void* reallocate(void* block, size_t size);
void release(void* block);

// Allocates count objects of T without initialising them; nullptr when the
// byte count would overflow or the heap is exhausted.
template <typename T>
T* allocate_array(size_t count) {
    if (count > static_cast<size_t>(-1) / sizeof(T)) return nullptr;
    return static_cast<T*>(allocate(count * sizeof(T)));
}

template <typename T>
T* reallocate_array(T* block, size_t count) {
    if (count > static_cast<size_t>(-1) / sizeof(T)) return nullptr;
    return static_cast<T*>(reallocate(block, count * sizeof(T)));
}

}  // namespace quill

// Controls for tests. The counters belong to the calling thread, so tests that
// run contexts on several threads do not disturb each other.
namespace quill::testing {

// Make the n-th allocation from now on fail (1 = the next one); 0 disables.
void fail_allocation_at(long n);
// Make every allocation from the n-th on fail; 0 disables.
void fail_allocations_from(long n);
// Make every allocation of more than bytes fail, whatever its number; 0
// disables. Lets fuzzing reach the out-of-memory paths of huge requests
// without exhausting the machine.
void fail_allocations_larger_than(size_t bytes);
// Allocations attempted since the last reset (failed ones included).
long allocation_count();
// Blocks obtained and not yet released since the last reset.
long live_allocations();
void reset_allocation_counters();
// Frees the blocks the library keeps for the calling thread until it ends
// (the compiled texts of compiled/cache.h), so that a leak check counts
// only what a test itself left behind. Call it before resetting the
// counters and before the final count.
void release_thread_cache();

}  // namespace quill::testing
