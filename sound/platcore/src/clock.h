// The library's one clock. Everything timed (time records set to the system time,
// timers, callbacks) reads FastMicroseconds, which reads a replaceable monotonic
// microsecond source; tests install their own source and move it by hand.
#pragma once

#include <cstdint>

namespace platcore {

// A monotonic count of microseconds since an arbitrary origin.
using MicrosecondClock = std::uint64_t (*)();

// Installs a microsecond source; null restores the system's monotonic clock.
void SetMicrosecondClock(MicrosecondClock clock);
// The system's monotonic clock in microseconds.
std::uint64_t SystemMicroseconds();
// Seconds since the source's origin, plus half a second.
double FastMicroseconds();
// Marks the clock as set up: 0 the first time, 1 afterwards.
int FastInitialize();

} // namespace platcore
