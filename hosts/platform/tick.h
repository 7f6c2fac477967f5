// tick.h - the millisecond tick counter of the hosts: a monotonic clock, so
// that elapsed times and seeds never jump with the wall clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace quill::platform {

inline uint64_t tick_count() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace quill::platform
