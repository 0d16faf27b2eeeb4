// OS_TimeDataRecord: a moment or duration as a value in units of a time scale (units
// per second) together with the same moment in seconds. Setters keep
// fSeconds == fValue / fScale, except that changing the scale alone leaves value and
// seconds as they were. Comparisons and arithmetic across scales use the seconds.
#pragma once

#include "platcore/os.h"

#include <cstdint>

struct OS_TimeDataRecord {
    double fValue;        // the moment in units of fScale
    std::uint32_t fScale; // units per second, never 0
    double fSeconds;      // the same moment in seconds
};

namespace platcore {

inline constexpr std::uint32_t kDefaultTimeScale = 1000000;

// A record at value 0 in the default scale.
OS_TimeDataRecord ZeroTime();
// Stores value and scale and derives the seconds.
void SetTimeValue(OS_TimeDataRecord& time, std::uint32_t scale, double value);
// The stored value expressed in scale (scale 0 or the record's own: the value as is).
double ValueInScale(const OS_TimeDataRecord& time, double value, std::uint32_t scale);
// a += b (sign 1) or a -= b (sign -1): values when the scales agree, else seconds.
void CombineTimes(OS_TimeDataRecord& a, const OS_TimeDataRecord& b, int sign);
// -1, 0 or 1 by comparing two times in seconds.
int CompareSeconds(double a, double b);
// Truncates toward zero, saturating at the limits of a signed 64-bit number (NaN gives 0).
std::int64_t TruncateToInt64(double value);

} // namespace platcore
