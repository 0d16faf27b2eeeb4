// Script Manager: the system and keyboard scripts, per-script settings and the port
// font's script.
#include "../text/text_support.h"

#include <toolbox/fonts.h>
#include <toolbox/script.h>

namespace {

// Exercises the system and keyboard scripts as process-wide settings: tests write them, read them
// back through GetScriptManagerVariable and watch how they steer GetScriptVariable. Both must be
// Roman when a test begins, so a test that changes one puts smRoman back before it ends. The port
// font's script is checked separately, through a TextWorld that supplies the port.
TEST(ScriptManager, SystemAndKeyboardScriptsStartRomanAndTakeSettings) {
    for (SInt16 selector : {smSysScript, smKeyScript}) {
        SCOPED_TRACE(selector);
        EXPECT_EQ(GetScriptManagerVariable(selector), smRoman);
        EXPECT_EQ(SetScriptManagerVariable(selector, smJapanese), noErr);
        EXPECT_EQ(GetScriptManagerVariable(selector), smJapanese);
        // Japanese is set first so that a refused code which fell back to Roman would show in the
        // read below.
        EXPECT_EQ(SetScriptManagerVariable(selector, 33), paramErr);
        EXPECT_EQ(SetScriptManagerVariable(selector, -1), paramErr);
        EXPECT_EQ(GetScriptManagerVariable(selector), smJapanese);
        EXPECT_EQ(SetScriptManagerVariable(selector, smRoman), noErr);
    }
    // The two settings are separate.
    SetScriptManagerVariable(smKeyScript, smJapanese);
    EXPECT_EQ(GetScriptManagerVariable(smSysScript), smRoman);
    SetScriptManagerVariable(smKeyScript, smRoman);
    EXPECT_EQ(GetScriptManagerVariable(99), 0);
    EXPECT_EQ(SetScriptManagerVariable(99, 0), smBadVerb);
}

// KeyScript changes the keyboard script only to a script code; the setting reads it back.
TEST(ScriptManager, KeyScriptSetsTheKeyboardScript) {
    struct Case {
        SInt16 code;
        long expected;
    };
    // The rows share one setting and depend on their order: -1 and 33 expect smJapanese because
    // the first row left it there. Code 32 is taken and 33 is not, which fixes the upper bound.
    const Case cases[] = {{smJapanese, smJapanese}, {-1, smJapanese}, {33, smJapanese},
                          {smRoman, smRoman},       {32, 32},         {smRoman, smRoman}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        KeyScript(c.code);
        EXPECT_EQ(GetScriptManagerVariable(smKeyScript), c.expected);
        EXPECT_EQ(GetScriptManagerVariable(smSysScript), smRoman);
    }
}

TEST(ScriptManager, ApplicationFontOfEachScript) {
    EXPECT_EQ(GetScriptVariable(smJapanese, smScriptAppFond), kFontOsaka);
    EXPECT_EQ(GetScriptVariable(smRoman, smScriptAppFond), applFont);
    EXPECT_EQ(GetScriptVariable(smKorean, smScriptAppFond), applFont);
    EXPECT_EQ(GetScriptVariable(smJapanese, 99), 0);
}

// The keyboard layout is the Roman script's; the pseudo-scripts stand for the system
// script and the port font's.
TEST(ScriptManager, LayoutAndPseudoScripts) {
    long layout = GetScriptVariable(smRoman, smKCHRCache);
    EXPECT_NE(layout, 0);
    EXPECT_EQ(GetScriptVariable(smJapanese, smKCHRCache), 0);
    EXPECT_EQ(GetScriptVariable(smSystemScript, smKCHRCache), layout);
    // No TextWorld exists yet, so the current script comes out as Roman and gives the same layout.
    EXPECT_EQ(GetScriptVariable(smCurrentScript, smKCHRCache), layout);
    ASSERT_EQ(SetScriptManagerVariable(smSysScript, smJapanese), noErr);
    EXPECT_EQ(GetScriptVariable(smSystemScript, smScriptAppFond), kFontOsaka);
    EXPECT_EQ(GetScriptVariable(smSystemScript, smKCHRCache), 0);
    SetScriptManagerVariable(smSysScript, smRoman);
    // The system script is Roman again by now, so Osaka below can come only from the port's font.
    test::TextWorld world(4, 4);
    TextFont(kFontOsaka);
    EXPECT_EQ(GetScriptVariable(smCurrentScript, smScriptAppFond), kFontOsaka);
}

TEST(ScriptManager, FontScriptFollowsThePortsFont) {
    EXPECT_EQ(FontScript(), smRoman); // no port
    test::TextWorld world(4, 4);
    TextFont(kFontOsaka);
    EXPECT_EQ(FontScript(), smJapanese);
    TextFont(kFontTimes);
    EXPECT_EQ(FontScript(), smRoman);
}

} // namespace
