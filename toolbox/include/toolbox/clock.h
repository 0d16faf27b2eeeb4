// The one clock of the toolbox: ticks (1/60 s) and microseconds since the clock
// started, read through a replaceable source so that tests can drive time by hand.
//
// The default source is the monotonic system clock, counted from the first read.
// A test installs its own ClockSource (for example a ManualClock) with
// SetClockSource and removes it with SetClockSource(nullptr); the installed source
// must outlive its installation. Reads are thread-safe.
#pragma once

#include <toolbox/types.h>

#include <atomic>

// A 64-bit count split into two 32-bit halves, high half first.
struct UnsignedWide {
    UInt32 hi = 0;
    UInt32 lo = 0;
};

// Where the toolbox reads the time from.
class TOOLBOX_API ClockSource {
  public:
    virtual ~ClockSource();
    // Microseconds since this source's start; never decreases.
    virtual UInt64 NowMicroseconds() = 0;
};

// A clock that only moves when told to; for tests.
class TOOLBOX_API ManualClock : public ClockSource {
  public:
    // Current time in microseconds.
    UInt64 NowMicroseconds() override;
    // Moves the clock forward.
    void AdvanceMicroseconds(UInt64 microseconds);
    // Moves the clock forward by whole ticks (1/60 s each).
    void AdvanceTicks(UInt32 ticks);

  private:
    std::atomic<UInt64> now{0}; // microseconds since the clock was made
};

// Installs source as the toolbox clock; null restores the system clock.
TOOLBOX_API void SetClockSource(ClockSource* source);
// Ticks (1/60 s) since the clock started; wraps at 2^32.
TOOLBOX_API UInt32 TickCount();
// Microseconds since the clock started.
TOOLBOX_API void Microseconds(UnsignedWide* result);
// Ticks between the caret's phases (32 at start); tests may change it.
TOOLBOX_API UInt32 GetCaretTime();
TOOLBOX_API void SetCaretTime(UInt32 ticks);
// Microseconds since the clock started, as one number.
TOOLBOX_API UInt64 MicrosecondsNow();
