// 64-bit times kept in two INTEGER fields of a qel object, and the 64-bit arithmetic of
// the timing natives.
//
// A time T is stored as HI = the high 32 bits of T and LO = the low 32 bits, each as the
// signed INTEGER of the same bits; T = HI * 2^32 + LO with LO read unsigned. Products,
// sums and differences wrap modulo 2^64 (unsigned arithmetic), as does the one quotient
// that overflows (the most negative value divided by -1).
#pragma once

#include <cstdint>

#include "native_support.h"
#include "qel/sends.h"

namespace vessa {

// The 64-bit time in fields hi and lo of self.
inline int64_t wideField(qel::Machine* machine, uint16_t hi, uint16_t lo) {
    const int32_t high = integerField(machine, selfOf(machine), hi);
    const int32_t low = integerField(machine, selfOf(machine), lo);
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 |
                                static_cast<uint32_t>(low));
}

// Fields hi and lo of self := the halves of value.
inline void putWideField(qel::Machine* machine, uint16_t hi, uint16_t lo, int64_t value) {
    const auto bits = static_cast<uint64_t>(value);
    qel::fqPutField(machine, selfOf(machine), hi, qel::makeInteger(static_cast<int32_t>(bits >> 32)));
    qel::fqPutField(machine, selfOf(machine), lo, qel::makeInteger(static_cast<int32_t>(bits & 0xFFFFFFFFu)));
}

inline int64_t wrappingAdd(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t wrappingSubtract(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t wrappingMultiply(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
// a / b truncated toward zero; b must not be 0.
inline int64_t wrappingDivide(int64_t a, int64_t b) {
    return b == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(a)) : a / b;
}

} // namespace vessa
