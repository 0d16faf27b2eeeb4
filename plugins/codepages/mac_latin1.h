// The byte tables between Mac Roman and Windows Latin-1 (Windows-1252), shared by the
// plug-ins that convert text between the two code pages.
//
// Each table is a permutation of the 256 byte values, so the second is the exact inverse
// of the first: text converted one way and back is unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace codepages {

// The Windows Latin-1 byte of each Mac Roman byte, and the Mac Roman byte of each Windows
// Latin-1 byte.
extern const std::array<uint8_t, 256> kMacToWin;
extern const std::array<uint8_t, 256> kWinToMac;

// Convert the bytes in place through the tables.
void macToWin(std::span<uint8_t> bytes);
void winToMac(std::span<uint8_t> bytes);

} // namespace codepages
