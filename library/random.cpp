// random.cpp - linear congruential generator whose state belongs to the thread.

#include "random.h"

namespace quill {
namespace {

thread_local uint32_t state = 1;

}  // namespace

void seed_random(uint32_t seed) { state = seed; }

int next_random() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

}  // namespace quill
