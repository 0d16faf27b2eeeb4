// OS_TimerDataRecord: a software clock whose time runs from a start to a stop time at a
// signed rate, anchored to the library clock. While bit kTimerAdvancing of fFlags is
// set, time = (now - fRealStart) * fRate + fAnchorTime; the bit is cleared when the
// clock reaches the bound it runs towards.
//
// Invariant: a timer is in the running list exactly when its rate is not 0, and
// fActiveIndex is then its 1-based position there (0 when not listed).
#pragma once

#include "array.h"
#include "time_value.h"

#include <cstdint>

struct OS_TimerDataRecord {
    OS_TimeDataRecord fStart;           // start time
    OS_TimeDataRecord fStop;            // stop time
    double fRealStart;                  // clock seconds at the last anchoring
    double fAnchorTime;                 // the timer's seconds at the last anchoring
    double fTime;                       // current seconds, as last computed
    float fRate;                        // timer seconds per clock second; 0 stops it
    std::int32_t fActiveIndex;          // position in the running list, 0 when not listed
    double fPreviousTime;               // seconds up to which callbacks were considered
    std::uint32_t fFlags;               // kTimerAdvancing
    std::int32_t fCursor;               // next callback to consider, or kCursorFromEnd
    platcore::CSortedArray* fCallbacks; // TimedCallback records by time; made on first use
};

namespace platcore {

inline constexpr std::uint32_t kTimerAdvancing = 0x01;
// Cursor value meaning: start from the end the rate runs from.
inline constexpr std::int32_t kCursorFromEnd = -1;
// Capacity recorded for a timer's callback list when it is made.
inline constexpr std::int32_t kInitialCallbackCount = 12;

// One timed callback of a timer.
struct TimedCallback {
    std::uint32_t identifier;   // the caller's identifier; one record per identifier
    OS_TimeDataRecord time;     // when it fires
    std::intptr_t context;      // handed back to the procedure
    OS_TimerCallback procedure; // called as procedure(identifier, &time, context)
};

// One deferred call of the callback queue.
struct QueuedCallback {
    std::intptr_t a;
    std::intptr_t b;
    std::intptr_t c;
    OS_CallBackProcedure procedure; // called as procedure(a, b, c)
};

} // namespace platcore
