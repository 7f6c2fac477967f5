// random.h - the per-thread pseudo-random generator behind rnd and Quill_srand.
//
// It follows the classic runtime contract (seed 1 until seeded, values
// 0..32767), so a seeded program draws the same numbers on every platform.
#pragma once

#include <cstdint>

namespace quill {

void seed_random(uint32_t seed);
// The next value, 0..32767.
int next_random();

}  // namespace quill
