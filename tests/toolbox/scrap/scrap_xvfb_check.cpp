// The 'TEXT' flavour and the X clipboard (run under xvfb-run with the sdl backend): xclip
// reads what the scrap puts as UTF-8, and text xclip puts comes back in the system script.
// Each side reads only once the clipboard's owner serves it. Fails, never skips, when SDL
// cannot start on the display.
#include <toolbox/display.h>
#include <toolbox/scrap.h>
#include <toolbox/script.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "x_clipboard.h"

namespace {

std::string TextOnScrap() {
    ScrapRef scrap = nullptr;
    if (GetCurrentScrap(&scrap) != noErr) return "<no scrap>";
    Size size = 0;
    if (GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) != noErr) return "<no TEXT>";
    std::string bytes(static_cast<size_t>(size), '\0');
    if (GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, bytes.data()) != noErr) return "<unread>";
    bytes.resize(static_cast<size_t>(size));
    return bytes;
}

void PutText(const std::string& bytes) {
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    ScrapRef scrap = nullptr;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, static_cast<Size>(bytes.size()), bytes.data()),
              noErr);
}

class ScrapOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(toolbox::display::UseBackend(toolbox::display::BackendKind::Sdl), noErr);
        watch = std::make_unique<scrap_test::ClipboardWatch>();
    }
    void TearDown() override { SetScriptManagerVariable(smSysScript, smRoman); }

    // The scrap's text once xclip has put utf8 on the clipboard and serves it.
    std::string TextAfterXclipPuts(const std::string& utf8) {
        const unsigned long before = watch->Owner();
        scrap_test::RunPumping({"xclip", "-i", "-selection", "clipboard"}, utf8, false);
        if (!watch->WaitForServingOwner(before)) return "<xclip never served the clipboard>";
        return TextOnScrap();
    }

    std::unique_ptr<scrap_test::ClipboardWatch> watch;
};

TEST_F(ScrapOnX, XclipReadsPutTextAsUtf8) {
    struct Case {
        ScriptCode system;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {smRoman, "caf\x8E", "caf\xC3\xA9"},
        {smJapanese, "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        SetScriptManagerVariable(smSysScript, c.system);
        PutText(c.bytes);
        ASSERT_TRUE(watch->WaitForServingOwner()) << "the scrap's text never reached the X clipboard";
        EXPECT_EQ(scrap_test::RunPumping({"xclip", "-o", "-selection", "clipboard"}, ""), c.utf8);
        // While this process owns the clipboard, its own bytes come back as they were.
        EXPECT_EQ(TextOnScrap(), c.bytes);
    }
}

TEST_F(ScrapOnX, TextXclipPutsComesBackInTheSystemScript) {
    struct Case {
        ScriptCode system;
        std::string utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {smRoman, "d\xC3\xA9j\xC3\xA0", "d\x8Ej\x88"},
        {smRoman, "\xE6\x97\xA5!", "?!"},
        {smJapanese, "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        SetScriptManagerVariable(smSysScript, c.system);
        EXPECT_EQ(TextAfterXclipPuts(c.utf8), c.bytes);
    }
}

} // namespace
