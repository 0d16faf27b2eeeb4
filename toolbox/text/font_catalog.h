// The family table: classic family numbers, their names, and the installed
// typefaces that stand in for them.
#pragma once

#include <toolbox/types.h>

#include <string_view>

namespace toolbox::text {

// One family: its number, its classic name, and the fontconfig family that draws it.
struct FamilyEntry {
    SInt16 number;
    std::string_view classicName;
    std::string_view installedFamily;
};

// The entry of a family number: a classic number's, or an installed family's that was
// given its own number; unknown numbers answer the application font's entry.
const FamilyEntry& FamilyForNumber(SInt16 number);

// The classic number of a name (classic names such as "Geneva", and installed names the
// classic table knows, such as "DejaVu Sans"), or 0 when it has none.
SInt16 ClassicNumberOfName(std::string_view name);

// Compares two family names without regard to ASCII case: below, at or above 0.
int CompareFamilyNames(std::string_view a, std::string_view b);

// The installed families that draw characters the chosen face lacks, in the order tried.
inline constexpr std::string_view kFallbackFamilies[] = {"IPAGothic", "DejaVu Sans"};

// Size that a text size of 0 (or less) stands for.
inline constexpr SInt16 kDefaultTextSize = 12;

} // namespace toolbox::text
