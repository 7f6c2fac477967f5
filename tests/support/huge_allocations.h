// huge_allocations.h - include in exactly one file of a test executable that
// asks for arrays no heap can give: under the sanitizers such a request must
// come back as a null pointer (out of memory), as it does from a plain malloc,
// instead of aborting the run.
#pragma once

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
