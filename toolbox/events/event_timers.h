// Event-loop timers: when the next one falls due, and firing the due ones from a loop.
#pragma once

#include <toolbox/types.h>

#include <cstdint>

namespace toolbox::events {

// A time that never comes, in microseconds.
inline constexpr UInt64 kNever = UINT64_MAX;

// When the next timer that may fire now falls due (microseconds on the toolbox clock), or kNever.
UInt64 NextTimerDue();
// Fires every timer that is due, earliest first, each once; call with no toolbox lock held.
void FireDueTimers();

} // namespace toolbox::events
