// Numbers read from documents: every reader and every sum saturates at the limits of its
// type instead of overflowing, whatever the document holds.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace scribl::importers {

// value, a + b and a * b within int32.
inline int32_t saturate(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
inline int32_t saturatingAdd(int32_t a, int32_t b) {
    return saturate(int64_t(a) + b);
}
inline int32_t saturatingMultiply(int32_t a, int32_t b) {
    return saturate(int64_t(a) * b);
}
// value within int16, for record fields of 16 bits.
inline int16_t saturate16(int32_t value) {
    if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(value);
}

// Accumulates one more decimal digit into value, saturating at int32's maximum.
inline int32_t appendDigit(int32_t value, int digit) {
    return saturate(int64_t(value) * 10 + digit);
}

// A decimal number as "%ld" reads it (leading ASCII white space, an optional sign,
// digits), saturated to int32; nothing when no digit follows.
inline std::optional<int32_t> readDecimal(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return std::nullopt;
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        if (value <= int64_t(1) << 32) value = value * 10 + (text[at] - '0');
    return saturate(negative ? -value : value);
}

// ASCII classes, whatever the process's locale.
inline bool isAsciiSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool isAsciiDigit(int c) {
    return c >= '0' && c <= '9';
}
inline bool isAsciiLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isAsciiAlnum(int c) {
    return isAsciiLetter(c) || isAsciiDigit(c);
}
inline uint8_t asciiUpper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}
inline uint8_t asciiLower(uint8_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
}

} // namespace scribl::importers
