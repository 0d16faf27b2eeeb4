// The family table and the Font Manager calls that read it.
#include "text/font_catalog.h"

#include "text/installed_families.h"

#include <toolbox/fonts.h>
#include <toolbox/text.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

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

// Entries of the installed families that have numbers of their own; their names point
// into the installed list, which never changes once read.
const std::vector<FamilyEntry>& InstalledEntries() {
    static const std::vector<FamilyEntry> entries = [] {
        std::vector<FamilyEntry> made;
        for (const InstalledFamily& family : InstalledFamilies())
            if (family.number >= kFirstInstalledNumber)
                made.push_back(FamilyEntry{family.number, family.name, family.name});
        return made;
    }();
    return entries;
}

// The entry of a number, or null when no family has it.
const FamilyEntry* FindEntry(SInt16 number) {
    for (const FamilyEntry& entry : kFamilies)
        if (entry.number == number) return &entry;
    if (number >= kFirstInstalledNumber)
        for (const FamilyEntry& entry : InstalledEntries())
            if (entry.number == number) return &entry;
    return nullptr;
}

} // namespace

const FamilyEntry& FamilyForNumber(SInt16 number) {
    const FamilyEntry* entry = FindEntry(number);
    return entry != nullptr ? *entry : kFamilies.front();
}

int CompareFamilyNames(std::string_view a, std::string_view b) {
    std::size_t common = std::min(a.size(), b.size());
    for (std::size_t index = 0; index < common; ++index) {
        int x = std::tolower(static_cast<unsigned char>(a[index]));
        int y = std::tolower(static_cast<unsigned char>(b[index]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

SInt16 ClassicNumberOfName(std::string_view name) {
    // The table's first row only stands in for unknown numbers; skip it so "Geneva" answers 3.
    for (std::size_t index = 1; index < kFamilies.size(); ++index)
        if (CompareFamilyNames(kFamilies[index].classicName, name) == 0) return kFamilies[index].number;
    for (const auto& installed : kInstalledNames)
        if (CompareFamilyNames(installed.name, name) == 0) return installed.number;
    return systemFont;
}

} // namespace toolbox::text

using toolbox::text::FamilyEntry;

namespace {
constexpr std::string_view kSyntheticRomanName = "Synthetic Roman", kSyntheticGothicName = "Synthetic Gothic";
}

// Family number of a name: classic names, then the installed families; 0 when unknown.
void GetFNum(const unsigned char* name, SInt16* familyID) {
    if (familyID == nullptr) return;
    *familyID = systemFont;
    if (name == nullptr) return;
    std::string_view text(reinterpret_cast<const char*>(name + 1), name[0]);
    if (SyntheticFontsInUse()) {
        if (toolbox::text::CompareFamilyNames(text, kSyntheticRomanName) == 0)
            *familyID = kFontSyntheticRoman;
        if (toolbox::text::CompareFamilyNames(text, kSyntheticGothicName) == 0)
            *familyID = kFontSyntheticGothic;
        if (*familyID != systemFont) return;
    }
    *familyID = toolbox::text::ClassicNumberOfName(text);
    if (*familyID != systemFont) return;
    if (const auto* installed = toolbox::text::FindInstalledFamily(text); installed != nullptr)
        *familyID = installed->number;
}

// Name of a family number (the classic name, or the installed family's); empty when no
// family has the number.
void GetFontName(SInt16 familyID, std::span<unsigned char, 256> name) {
    name[0] = 0;
    std::string_view text;
    if (SyntheticFontsInUse() && familyID == kFontSyntheticRoman)
        text = kSyntheticRomanName;
    else if (SyntheticFontsInUse() && familyID == kFontSyntheticGothic)
        text = kSyntheticGothicName;
    else if (const FamilyEntry* entry = toolbox::text::FindEntry(familyID); entry != nullptr)
        text = entry->classicName;
    else
        return;
    std::size_t length = std::min<std::size_t>(text.size(), 255);
    std::memcpy(name.data() + 1, text.data(), length);
    name[0] = static_cast<unsigned char>(length);
}

// Japanese for Osaka and for numbers drawn by an installed family that covers Japanese.
ScriptCode FontToScript(SInt16 familyID) {
    if (familyID == kFontOsaka) return smJapanese;
    if (SyntheticFontsInUse() && (familyID == kFontSyntheticRoman || familyID == kFontSyntheticGothic))
        return familyID == kFontSyntheticGothic ? smJapanese : smRoman;
    const auto* installed =
        toolbox::text::FindInstalledFamily(toolbox::text::FamilyForNumber(familyID).installedFamily);
    return installed != nullptr && installed->japanese ? smJapanese : smRoman;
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
