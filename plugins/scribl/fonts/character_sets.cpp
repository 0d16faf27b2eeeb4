// The character set table and the Mac Roman / Windows Latin-1 byte tables.
#include "fonts/character_sets.h"

#include <toolbox/script.h>

#include <array>

namespace scribl {

const CharacterSetInfo _TextCharacterSetInfoArray[kCharacterSetCount] = {
    {0, 0, 0, 0, 0},    // Roman
    {1, 1, 1, 1, 0},    // Japanese
    {2, 2, 2, 1, 0},    // Traditional Chinese
    {3, 29, 29, 0, 0},  // Central European
    {4, 25, 25, 1, 0},  // Simplified Chinese
    {5, 4, 4, 0, 0},    // Arabic
    {6, 29, 29, 0, 0},  // Central European
    {7, 7, 7, 0, 0},    // Cyrillic
    {8, 6, 6, 0, 0},    // Greek
    {9, 5, 5, 0, 0},    // Hebrew
    {10, 3, 3, 1, 0},   // Korean
    {11, 33, 8, 0, 0},  // Symbol (the Mac Symbol text encoding)
    {12, 21, 21, 0, 0}, // Thai
    {13, 35, 35, 0, 0}, // Turkish (the Mac Turkish text encoding)
    {14, 30, 30, 1, 0}, // Vietnamese
};

namespace {

// The upper half of Mac Roman to Windows-1252, row by row (Mac 0x80 first). Both code
// pages' characters map to each other wherever both have them, the euro included (Mac
// 0xDB, Windows 0x80); each code page's remaining characters pair with the other's
// remaining bytes (Mac 0xDE, the fi ligature, with Windows 0xA4, the currency sign).
constexpr uint8_t kMacToWinUpper[128] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8, // 80
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC, // 90
    0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0xAD, 0xC6, 0xD8, // A0
    0xBC, 0xB1, 0xB2, 0xB3, 0xA5, 0xB5, 0xF0, 0x8A, 0xDD, 0xFD, 0xDE, 0xAA, 0xBA, 0xFE, 0xE6, 0xF8, // B0
    0xBF, 0xA1, 0xAC, 0xBD, 0x83, 0x8D, 0xD0, 0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C, // C0
    0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0xD7, 0xFF, 0x9F, 0xA6, 0x80, 0x8B, 0x9B, 0xA4, 0x81, // D0
    0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4, // E0
    0x8F, 0xD2, 0xDA, 0xDB, 0xD9, 0xB9, 0x88, 0x98, 0xAF, 0x90, 0x9A, 0x9D, 0xB8, 0x9E, 0x8E, 0xBE, // F0
};

constexpr std::array<uint8_t, 256> macToWin() {
    std::array<uint8_t, 256> table{};
    for (int byte = 0; byte < 128; ++byte)
        table[byte] = static_cast<uint8_t>(byte);
    for (int byte = 0; byte < 128; ++byte)
        table[128 + byte] = kMacToWinUpper[byte];
    return table;
}

constexpr std::array<uint8_t, 256> inverse(const std::array<uint8_t, 256>& table) {
    std::array<uint8_t, 256> inverse{};
    for (int byte = 0; byte < 256; ++byte)
        inverse[table[byte]] = static_cast<uint8_t>(byte);
    return inverse;
}

// True when every byte value occurs once: the table is a permutation, so its inverse is exact.
constexpr bool isPermutation(const std::array<uint8_t, 256>& table) {
    std::array<bool, 256> seen{};
    for (uint8_t value : table) {
        if (seen[value]) return false;
        seen[value] = true;
    }
    return true;
}

static_assert(isPermutation(macToWin()), "the Mac to Windows table must use every byte once");

// Converts count bytes in place through table.
void translate(const std::array<uint8_t, 256>& table, uint8_t* bytes, size_t count) {
    for (size_t index = 0; index < count; ++index)
        bytes[index] = table[bytes[index]];
}

} // namespace

const std::array<uint8_t, 256> _TextMacToWinCharacters = macToWin();
const std::array<uint8_t, 256> _TextWinToMacCharacters = inverse(macToWin());

int16_t _TextScript(int32_t code) {
    for (const CharacterSetInfo& row : _TextCharacterSetInfoArray)
        if (row.code == code) return row.conversionScript;
    return FontScript();
}

void _TextMacToWin(uint8_t* bytes, size_t count) {
    translate(_TextMacToWinCharacters, bytes, count);
}

void _TextWinToMac(uint8_t* bytes, size_t count) {
    translate(_TextWinToMacCharacters, bytes, count);
}

} // namespace scribl
