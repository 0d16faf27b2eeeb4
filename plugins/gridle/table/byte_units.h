// One-byte character sets to 16-bit Unicode units: each byte becomes exactly one unit,
// so a cell of n bytes needs a unit buffer of n units (2n bytes).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace gridle {

extern const std::array<uint16_t, 256> kMacRomanUnits;
extern const std::array<uint16_t, 256> kWindowsLatinUnits;

// Each converts count bytes into units[0..count); units holds at least count units.
void textMacToUSC2(const uint8_t* bytes, int32_t count, uint16_t* units);
void textWinToUSC2(const uint8_t* bytes, int32_t count, uint16_t* units);
void textLatin1ToUSC2(const uint8_t* bytes, int32_t count, uint16_t* units);

} // namespace gridle
