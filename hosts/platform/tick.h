// tick.h - the millisecond tick counter of the hosts: a monotonic clock, so
// that elapsed times and seeds never jump with the wall clock
// (GetTickCount64 on Windows).
#pragma once

#include <cstdint>

namespace quill::platform {

uint64_t tick_count();

}  // namespace quill::platform
