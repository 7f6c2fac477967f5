// libfuzzer_entry.cpp - the entry libFuzzer calls, bound to one target by
// QUILL_FUZZ_TARGET when each fuzzer is built.

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return quill_fuzz::QUILL_FUZZ_TARGET(data, size);
}
