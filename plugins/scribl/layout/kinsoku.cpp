// The Japanese line-start rules: characters that must not begin a line.
#include <algorithm>
#include <array>
#include <cstdint>

#include "layout/line_layout.h"

namespace scribl {

namespace {

using Table = std::array<uint8_t, 256>;

Table tableWithout(std::initializer_list<uint8_t> forbidden) {
    Table table;
    table.fill(1);
    for (uint8_t trail : forbidden)
        table[trail] = 0;
    return table;
}

} // namespace

// Punctuation, closing brackets, sound and iteration marks, units (lead 0x81); small
// hiragana (0x82) and small katakana (0x83).
const Table textJapaneseBreak81 = tableWithout(
    {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x52, 0x53, 0x54, 0x55, 0x58, 0x5B,
     0x66, 0x68, 0x6A, 0x6C, 0x6E, 0x72, 0x74, 0x76, 0x78, 0x7A, 0x8B, 0x8C, 0x8D, 0x8E, 0x91, 0x93, 0xF1});
const Table textJapaneseBreak82 = tableWithout({0x2A, 0x7A, 0x9F, 0xA1, 0xA3, 0xC1, 0xE1, 0xE3, 0xE5, 0xEC});
const Table textJapaneseBreak83 =
    tableWithout({0x40, 0x42, 0x44, 0x46, 0x48, 0x62, 0x83, 0x85, 0x87, 0x8E, 0x95, 0x96});

bool mayBreakBefore(uint8_t lead, uint8_t trail) {
    switch (lead) {
    case 0x81:
        return textJapaneseBreak81[trail] != 0;
    case 0x82:
        return textJapaneseBreak82[trail] != 0;
    case 0x83:
        return textJapaneseBreak83[trail] != 0;
    default:
        return true;
    }
}

} // namespace scribl
