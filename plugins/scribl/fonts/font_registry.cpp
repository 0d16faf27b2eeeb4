// The font registry.
#include "fonts/font_registry.h"

#include <toolbox/fonts.h>
#include <toolbox/script.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace scribl {

namespace {

// Holds pairs of Mac and Windows font names in a fixed array, of which the first count entries are
// in use. Lookups run from the newest entry down, and textLookupFont registers an unknown name as
// both halves of a new pair. Entries are only added at the end, so an index, such as the one a
// style record stores, keeps its meaning until clearFontRegistry empties the array.
std::array<FontEntry, kFontRegistryCapacity> entries;
int32_t count = 0;
// While set, copyName answers null as if memory had run out, which sends textRegisterFont down its
// failure path.
bool failCopies = false;

// A copy of a NUL-terminated name; null when no memory is left.
NameCopy copyName(const char* name) {
    if (failCopies) return NameCopy();
    size_t length = std::strlen(name) + 1;
    NameCopy copy(static_cast<char*>(std::malloc(length)));
    if (copy != nullptr) std::memcpy(copy.get(), name, length);
    return copy;
}

// The family number of a Mac name: the platform's, else the Japanese application font.
int16_t familyOf(const char* macName) {
    unsigned char pascal[256];
    // A Pascal string's length byte holds at most 255, so a longer name is cut for the family
    // lookup; the entry still keeps it whole.
    size_t length = std::min<size_t>(std::strlen(macName), 255);
    pascal[0] = static_cast<unsigned char>(length);
    std::memcpy(pascal + 1, macName, length);
    SInt16 family = 0;
    GetFNum(pascal, &family);
    // GetFNum gives 0 for a name it does not know.
    if (family == 0) family = static_cast<SInt16>(GetScriptVariable(smJapanese, smScriptAppFond));
    return family;
}

// The last entry, searching down from the end, whose chosen name equals name; -1 when none.
int32_t findName(const char* name, bool windows) {
    for (int32_t index = count - 1; index >= 0; --index) {
        const NameCopy& candidate = windows ? entries[index].windowsName : entries[index].macName;
        if (std::strcmp(candidate.get(), name) == 0) return index;
    }
    return -1;
}

// The kind's search; -1 when it finds nothing.
int32_t search(const char* name, int32_t kind) {
    switch (kind) {
    case kLookupEachEntry:
        // Both names are tested entry by entry, so a newer entry's Windows name wins over an older
        // entry's Mac name. kLookupMacFirst instead tries the Mac names of all entries before any
        // Windows name.
        for (int32_t index = count - 1; index >= 0; --index)
            if (std::strcmp(entries[index].macName.get(), name) == 0 ||
                std::strcmp(entries[index].windowsName.get(), name) == 0)
                return index;
        return -1;
    case kLookupMacFirst: {
        int32_t found = findName(name, false);
        return found >= 0 ? found : findName(name, true);
    }
    case kLookupWindowsFirst: {
        int32_t found = findName(name, true);
        return found >= 0 ? found : findName(name, false);
    }
    default:
        return -1;
    }
}

} // namespace

bool textRegisterFont(const char* macName, const char* windowsName) {
    // A full registry counts as success; false is kept for a failed name copy.
    if (count >= kFontRegistryCapacity) return true;
    NameCopy mac = copyName(macName);
    NameCopy windows = copyName(windowsName);
    // Checked before the entry is touched, so a failure leaves count and the entries as they were.
    if (mac == nullptr || windows == nullptr) return false;
    FontEntry& entry = entries[count];
    entry.family = familyOf(macName);
    entry.zero = 0;
    entry.macName = std::move(mac);
    entry.windowsName = std::move(windows);
    count += 1;
    return true;
}

int32_t textLookupFont(const char* name, int32_t kind) {
    int32_t found = search(name, kind);
    if (found >= 0) return found;
    if (!textRegisterFont(name, name)) return -1;
    return count - 1;
}

int32_t textFontToCharacterSet(int32_t index) {
    if (index < 0 || index >= count) return -1;
    // Uses the family stored at registration, so a name that fell back to the Japanese application
    // font is classed by that font's script.
    switch (FontToScript(entries[index].family)) {
    case smRoman:
        return 0;
    case smJapanese:
        return 1;
    default:
        return -1;
    }
}

int32_t fontRegistryCount() {
    return count;
}

const FontEntry* fontRegistryEntry(int32_t index) {
    return index >= 0 && index < count ? &entries[index] : nullptr;
}

int32_t clearFontRegistry() {
    int32_t freed = 0;
    for (int32_t index = 0; index < count; ++index) {
        // Counts names, not entries, and must do so before the reset: three entries with both
        // names answer 6.
        freed += (entries[index].macName != nullptr) + (entries[index].windowsName != nullptr);
        entries[index] = FontEntry{};
    }
    count = 0;
    return freed;
}

void failFontNameCopies(bool on) {
    failCopies = on;
}

} // namespace scribl
