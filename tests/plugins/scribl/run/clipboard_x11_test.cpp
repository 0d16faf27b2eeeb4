// The clipboard natives against the X clipboard, with the sdl display backend: xclip reads
// what SETCLIPBOARD put as UTF-8, and what xclip puts comes back through GETCLIPBOARD in the
// field's script. Each side reads only once the clipboard's owner serves it. Runs where the
// X check runs it (OSTREL_CLIPBOARD_X11=1, under xvfb-run); the headless runs of the
// harness pass it by.
#include <toolbox/display.h>
#include <toolbox/scrap.h>

#include <cstdlib>
#include <memory>

#include "../../../toolbox/scrap/x_clipboard.h"
#include "layout_fixture.h"

namespace scribl_test {
namespace {

class ScriblClipboardOnX : public LayoutTest {
  protected:
    void SetUp() override {
        LayoutTest::SetUp();
        if (std::getenv("OSTREL_CLIPBOARD_X11") == nullptr) GTEST_SKIP() << "runs under xvfb-run only";
        ASSERT_EQ(toolbox::display::UseBackend(toolbox::display::BackendKind::Sdl), noErr);
        watch = std::make_unique<scrap_test::ClipboardWatch>();
    }
    std::string getClipboard() {
        Value answer{};
        EXPECT_EQ(send(S::Q_GETCLIPBOARD, roots[kField], {}, &answer), 0);
        return textOf(answer);
    }
    std::unique_ptr<scrap_test::ClipboardWatch> watch;
};

TEST_F(ScriblClipboardOnX, TextCrossesTheXClipboard) {
    struct Case {
        int32_t characterSet;
        std::string text;
    };
    const Case cases[] = {{0, "caf\xC3\xA9 cr\xC3\xA8me"}, {1, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setField(roots[kField], S::Q_CHARACTERSET, makeInteger(c.characterSet));
        // The system script reads the clipboard's bytes: the field's, for this check.
        SetScriptManagerVariable(smSysScript, c.characterSet == 1 ? smJapanese : smRoman);
        roots[kScratch] = string(c.text);
        ASSERT_EQ(send(S::Q_SETCLIPBOARD, roots[kField], {roots[kScratch]}), 0);
        ASSERT_TRUE(watch->WaitForServingOwner()) << "SETCLIPBOARD's text never reached the X clipboard";
        EXPECT_EQ(scrap_test::RunPumping({"xclip", "-o", "-selection", "clipboard"}, ""), c.text);

        const std::string other = "x" + c.text;
        const unsigned long before = watch->Owner();
        scrap_test::RunPumping({"xclip", "-i", "-selection", "clipboard"}, other, false);
        ASSERT_TRUE(watch->WaitForServingOwner(before)) << "xclip never served the clipboard";
        EXPECT_EQ(getClipboard(), other);
    }
    SetScriptManagerVariable(smSysScript, smRoman);
}

} // namespace
} // namespace scribl_test
