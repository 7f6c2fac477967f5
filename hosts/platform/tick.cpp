// tick.cpp - the tick counter from the system's monotonic clock.

#include "tick.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <chrono>
#endif

namespace quill::platform {

uint64_t tick_count() {
#ifdef _WIN32
    return GetTickCount64();
#else
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
#endif
}

}  // namespace quill::platform
