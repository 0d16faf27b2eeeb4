// The plug-in as a whole: loading the bundle, start-up (the font menu, the Japanese seeds,
// the kernel let go on every path) and shut-down, the font registry through its natives,
// the debugging natives and the natives not built yet.

#include <fontconfig/fontconfig.h>
#include <toolbox/script.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "scribl_fixture.h"

namespace scribl_test {
namespace {

using qel::makeInteger;

// The installed families as fontconfig lists them: each font under its English family
// name (else its first), once, sorted without regard to case.
std::vector<std::string> fontconfigFamilies() {
    std::set<std::string> names;
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    for (int index = 0; fonts != nullptr && index < fonts->nfont; ++index) {
        FcChar8* name = nullptr;
        FcChar8* language = nullptr;
        std::string chosen;
        for (int n = 0; FcPatternGetString(fonts->fonts[index], FC_FAMILY, n, &name) == FcResultMatch; ++n) {
            if (n == 0) chosen = reinterpret_cast<char*>(name);
            if (FcPatternGetString(fonts->fonts[index], FC_FAMILYLANG, n, &language) == FcResultMatch &&
                std::string(reinterpret_cast<char*>(language)) == "en") {
                chosen = reinterpret_cast<char*>(name);
                break;
            }
        }
        if (!chosen.empty()) names.insert(chosen);
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    std::vector<std::string> sorted(names.begin(), names.end());
    auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    return sorted;
}

class Plugin : public ScriblTest {
  protected:
    void TearDown() override {
        SetScriptManagerVariable(smSysScript, smRoman);
        ScriblTest::TearDown();
    }
    // The texts of an ARRAY of STRINGs.
    std::vector<std::string> texts(Value array) {
        std::vector<std::string> result;
        if (array.tag != qel::kTagObject) return result;
        qel::HeapHeader* header = qel::headerOf(array);
        for (uint32_t index = 0; index < qel::slotCountOf(header); ++index) {
            Value item = qel::slotsOf(header)[index];
            if (item.tag == qel::kTagObject) result.push_back(textOf(item));
        }
        return result;
    }
    // The seeds' character sets and font names, in a fixed order.
    std::string seeds() {
        roots[2] = fetch(S::Q_ONOSTYLEFIELDSEED);
        roots[3] = fetch(S::Q_OSTYLESEED);
        auto number = [](Value value) {
            return value.tag == qel::kTagInteger ? std::to_string(qel::integerOf(value)) : "?";
        };
        return number(field(field(fetch(S::Q_OIOTEXT), S::Q_SEED), S::Q_CHARACTERSET)) + " " +
               number(field(field(fetch(S::Q_OIOFIELD), S::Q_SEED), S::Q_CHARACTERSET)) + " " +
               number(field(roots[2], S::Q_CHARACTERSET)) + " " + textOf(field(roots[2], S::Q_FONTNAME)) +
               " " + number(field(roots[3], S::Q_CHARACTERSET)) + " " +
               textOf(field(roots[3], S::Q_FONTNAME));
    }
    // Puts the seeds back as the module declares them.
    void restoreSeeds() {
        setField(field(fetch(S::Q_OIOTEXT), S::Q_SEED), S::Q_CHARACTERSET, makeInteger(0));
        setField(field(fetch(S::Q_OIOFIELD), S::Q_SEED), S::Q_CHARACTERSET, makeInteger(0));
        for (uint16_t seed : {S::Q_ONOSTYLEFIELDSEED, S::Q_OSTYLESEED}) {
            roots[2] = fetch(seed);
            setField(roots[2], S::Q_CHARACTERSET, makeInteger(0));
            run([&] { roots[3] = string("Geneva"); });
            setField(roots[2], S::Q_FONTNAME, roots[3]);
        }
    }
    int32_t initialize() {
        roots[1] = fetch(S::Q_OIOFONTMENUBOX);
        setField(roots[1], S::Q_TEXTARRAY, gqVoid);
        return send(S::Q_INITIALIZE, fetch(S::Q_OTEXTPLUGIN));
    }
    bool kernelLocked() {
        Value answer{};
        EXPECT_EQ(send(S::Q_ISLOCKED, fetch(S::Q_KERNEL), {}, &answer), 0);
        return answer == gqTrue;
    }
};

// The bundle's main object is the plug-in object the host starts and stops.
TEST_F(Plugin, BundleLoadsWithThePluginObjectAsItsMain) {
    EXPECT_EQ(roots[0], fetch(S::Q_OTEXTPLUGIN));
    EXPECT_EQ(loadPlugin("EditScribl"), roots[0]); // loaded once
}

// INITIALIZE fills the font menu with one APPEND per installed family, in fontconfig's
// order; on a Roman system the seeds stay as they are.
TEST_F(Plugin, InitializeListsTheInstalledFontsInTheFontMenu) {
    std::string before = seeds();
    ASSERT_EQ(initialize(), 0);
    std::vector<std::string> expected = fontconfigFamilies();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(texts(field(fetch(S::Q_OIOFONTMENUBOX), S::Q_TEXTARRAY)), expected);
    EXPECT_EQ(seeds(), before);
    EXPECT_EQ(before, "0 0 0 Geneva 0 Geneva");
    EXPECT_FALSE(kernelLocked());
}

// On a Japanese system the seeds take character set 1 and Osaka, the kernel held meanwhile
// and let go afterwards, also when changing a seed raises.
TEST_F(Plugin, InitializeGivesTheSeedsJapaneseDefaultsOnAJapaneseSystem) {
    ASSERT_EQ(SetScriptManagerVariable(smSysScript, smJapanese), noErr);
    ASSERT_EQ(initialize(), 0);
    EXPECT_EQ(seeds(), "1 1 1 Osaka 1 Osaka");
    EXPECT_FALSE(kernelLocked());
    restoreSeeds();

    roots[4] = field(fetch(S::Q_OIOFIELD), S::Q_SEED);
    setField(fetch(S::Q_OIOFIELD), S::Q_SEED, gqVoid); // the second change now raises
    EXPECT_EQ(initialize(), qel::kRuntimeFailure);
    EXPECT_FALSE(kernelLocked());
    setField(fetch(S::Q_OIOFIELD), S::Q_SEED, roots[4]);
    restoreSeeds();
    EXPECT_EQ(seeds(), "0 0 0 Geneva 0 Geneva");
}

class Registry : public ScriblTest {
  protected:
    void SetUp() override {
        ScriblTest::SetUp();
        terminate();
        roots[1] = make(S::Q_CFIELD);
        roots[2] = make(S::Q_CTEXTSTYLE);
        for (uint16_t id :
             {S::Q_TOPMARGIN, S::Q_BOTTOMMARGIN, S::Q_LEFTMARGIN, S::Q_RIGHTMARGIN, S::Q_ALIGNMENT})
            setField(roots[1], id, makeInteger(0));
        for (uint16_t id :
             {S::Q_SPACING, S::Q_FONTRED, S::Q_FONTGREEN, S::Q_FONTBLUE, S::Q_FONTSIZE, S::Q_KERNING})
            setField(roots[2], id, makeInteger(0));
        for (uint16_t id : {S::Q_BOLD, S::Q_ITALIC, S::Q_UNDERLINE})
            setField(roots[2], id, gqFalse);
    }
    void TearDown() override {
        terminate();
        ScriblTest::TearDown();
    }
    void terminate() { EXPECT_EQ(send(S::Q_TERMINATE, fetch(S::Q_OTEXTPLUGIN)), 0); }
    // REGISTER of a font equivalence; answers the code raised.
    int32_t registerPair(const std::string& macName, const std::string& windowsName) {
        roots[3] = make(S::Q_CFONTEQUIVALENT);
        run([&] { roots[4] = string(macName); });
        setField(roots[3], S::Q_MACNAME, roots[4]);
        run([&] { roots[4] = string(windowsName); });
        setField(roots[3], S::Q_WINNAME, roots[4]);
        return send(S::Q_REGISTER, roots[3]);
    }
    // The registry index a field's style record takes for a font name (found or registered).
    int32_t indexOf(const std::string& name) {
        run([&] { roots[4] = string(name); });
        setField(roots[2], S::Q_FONTNAME, roots[4]);
        run([&] { roots[4] = string("x"); });
        setField(roots[1], S::Q_TEXT, roots[4]);
        EXPECT_EQ(send(S::Q_PARSEDATA, roots[1], {gqVoid, makeInteger(0), roots[2]}), 0);
        std::vector<uint8_t> record = bufferData(&roots[1], S::Q_STYLEBUFFER);
        setField(roots[1], S::Q_TEXT, gqVoid);
        return record.size() < 2 ? -1 : (record[0] << 8) | record[1];
    }
};

// A pair is known by both names; later entries win; an unknown name is registered as a
// new entry; TERMINATE empties the registry.
TEST_F(Registry, PairsAreFoundByEitherNameNewestFirst) {
    ASSERT_EQ(registerPair("Courier New", "Arial"), 0);
    EXPECT_EQ(indexOf("Arial"), 0);
    EXPECT_EQ(indexOf("Courier New"), 0);
    EXPECT_EQ(indexOf("arial"), 1); // byte for byte: a new entry
    EXPECT_EQ(indexOf("arial"), 1);
    ASSERT_EQ(registerPair("Courier New", "Arial"), 0); // registered twice: two entries
    EXPECT_EQ(indexOf("Arial"), 2);
    terminate();
    EXPECT_EQ(indexOf("Arial"), 0);
}

// A full registry (256 entries) ignores new pairs and answers 255 for unknown names.
TEST_F(Registry, AFullRegistryAnswersItsLastEntry) {
    for (int index = 0; index < 256; ++index)
        ASSERT_EQ(registerPair("Mac " + std::to_string(index), "Win " + std::to_string(index)), 0) << index;
    EXPECT_EQ(registerPair("One", "Too many"), 0);
    EXPECT_EQ(indexOf("Too many"), 255);
    EXPECT_EQ(indexOf("Unknown"), 255);
    EXPECT_EQ(indexOf("Win 17"), 17);
}

// Names of 256 bytes or more and names that are no STRING are refused.
TEST_F(Registry, RegisterRefusesBadNames) {
    EXPECT_EQ(registerPair(std::string(256, 'm'), "w"), qel::kRuntimeFailure);
    EXPECT_EQ(registerPair("m", std::string(300, 'w')), qel::kRuntimeFailure);
    EXPECT_EQ(registerPair(std::string(255, 'm'), std::string(255, 'w')), 0);
    roots[3] = make(S::Q_CFONTEQUIVALENT);
    setField(roots[3], S::Q_MACNAME, makeInteger(1));
    EXPECT_EQ(send(S::Q_REGISTER, roots[3]), qel::kRuntimeFailure);
    EXPECT_EQ(indexOf(std::string(255, 'm')), 0);
}

class Natives : public ScriblTest {};

// The debugging natives answer nothing and change nothing.
TEST_F(Natives, DumpNativesDoNothing) {
    roots[1] = make(S::Q_CTEXT);
    run([&] { roots[2] = string("kept"); });
    setField(roots[1], S::Q_TEXT, roots[2]);
    for (uint16_t message :
         {S::Q_DUMPBLOCK, S::Q_DUMPLINE, S::Q_DUMPPARAGRAPH, S::Q_DUMPSTYLE, S::Q_DUMPTEXT}) {
        Value answer = makeInteger(99);
        EXPECT_EQ(send(message, roots[1], {makeInteger(1)}, &answer), 0) << message;
        EXPECT_EQ(answer, gqVoid) << message;
        EXPECT_EQ(field(roots[1], S::Q_TEXT), roots[2]) << message;
    }
}

} // namespace
} // namespace scribl_test
