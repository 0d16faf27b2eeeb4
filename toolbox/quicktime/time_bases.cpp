// Time bases on the toolbox clock, computed exactly in 128-bit arithmetic (see
// time_bases.h for the model).
#include <toolbox/clock.h>
#include <toolbox/time_bases.h>

#include <limits>
#include <mutex>
#include <new>
#include <set>

#include "quicktime/movie_records.h"

using toolbox::quicktime::SetMoviesResult;

// A time base: its time is value / valueScale seconds at clock reading setAt, and runs on
// from there at rate. Changed only under liveMutex.
struct TimeBaseRecord {
    SInt64 value = 0;                 // the time at setAt, in units of valueScale
    SInt64 valueScale = 1000000;      // units per second of value (> 0; microseconds at first)
    UInt64 setAt = MicrosecondsNow(); // the toolbox clock, in microseconds, when value was set
    Fixed rate = 0;                   // 16.16 fixed point
};

namespace {

using Wide = __int128;

// Clock microseconds times 16.16 rate units make one second of time-base time this many times.
constexpr Wide kRateMicroseconds = Wide{1000000} << 16;

std::mutex liveMutex;
// The live time bases; never destroyed, so calls during process exit stay safe.
std::set<TimeBaseRecord*>& LiveTimeBases() {
    static auto* live = new std::set<TimeBaseRecord*>;
    return *live;
}

// The record of a live time base, or null with paramErr. Call under liveMutex.
TimeBaseRecord* Live(TimeBase timeBase) {
    if (LiveTimeBases().count(timeBase) == 0) {
        SetMoviesResult(paramErr);
        return nullptr;
    }
    SetMoviesResult(noErr);
    return timeBase;
}

// floor(numerator / denominator) for denominator > 0; remainder gets what is left (>= 0).
Wide FloorDivide(Wide numerator, Wide denominator, Wide& remainder) {
    Wide quotient = numerator / denominator;
    remainder = numerator % denominator;
    if (remainder < 0) {
        remainder += denominator;
        quotient -= 1;
    }
    return quotient;
}

// The exact floor of the time base's time at clock reading now, in units of scale (> 0).
// The two parts are divided separately and their remainders joined, so no product
// exceeds 128 bits: |elapsed| < 2^64, rate and scale < 2^31 each. A clock replaced by an
// earlier one (a test's) makes elapsed negative rather than wrap.
Wide TimeAt(const TimeBaseRecord& base, UInt64 now, SInt64 scale) {
    const Wide elapsed = Wide{now} - Wide{base.setAt};
    Wide valueRest = 0, runRest = 0, joinedRest = 0;
    const Wide valuePart = FloorDivide(Wide{base.value} * scale, base.valueScale, valueRest);
    const Wide runPart = FloorDivide(elapsed * base.rate * scale, kRateMicroseconds, runRest);
    const Wide joined = FloorDivide(valueRest * kRateMicroseconds + runRest * base.valueScale,
                                    Wide{base.valueScale} * kRateMicroseconds, joinedRest);
    return valuePart + runPart + joined;
}

// A wide time kept to 64 bits (saturated; real runs never come near).
SInt64 Clamp64(Wide time) {
    constexpr Wide low = std::numeric_limits<SInt64>::min(), high = std::numeric_limits<SInt64>::max();
    return static_cast<SInt64>(time < low ? low : time > high ? high : time);
}

} // namespace

TimeBase NewTimeBase() {
    std::lock_guard guard(liveMutex);
    try {
        auto* base = new TimeBaseRecord;
        try {
            LiveTimeBases().insert(base);
        } catch (const std::bad_alloc&) {
            delete base;
            throw;
        }
        SetMoviesResult(noErr);
        return base;
    } catch (const std::bad_alloc&) {
        SetMoviesResult(memFullErr);
        return nullptr;
    }
}

void DisposeTimeBase(TimeBase timeBase) {
    if (timeBase == nullptr) return;
    std::lock_guard guard(liveMutex);
    if (Live(timeBase) == nullptr) return;
    LiveTimeBases().erase(timeBase);
    delete timeBase;
}

void SetTimeBaseRate(TimeBase timeBase, Fixed rate) {
    std::lock_guard guard(liveMutex);
    TimeBaseRecord* base = Live(timeBase);
    if (base == nullptr) return;
    const UInt64 now = MicrosecondsNow();
    base->value = Clamp64(TimeAt(*base, now, base->valueScale));
    base->setAt = now;
    base->rate = rate;
}

Fixed GetTimeBaseRate(TimeBase timeBase) {
    std::lock_guard guard(liveMutex);
    TimeBaseRecord* base = Live(timeBase);
    return base == nullptr ? 0 : base->rate;
}

void SetTimeBaseValue(TimeBase timeBase, TimeValue value, TimeScale scale) {
    std::lock_guard guard(liveMutex);
    TimeBaseRecord* base = Live(timeBase);
    if (base == nullptr) return;
    if (scale <= 0) {
        SetMoviesResult(paramErr);
        return;
    }
    base->value = value;
    base->valueScale = scale;
    base->setAt = MicrosecondsNow();
}

TimeValue GetTimeBaseTime(TimeBase timeBase, TimeScale scale, TimeRecord* record) {
    std::lock_guard guard(liveMutex);
    TimeBaseRecord* base = Live(timeBase);
    SInt64 time = 0;
    if (base != nullptr && scale <= 0) SetMoviesResult(paramErr);
    if (base != nullptr && scale > 0) time = Clamp64(TimeAt(*base, MicrosecondsNow(), scale));
    if (record != nullptr) *record = TimeRecord{time, scale, timeBase};
    constexpr SInt64 low = std::numeric_limits<TimeValue>::min(),
                     high = std::numeric_limits<TimeValue>::max();
    return static_cast<TimeValue>(time < low ? low : time > high ? high : time);
}
