// The font families installed on this system, as fontconfig lists them, and the family
// numbers they are known by.
#pragma once

#include <toolbox/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace toolbox::text {

// One installed family: its name, the family number that draws it and whether its fonts
// cover Japanese.
struct InstalledFamily {
    std::string name;
    SInt16 number = 0;
    bool japanese = false;
};

// Numbers given to installed families that have no classic number start here, in the
// order of the sorted list; they stay the same for the life of the process.
inline constexpr SInt16 kFirstInstalledNumber = 0x4100; // above every classic number

// Every installed family once, sorted by name without regard to case (ties by bytes).
// Read from fontconfig on first use.
const std::vector<InstalledFamily>& InstalledFamilies();
// The installed family of that name (any case), or null.
const InstalledFamily* FindInstalledFamily(std::string_view name);
// The installed family given that number from kFirstInstalledNumber on, or null.
const InstalledFamily* InstalledFamilyNumbered(SInt16 number);

} // namespace toolbox::text
