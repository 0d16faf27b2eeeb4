// How the element's qel values become the engine's and back.
//
// Volumes: qel speaks percent (100 is unity), the engine 8.8 fixed point (0x100 is unity).
// Rates: percent in qel, 16.16 in the engine; only the INTEGER's low 16 bits count, as a
// signed value (the QuickTime FixRatio of them over 100). BOOLEANs go as the low 16 bits
// of their payload.
#pragma once

#include <sonarium/mavo.h>

#include <cstdint>

namespace chime {

// (percent × 256) / 100 in signed 32-bit arithmetic (wrapping, truncating towards zero),
// then its low 16 bits.
inline Mavo_Short VolumeToEngine(int32_t percent) {
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(percent) * 256u);
    return static_cast<Mavo_Short>(product / 100);
}

// (value × 100) shifted right arithmetically by 8: rounds towards minus infinity.
inline int32_t VolumeFromEngine(Mavo_Short value) {
    return (int32_t{value} * 100) >> 8;
}

// The low 16 bits of a rate, signed.
inline int16_t RateBits(int32_t rate) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(rate) & 0xFFFFu));
}

// rate / 100 as 16.16, truncated towards zero.
inline Mavo_Fixed RateToEngine(int16_t rate) {
    return static_cast<Mavo_Fixed>((int64_t{rate} * 65536) / 100);
}

inline Mavo_Short BooleanBits(uint32_t payload) {
    return static_cast<Mavo_Short>(payload & 0xFFFFu);
}

// The streaming option as the engine numbers it: 1 and 2 as they are, anything else 0.
inline Mavo_StreamOption StreamOptionOf(int32_t option) {
    return option == 1 || option == 2 ? option : 0;
}

// Removal options 1 to 3 as they are, anything else 0 (every input).
inline Mavo_RemoveQueueOption RemoveOptionOf(int32_t option) {
    return option >= 1 && option <= 3 ? option : 0;
}

// A schedule of 1 is passed as 1, anything else as 0.
inline Mavo_ScheduleOption ScheduleOf(int32_t schedule) {
    return schedule == 1 ? 1 : 0;
}

} // namespace chime
