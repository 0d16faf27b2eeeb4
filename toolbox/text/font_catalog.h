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

// The entry of a family number; unknown numbers answer the application font's entry.
const FamilyEntry& FamilyForNumber(SInt16 number);

// The installed families that draw characters the chosen face lacks, in the order tried.
inline constexpr std::string_view kFallbackFamilies[] = {"IPAGothic", "DejaVu Sans"};

// Size that a text size of 0 (or less) stands for.
inline constexpr SInt16 kDefaultTextSize = 12;

} // namespace toolbox::text
