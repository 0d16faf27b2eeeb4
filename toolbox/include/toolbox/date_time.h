// The wall clock: today's date and time of day, in local time, read through a
// replaceable source so that tests can fix the instant.
//
// The source answers seconds since 1970-01-01 00:00 UTC; the system source reads the
// real-time clock. Local time follows the TZ environment variable at every read, so a
// test (or a user) that changes TZ sees the change at once. This clock is separate from
// the monotonic tick clock of clock.h: the date may jump when the system's clock is set,
// ticks never do. Reads are thread-safe.
#pragma once

#include <toolbox/types.h>

#include <atomic>

// A local date and time, fields as people write them.
struct DateTimeRec {
    SInt16 year = 0;      // four digits, e.g. 2024
    SInt16 month = 0;     // 1 to 12
    SInt16 day = 0;       // 1 to 31
    SInt16 hour = 0;      // 0 to 23
    SInt16 minute = 0;    // 0 to 59
    SInt16 second = 0;    // 0 to 59 (60 on a leap second)
    SInt16 dayOfWeek = 0; // 1 Sunday to 7 Saturday
};

// Where the wall clock reads the instant from.
class TOOLBOX_API WallClockSource {
  public:
    virtual ~WallClockSource();
    // Seconds since 1970-01-01 00:00 UTC.
    virtual SInt64 NowUnixSeconds() = 0;
};

// A wall clock that shows a set instant until told otherwise; for tests.
class TOOLBOX_API ManualWallClock : public WallClockSource {
  public:
    explicit ManualWallClock(SInt64 unixSeconds = 0) : now(unixSeconds) {}
    SInt64 NowUnixSeconds() override;
    // Sets the instant.
    void Set(SInt64 unixSeconds);
    // Moves the instant by seconds (negative goes back).
    void Advance(SInt64 seconds);

  private:
    std::atomic<SInt64> now;
};

// Installs source as the wall clock; null restores the system's real-time clock. The
// source must outlive its installation.
TOOLBOX_API void SetWallClockSource(WallClockSource* source);
// Seconds since 1970-01-01 00:00 UTC now.
TOOLBOX_API SInt64 GetUnixTime();
// The local date and time now.
TOOLBOX_API void GetTime(DateTimeRec* date);
// Local seconds since 1904-01-01 00:00 (the local time's fields counted from then); wraps
// at 2^32 as the 32-bit count it stands for.
TOOLBOX_API void GetDateTime(UInt32* seconds);
