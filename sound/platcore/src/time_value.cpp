// Arithmetic on time records.
#include "time_value.h"

#include <cmath>
#include <limits>

namespace platcore {

OS_TimeDataRecord ZeroTime() {
    return OS_TimeDataRecord{0.0, kDefaultTimeScale, 0.0};
}

// The scale is units per second and must not be 0: value 500 at scale 1000 stores 0.5 seconds.
void SetTimeValue(OS_TimeDataRecord& time, std::uint32_t scale, double value) {
    time.fValue = value;
    time.fScale = scale;
    time.fSeconds = value / scale;
}

// A scale of 0 asks for the record's own scale. Otherwise 500 at scale 1000 becomes 22050 at scale
// 44100.
double ValueInScale(const OS_TimeDataRecord& time, double value, std::uint32_t scale) {
    if (scale == 0 || scale == time.fScale) return value;
    return value / time.fScale * scale;
}

void CombineTimes(OS_TimeDataRecord& a, const OS_TimeDataRecord& b, int sign) {
    // Equal scales add the values directly, avoiding a detour through seconds; otherwise the
    // seconds are added and the result stays in a's scale.
    if (a.fScale == b.fScale) {
        a.fValue += sign * b.fValue;
        a.fSeconds = a.fValue / a.fScale;
    } else {
        a.fSeconds += sign * b.fSeconds;
        a.fValue = a.fSeconds * a.fScale;
    }
}

int CompareSeconds(double a, double b) {
    return (a > b) - (a < b);
}

std::int64_t TruncateToInt64(double value) {
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (std::isnan(value)) return 0;
    // Casting an out-of-range double is undefined, so both ends clamp first; 2^63 itself does not
    // fit, while -2^63 does.
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

} // namespace platcore
