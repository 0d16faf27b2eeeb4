// The family table and the Font Manager calls that read it.
#include "text/font_catalog.h"

#include <toolbox/fonts.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace toolbox::text {

namespace {

// Classic families and what draws them; the first entry is the fallback for unknown numbers.
constexpr std::array kFamilies = {
    FamilyEntry{applFont, "Geneva", "DejaVu Sans"}, // the application font is Geneva
    FamilyEntry{systemFont, "Chicago", "DejaVu Sans"},
    FamilyEntry{kFontNewYork, "New York", "DejaVu Serif"},
    FamilyEntry{kFontGeneva, "Geneva", "DejaVu Sans"},
    FamilyEntry{kFontMonaco, "Monaco", "DejaVu Sans Mono"},
    FamilyEntry{kFontTimes, "Times", "Liberation Serif"},
    FamilyEntry{kFontHelvetica, "Helvetica", "Liberation Sans"},
    FamilyEntry{kFontCourier, "Courier", "Liberation Mono"},
    FamilyEntry{kFontSymbol, "Symbol", "DejaVu Sans"},
    FamilyEntry{kFontOsaka, "Osaka", "IPAGothic"},
};

// Installed family names that GetFNum also knows, with the number that draws them.
struct InstalledName {
    std::string_view name;
    SInt16 number;
};
constexpr std::array kInstalledNames = {
    InstalledName{"DejaVu Sans", kFontGeneva},
    InstalledName{"DejaVu Serif", kFontNewYork},
    InstalledName{"DejaVu Sans Mono", kFontMonaco},
    InstalledName{"Liberation Serif", kFontTimes},
    InstalledName{"Liberation Sans", kFontHelvetica},
    InstalledName{"Liberation Mono", kFontCourier},
    InstalledName{"IPAGothic", kFontOsaka},
    InstalledName{"IPA Gothic", kFontOsaka},
    InstalledName{"Arial", kFontHelvetica},
    InstalledName{"Times New Roman", kFontTimes},
    InstalledName{"Courier New", kFontCourier},
    InstalledName{"Lucida Grande", systemFont},
    InstalledName{"Charcoal", systemFont},
};

// True when both names are equal regardless of ASCII case.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// The entry of a family number, the application font's for unknown numbers.
const FamilyEntry& FamilyForNumber(SInt16 number) {
    for (const FamilyEntry& entry : kFamilies)
        if (entry.number == number) return entry;
    return kFamilies.front();
}

} // namespace toolbox::text

using toolbox::text::FamilyEntry;

// Family number of a name: classic names first, then installed ones; 0 when unknown.
void GetFNum(const unsigned char* name, SInt16* familyID) {
    if (familyID == nullptr) return;
    *familyID = systemFont;
    if (name == nullptr) return;
    std::string_view text(reinterpret_cast<const char*>(name + 1), name[0]);
    // The table's first row only stands in for unknown numbers; skip it so "Geneva" answers 3.
    for (std::size_t index = 1; index < toolbox::text::kFamilies.size(); ++index) {
        const FamilyEntry& entry = toolbox::text::kFamilies[index];
        if (toolbox::text::SameName(entry.classicName, text)) {
            *familyID = entry.number;
            return;
        }
    }
    for (const auto& installed : toolbox::text::kInstalledNames) {
        if (toolbox::text::SameName(installed.name, text)) {
            *familyID = installed.number;
            return;
        }
    }
}

// Classic name of a family number; empty when the number is not in the table.
void GetFontName(SInt16 familyID, std::span<unsigned char, 256> name) {
    name[0] = 0;
    for (const FamilyEntry& entry : toolbox::text::kFamilies) {
        if (entry.number != familyID) continue;
        std::size_t length = std::min<std::size_t>(entry.classicName.size(), 255);
        std::memcpy(name.data() + 1, entry.classicName.data(), length);
        name[0] = static_cast<unsigned char>(length);
        return;
    }
}

// The application font's number.
SInt16 GetAppFont() {
    return applFont;
}

// The system font's number.
SInt16 GetSysFont() {
    return systemFont;
}

// Size that text size 0 stands for.
SInt16 GetDefFontSize() {
    return toolbox::text::kDefaultTextSize;
}
