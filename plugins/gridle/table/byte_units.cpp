// One-byte character sets to 16-bit Unicode units (see byte_units.h).
#include "table/byte_units.h"

namespace gridle {

namespace {

void throughTable(const std::array<uint16_t, 256>& table, const uint8_t* bytes, int32_t count,
                  uint16_t* units) {
    for (int32_t index = 0; index < count; ++index)
        units[index] = table[bytes[index]];
}

} // namespace

void textMacToUSC2(const uint8_t* bytes, int32_t count, uint16_t* units) {
    throughTable(kMacRomanUnits, bytes, count, units);
}

void textWinToUSC2(const uint8_t* bytes, int32_t count, uint16_t* units) {
    throughTable(kWindowsLatinUnits, bytes, count, units);
}

// ISO 8859-1 is the first 256 code points of Unicode.
void textLatin1ToUSC2(const uint8_t* bytes, int32_t count, uint16_t* units) {
    for (int32_t index = 0; index < count; ++index)
        units[index] = bytes[index];
}

} // namespace gridle
