// The installed families: fontconfig's list, the numbers they are known by, and their
// scripts.
#include "text/installed_families.h"
#include "text_support.h"

#include <toolbox/fonts.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using test::Pascal;

namespace {

// Every family name of every installed font, one set per font, asked of fontconfig.
std::vector<std::set<std::string>> FontconfigNames() {
    std::vector<std::set<std::string>> fonts;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    for (int index = 0; set != nullptr && index < set->nfont; ++index) {
        std::set<std::string> names;
        FcChar8* name = nullptr;
        for (int n = 0; FcPatternGetString(set->fonts[index], FC_FAMILY, n, &name) == FcResultMatch; ++n)
            names.insert(reinterpret_cast<char*>(name));
        fonts.push_back(names);
    }
    if (set != nullptr) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return fonts;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

SInt16 NumberOf(const std::string& name) {
    SInt16 number = -1;
    GetFNum(Pascal(name).c_str(), &number);
    return number;
}

std::string NameOf(SInt16 number) {
    unsigned char name[256];
    GetFontName(number, std::span<unsigned char, 256>(name));
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// Width of a sample text drawn with a family number at 20 points.
SInt16 SampleWidth(SInt16 number) {
    test::TextWorld world(8, 8);
    TextSize(20);
    TextFont(number);
    return StringWidth(Pascal("Hamburgefonts Wide").c_str());
}

} // namespace

// Each installed font is listed under one of its names; the list is sorted without regard
// to case and names each family once.
TEST(InstalledFamilies, ListEveryInstalledFontOnceInOrder) {
    const auto& families = toolbox::text::InstalledFamilies();
    std::set<std::string> listed;
    for (const auto& family : families)
        listed.insert(family.name);
    EXPECT_EQ(listed.size(), families.size()) << "a family is listed twice";
    for (std::size_t index = 1; index < families.size(); ++index)
        EXPECT_LE(Lower(families[index - 1].name), Lower(families[index].name)) << index;
    std::set<std::string> known;
    for (const auto& names : FontconfigNames()) {
        bool found =
            std::any_of(names.begin(), names.end(), [&](const std::string& n) { return listed.count(n); });
        EXPECT_TRUE(found) << *names.begin() << " is not listed";
        known.insert(names.begin(), names.end());
    }
    for (const std::string& name : listed)
        EXPECT_TRUE(known.count(name)) << name << " is no fontconfig family";
    // The fonts the build installs are there under their own names.
    for (const char* name : {"DejaVu Sans", "Liberation Sans", "IPAGothic"})
        EXPECT_TRUE(listed.count(name)) << name;
}

// Every listed family has a number that names it back and draws in it: classic numbers for
// the families the classic table knows, numbers of their own for the rest, stable.
TEST(InstalledFamilies, NumbersNameAndDrawTheirFamily) {
    std::set<SInt16> numbers;
    for (const auto& family : toolbox::text::InstalledFamilies()) {
        SCOPED_TRACE(family.name);
        SInt16 number = NumberOf(family.name);
        EXPECT_NE(number, 0);
        EXPECT_EQ(NumberOf(Lower(family.name)), number);
        EXPECT_TRUE(numbers.insert(number).second) << "number " << number << " given twice";
        if (number >= toolbox::text::kFirstInstalledNumber) {
            EXPECT_EQ(NameOf(number), family.name);
        }
    }
    EXPECT_EQ(NumberOf("Liberation Sans"), kFontHelvetica);
    EXPECT_EQ(NumberOf("IPAGothic"), kFontOsaka);
    EXPECT_EQ(NumberOf("DejaVu Sans"), kFontGeneva);
    // A narrow family draws narrower than its wide sibling, a Japanese one as itself.
    SInt16 narrow = NumberOf("Liberation Sans Narrow");
    ASSERT_GE(narrow, toolbox::text::kFirstInstalledNumber);
    EXPECT_LT(SampleWidth(narrow), SampleWidth(kFontHelvetica));
    EXPECT_NE(SampleWidth(narrow), SampleWidth(applFont));
}

// Japanese families are those whose fonts cover Japanese, and Osaka.
TEST(InstalledFamilies, FontToScriptTellsJapaneseFamilies) {
    struct Case {
        SInt16 number;
        ScriptCode script;
    } cases[] = {
        {kFontOsaka, smJapanese}, {NumberOf("IPAPGothic"), smJapanese},          {kFontGeneva, smRoman},
        {kFontTimes, smRoman},    {NumberOf("Liberation Sans Narrow"), smRoman}, {applFont, smRoman},
        {12345, smRoman}};
    for (const Case& entry : cases)
        EXPECT_EQ(FontToScript(entry.number), entry.script) << entry.number;
}
