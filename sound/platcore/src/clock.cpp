// Microsecond clock behind every time value and timer.
#include "clock.h"

#include <time.h>

namespace platcore {

namespace {

constexpr double kScaleMicroseconds = 1e-6;
// Offset added to every reading, so a fresh clock never reads 0 seconds.
constexpr double kClockOffsetSeconds = 0.5;

MicrosecondClock gClock = SystemMicroseconds;
bool gInited = false;

} // namespace

void SetMicrosecondClock(MicrosecondClock clock) {
    gClock = clock != nullptr ? clock : SystemMicroseconds;
}

std::uint64_t SystemMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

double FastMicroseconds() {
    return static_cast<double>(gClock()) * kScaleMicroseconds + kClockOffsetSeconds;
}

int FastInitialize() {
    if (gInited) return 1;
    gInited = true;
    return 0;
}

} // namespace platcore
