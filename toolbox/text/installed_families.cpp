// The installed families: one fontconfig listing, kept for the life of the process.
//
// A font may carry several family names (localised ones, or a style family such as
// "DejaVu Sans Condensed" after its main family); the family it is listed under is its
// English name when it has one, else its first.
#include "text/installed_families.h"

#include "text/font_catalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>

namespace toolbox::text {

namespace {

// The name a font is listed under: its first family name tagged English, else its first.
std::string ListedName(FcPattern* font) {
    FcChar8* first = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &first) != FcResultMatch || first == nullptr) return "";
    for (int index = 0;; ++index) {
        FcChar8* language = nullptr;
        FcChar8* name = nullptr;
        if (FcPatternGetString(font, FC_FAMILYLANG, index, &language) != FcResultMatch) break;
        if (FcPatternGetString(font, FC_FAMILY, index, &name) != FcResultMatch) break;
        if (language != nullptr && name != nullptr &&
            std::string_view(reinterpret_cast<char*>(language)) == "en")
            return reinterpret_cast<char*>(name);
    }
    return reinterpret_cast<char*>(first);
}

// True when the font covers Japanese by fontconfig's language table.
bool CoversJapanese(FcPattern* font) {
    FcLangSet* languages = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch || languages == nullptr)
        return false;
    return FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

// Orders names without regard to ASCII case, then by their bytes.
bool NameBefore(const std::string& a, const std::string& b) {
    int order = CompareFamilyNames(a, b);
    return order != 0 ? order < 0 : a < b;
}

// Lists the installed families and numbers them.
std::vector<InstalledFamily> ListFamilies() {
    std::map<std::string, bool> japaneseByName;
    // A configuration of our own, released below: the listing leaves nothing behind.
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_LANG, nullptr);
    FcFontSet* fonts = config != nullptr && pattern != nullptr && objects != nullptr
                           ? FcFontList(config, pattern, objects)
                           : nullptr;
    if (fonts != nullptr) {
        for (int index = 0; index < fonts->nfont; ++index) {
            std::string name = ListedName(fonts->fonts[index]);
            if (name.empty()) continue;
            japaneseByName[name] = japaneseByName[name] || CoversJapanese(fonts->fonts[index]);
        }
        FcFontSetDestroy(fonts);
    }
    if (objects != nullptr) FcObjectSetDestroy(objects);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    if (config != nullptr) FcConfigDestroy(config);

    std::vector<InstalledFamily> families;
    for (const auto& [name, japanese] : japaneseByName)
        families.push_back(InstalledFamily{name, 0, japanese});
    std::sort(families.begin(), families.end(),
              [](const InstalledFamily& a, const InstalledFamily& b) { return NameBefore(a.name, b.name); });
    SInt16 next = kFirstInstalledNumber;
    for (InstalledFamily& family : families) {
        SInt16 classic = ClassicNumberOfName(family.name);
        family.number = classic != 0 ? classic : next++;
    }
    return families;
}

} // namespace

const std::vector<InstalledFamily>& InstalledFamilies() {
    static const std::vector<InstalledFamily> families = ListFamilies();
    return families;
}

const InstalledFamily* FindInstalledFamily(std::string_view name) {
    for (const InstalledFamily& family : InstalledFamilies())
        if (CompareFamilyNames(family.name, name) == 0) return &family;
    return nullptr;
}

const InstalledFamily* InstalledFamilyNumbered(SInt16 number) {
    if (number < kFirstInstalledNumber) return nullptr;
    for (const InstalledFamily& family : InstalledFamilies())
        if (family.number == number) return &family;
    return nullptr;
}

} // namespace toolbox::text
