// The font registry: the fonts style records name by index, each known by a Mac name and
// the name a Windows document uses for it.
//
// At most 256 entries, process-wide, starting empty when the plug-in loads; entries are
// only appended while the plug-in runs, so an index stays valid, and TERMINATE empties
// the registry. Names are byte strings compared byte for byte, case-sensitive. It runs on
// the main machine only and has no lock.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace scribl {

inline constexpr int32_t kFontRegistryCapacity = 256;

// Frees a name copy.
struct NameCopyDeleter {
    void operator()(char* name) const { std::free(name); }
};
using NameCopy = std::unique_ptr<char, NameCopyDeleter>;

// One entry: the family number that draws it and the plug-in's own copies of its names.
struct FontEntry {
    int16_t family = 0;
    int16_t zero = 0;
    NameCopy macName;
    NameCopy windowsName;
};

// Lookup kinds of textLookupFont.
enum FontLookupKind : int32_t {
    kLookupEachEntry = 0,   // per entry, the Mac name and then the Windows name
    kLookupMacFirst = 1,    // all Mac names, then all Windows names
    kLookupWindowsFirst = 2 // all Windows names, then all Mac names
};

// Appends an entry for the two names when the registry has room (a full registry ignores
// them). Its family is the platform's for the Mac name, or the Japanese application font
// when the platform has no such font. False when a name could not be copied: the registry
// is unchanged.
bool textRegisterFont(const char* macName, const char* windowsName);
// The index of the last entry that the kind's search finds the name in; an unknown name is
// registered under both names and answers count - 1 (255 when the registry was full). -1
// when the name could not be copied (the registry is unchanged).
int32_t textLookupFont(const char* name, int32_t kind);
// The script of an entry's family: 0 Roman, 1 Japanese, -1 any other (or no such entry).
int32_t textFontToCharacterSet(int32_t index);

// The number of entries, and one of them (null outside the registry).
int32_t fontRegistryCount();
const FontEntry* fontRegistryEntry(int32_t index);
// Frees every entry's names and empties the registry; answers the number of names freed.
int32_t clearFontRegistry();

// Test hook: while on, copying a name fails as if no memory were left.
void failFontNameCopies(bool on);

} // namespace scribl
