// Time bases and the movie task: the clocks that time a run (a transition, a movie), and
// the call that lets playing movies advance between the steps of such a run.
//
// A time base counts time from a value set at some moment of the toolbox clock (clock.h)
// at a rate, so a ManualClock installed by a test scripts it exactly. Its time at clock
// reading `now`, in seconds, is
//     value / valueScale + (now - setAt) × rate
// with the clock in microseconds and the rate in 16.16 fixed point (0x00010000 is normal
// speed, 0 stands still, negative runs backwards). Everything is computed in 64 bits and
// more, so long runs at large time scales neither wrap nor lose units: a time asked for in
// scale s is the exact floor of that time × s. The 32-bit answer of GetTimeBaseTime
// saturates at the ends of its range instead of wrapping; the TimeRecord gets all 64 bits.
//
// SetTimeBaseValue anchors the time exactly. SetTimeBaseRate keeps the time running
// on from where it stands, re-anchored in the scale of the last value set (to the unit of
// that scale). A new time base stands at 0 with rate 0.
//
// Time bases are checked against the live ones on every call: a disposed or forged one is
// ignored (GetMoviesError answers paramErr; times read as 0).
//
// MoviesTask gives playing movies their time: it shows their due frames and feeds their
// sound (movie_playback.h), then calls a process-wide hook that tests install (none by
// default). The hook runs on the calling thread with no toolbox lock held.
#pragma once

#include <toolbox/movies.h>
#include <toolbox/types.h>

#include <functional>

struct TimeBaseRecord;
using TimeBase = TimeBaseRecord*;

// 16.16 fixed point: 0x00010000 is 1.
using Fixed = SInt32;
// The whole number n as a Fixed, keeping the low 16 bits of its integer part (70000 wraps
// to 4464.0). Long2Fix (matrices.h) is the toolbox's conversion and saturates instead; this
// one stays usable in constant expressions.
constexpr Fixed WrappingLong2Fix(SInt32 n) {
    return static_cast<Fixed>(static_cast<UInt32>(n) << 16);
}

// A time with its scale, as GetTimeBaseTime fills it in.
struct TimeRecord {
    SInt64 value = 0;        // the time in units of scale (all 64 bits)
    TimeScale scale = 0;     // units per second
    TimeBase base = nullptr; // the time base it was read from
};

// A new time base at time 0, rate 0; null when none can be made.
TOOLBOX_API TimeBase NewTimeBase();
// Releases a time base; null is ignored.
TOOLBOX_API void DisposeTimeBase(TimeBase timeBase);
// Sets the rate (16.16); the time goes on from where it stands.
TOOLBOX_API void SetTimeBaseRate(TimeBase timeBase, Fixed rate);
// The rate (0 for a time base that is not live).
TOOLBOX_API Fixed GetTimeBaseRate(TimeBase timeBase);
// The time becomes value units of scale now. A scale of 0 or less is refused (paramErr).
TOOLBOX_API void SetTimeBaseValue(TimeBase timeBase, TimeValue value, TimeScale scale);
// The time now in units of scale (saturated to 32 bits), also written to record when it
// is given. A scale of 0 or less answers 0 (paramErr).
TOOLBOX_API TimeValue GetTimeBaseTime(TimeBase timeBase, TimeScale scale, TimeRecord* record);

// Lets playing movies run (the movie, or every active movie for null): due frames, sound
// and loading, then the hook, with the milliseconds they may take (0: as long as they need).
TOOLBOX_API void MoviesTask(Movie theMovie, SInt32 maxMilliSecToUse);

namespace toolbox::quicktime {

// What MoviesTask runs; an empty function removes the hook.
using MoviesTaskHook = std::function<void(Movie movie, SInt32 maxMilliSecToUse)>;
// Installs the hook that MoviesTask calls; answers the one it replaces.
TOOLBOX_API MoviesTaskHook SetMoviesTaskHook(MoviesTaskHook hook);

} // namespace toolbox::quicktime
