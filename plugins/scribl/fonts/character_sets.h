// Character sets: the codes fields and styles carry (0 Roman, 1 Japanese...), the script
// each converts through and is drawn with, and the byte tables between Mac Roman and
// Windows Latin-1.
//
// A character set code is the INTEGER GETCHARACTERSET answers. The conversion script is
// handed to the kernel's script conversions (Roman, Japanese, ... as script codes); three
// sets name scripts the kernel has no converter for (Mac Symbol 33, Mac Turkish 35,
// Vietnamese 30), so their text raises kRuntimeFailure on conversion.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "mac_latin1.h"

namespace scribl {

// One row of the character set table (8 bytes, as the format has it).
struct CharacterSetInfo {
    int16_t code;             // the character set code
    int16_t conversionScript; // script code (or text encoding number) text converts through
    int16_t drawingScript;    // script code whose fonts draw it
    uint8_t doubleByte;       // 1 for lead and trail byte scripts
    uint8_t unused;           // 0
};

inline constexpr int kCharacterSetCount = 15;
extern const CharacterSetInfo textCharacterSetInfoArray[kCharacterSetCount];

// The Mac Roman to Windows Latin-1 table (indexed by the Mac byte) and its exact inverse:
// the tables every plug-in shares (plugins/codepages).
inline const std::array<uint8_t, 256>& textMacToWinCharacters = codepages::kMacToWin;
inline const std::array<uint8_t, 256>& textWinToMacCharacters = codepages::kWinToMac;

// The conversion script of character set code; for a negative code or one not in the
// table, the script of the current port's font.
int16_t textScript(int32_t code);

// Convert count bytes in place through the tables.
inline void textMacToWin(uint8_t* bytes, size_t count) {
    codepages::macToWin({bytes, count});
}
inline void textWinToMac(uint8_t* bytes, size_t count) {
    codepages::winToMac({bytes, count});
}

} // namespace scribl
