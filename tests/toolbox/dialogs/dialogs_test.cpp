// Dialogs from fixture 'DLOG' and 'DITL' resources: the template and items, drawing (a
// user item redrawn on update events, checked by its pixels; a picture item), and
// ModalDialog: the filter first, enabled items, the default and cancel keys, edit text.
#include "../events/event_support.h"
#include "../resources/resource_fixture.h"

#include <toolbox/alerts.h>
#include <toolbox/dialogs.h>
#include <toolbox/resources.h>

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <string>

using namespace test;
using toolbox::events::InputScript;

namespace {

// Dialog 128 at (100, 100), 300 × 150, items in its local coordinates. The picture is a red
// 4 × 4 PNG written beside the file.
constexpr const char* kResources = R"(
resource 'DLOG' 128 "Test"
    bounds 100 100 250 400
    proc 1
    invisible
    items 128
    title "Test"
end

resource 'DITL' 128
    item button 110 210 130 290 "OK"
    item button 110 110 130 190 "Cancel"
    item user 10 10 60 60
    item text 70 10 100 290 "Some words that wrap in their box"
    item edit 10 100 30 290 "abc"
    item user 35 240 60 280 disabled
    item picture 40 100 60 140 128
end

resource 'DLOG' 129 "Centred"
    bounds 0 0 100 200
    items 128
    invisible
    position center-main-screen
end

resource 'DLOG' 130 "No items"
    bounds 0 0 100 200
    items 999
end

resource 'PICT' 128
    file "red.png"
end
)";

// Top, left, bottom, right in the dialog's local coordinates, equal to the box of item 3 in the
// 'DITL'. The redraw test erases and invalidates this same box, so the two must stay equal.
constexpr Rect kUserBox{10, 10, 60, 60};
constexpr std::uint32_t kRed = 0xFFFF0000u, kWhite = 0xFFFFFFFFu;

// Global because PaintUserItem is passed as a plain function pointer and has nowhere else to keep
// a count. SetUp sets it back to 0 so that no test sees another's draws.
int userDraws = 0;

// Paints the user item's box red, in the dialog's port (current while it draws).
void PaintUserItem(DialogRef dialog, DialogItemIndex item) {
    ++userDraws;
    EXPECT_EQ(CurrentPort(), GetDialogPort(dialog));
    DialogItemType type;
    Handle handle;
    Rect box;
    // The box comes from the item itself, so the painting follows whatever SetDialogItem stored.
    GetDialogItem(dialog, item, &type, &handle, &box);
    // Colour components are 16 bits wide and the pixel keeps the high byte: 0xFF00 reads back as
    // the 0xFF in kRed.
    const RGBColor red{0xFF00, 0, 0};
    RGBForeColor(&red);
    PaintRect(&box);
}

// Gives each test its own folder holding the picture and the resource file, which stays open until
// TearDown because the dialogs are built from it.
class Dialogs : public EventTest {
  protected:
    void SetUp() override {
        EventTest::SetUp();
        std::vector<unsigned char> red;
        for (int pixel = 0; pixel < 16; ++pixel)
            red.insert(red.end(), {0xFF, 0x00, 0x00, 0xFF});
        // Written before the resource file is opened, since 'PICT' 128 refers to it by name.
        folder.Write("red.png", resource_test::MakePNG(4, 4, red));
        file = OpenResFile(folder.Write("Dialogs.resources", kResources));
        ASSERT_NE(file, kResFileNotOpened) << ResErrorMessage();
        userDraws = 0;
    }
    void TearDown() override {
        CloseResFile(file);
        EventTest::TearDown();
    }
    // Dialog 128 with its user item drawing red, shown and in front.
    DialogRef OpenTestDialog() {
        // The -1 puts the dialog in front of all other windows. The template is invisible, so the
        // draw procedure can be installed before anything is drawn.
        DialogRef dialog = GetNewDialog(128, nullptr, reinterpret_cast<WindowRef>(-1));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning DialogRef cannot do.
        EXPECT_NE(dialog, nullptr);
        Rect box = kUserBox;
        // For a user item the handle is its draw procedure. The type is given without
        // kItemDisableBit, which keeps the item enabled; the case that clicks it and expects
        // answer 3 depends on that.
        SetDialogItem(dialog, 3, kUserDialogItem, reinterpret_cast<Handle>(NewUserItemUPP(PaintUserItem)),
                      &box);
        ShowWindow(GetDialogWindow(dialog));
        return dialog;
    }

    resource_test::ScratchFolder folder;
    ResFileRefNum file = kResFileNotOpened;
};

// The text of an item.
std::string TextOf(DialogRef dialog, DialogItemIndex item) {
    DialogItemType type;
    Handle handle;
    Rect box;
    GetDialogItem(dialog, item, &type, &handle, &box);
    // A Pascal string: one length byte, then up to 255 characters.
    unsigned char text[256];
    GetDialogItemText(handle, std::span<unsigned char, 256>(text));
    return std::string(reinterpret_cast<char*>(text + 1), text[0]);
}

// A filter that takes nothing.
Boolean NoFilter(DialogRef, EventRecord*, DialogItemIndex*) {
    return false;
}

} // namespace

TEST_F(Dialogs, TemplatesAndItems) {
    DialogRef dialog = GetNewDialog(128, nullptr, reinterpret_cast<WindowRef>(-1));
    ASSERT_NE(dialog, nullptr);
    WindowRef window = GetDialogWindow(dialog);
    EXPECT_EQ(GetDialogFromWindow(window), dialog);
    EXPECT_FALSE(IsWindowVisible(window));
    Rect bounds;
    GetWindowBounds(window, kWindowStructureRgn, &bounds);
    EXPECT_TRUE(Same(bounds, Rect{100, 100, 250, 400})) << "a modal window has no title bar";
    unsigned char title[256];
    GetWTitle(window, std::span<unsigned char, 256>(title));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Test");
    ASSERT_EQ(CountDITL(dialog), 7);
    struct Case {
        DialogItemIndex item;
        DialogItemType type;
        Rect box;
        const char* text;
    };
    // Item 3 is the one left out of the table. The type of item 6 must carry the disable bit that
    // its template line asks for.
    const Case cases[] = {{1, kButtonDialogItem, {110, 210, 130, 290}, "OK"},
                          {2, kButtonDialogItem, {110, 110, 130, 190}, "Cancel"},
                          {4, kStaticTextDialogItem, {70, 10, 100, 290}, "Some words that wrap in their box"},
                          {5, kEditTextDialogItem, {10, 100, 30, 290}, "abc"},
                          {6, kUserDialogItem | kItemDisableBit, {35, 240, 60, 280}, ""},
                          {7, kPictureDialogItem, {40, 100, 60, 140}, ""}};
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.item);
        DialogItemType type;
        Handle handle;
        Rect box;
        GetDialogItem(dialog, entry.item, &type, &handle, &box);
        EXPECT_EQ(type, entry.type);
        EXPECT_TRUE(Same(box, entry.box));
        EXPECT_EQ(TextOf(dialog, entry.item), entry.text);
    }
    DialogItemType type;
    Handle handle;
    GetDialogItem(dialog, 5, &type, &handle, &bounds);
    SetDialogItemText(handle, reinterpret_cast<const unsigned char*>("\x05hello"));
    EXPECT_EQ(TextOf(dialog, 5), "hello");
    DisposeDialog(dialog);
    // The window goes with its dialog, so the old reference no longer leads to a port.
    EXPECT_EQ(GetWindowPort(window), nullptr);

    DialogRef centred = GetNewDialog(129, nullptr, nullptr);
    ASSERT_NE(centred, nullptr);
    GetWindowBounds(GetDialogWindow(centred), kWindowContentRgn, &bounds);
    // On a screen 768 high and 1024 wide, 746 rows lie below the bar: top is 22 + (746 - 100) / 2
    // = 345 and left is (1024 - 200) / 2 = 412.
    EXPECT_TRUE(Same(bounds, Rect{345, 412, 445, 612})) << "centred below the 22-pixel menu bar";
    DisposeDialog(centred);
    // Here the 'DLOG' exists but names item list 999, which the file does not have; 555 has no
    // 'DLOG' at all. Both must give null.
    EXPECT_EQ(GetNewDialog(130, nullptr, nullptr), nullptr) << "its item list is missing";
    EXPECT_EQ(GetNewDialog(555, nullptr, nullptr), nullptr);
}

// The user item draws on every update of its area: red pixels after showing, again after its area
// was whitened and invalidated; a picture item shows its picture.
TEST_F(Dialogs, UserItemRedrawsOnUpdateEvents) {
    InputScript script;
    // One Return for each ModalDialog call below. EndAt stops the program if a loop still waits at
    // 1 s, so a missed key cannot hang the test.
    script.TypeKey(0.1, SDL_SCANCODE_RETURN).TypeKey(0.3, SDL_SCANCODE_RETURN).EndAt(1);
    DialogRef dialog = OpenTestDialog();
    CGrafPtr port = GetDialogPort(dialog);
    DialogItemIndex hit = 0;
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 1);
    // Exactly one draw, from the update that showing the window caused.
    EXPECT_EQ(userDraws, 1);
    EXPECT_EQ(GetPortPixel(port, 30, 30), kRed);
    EXPECT_EQ(GetPortPixel(port, 120, 50), kRed) << "the picture item";
    EXPECT_EQ(GetPortPixel(port, 5, 5), kWhite);
    EXPECT_EQ(GetPortPixel(port, 210, 120), 0xFF000000u) << "the OK button's frame";

    // EraseRect draws in the current port, so the dialog's is set for it. It is cleared again
    // afterwards, so PaintUserItem's check on the port passes only if the dialog code sets it.
    SetPort(port);
    EraseRect(&kUserBox);
    SetPort(nullptr);
    EXPECT_EQ(GetPortPixel(port, 30, 30), kWhite);
    InvalWindowRect(GetDialogWindow(dialog), &kUserBox);
    // NoFilter declines every event, and Return must still reach the default item.
    ModalDialog(NoFilter, &hit);
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(userDraws, 2);
    EXPECT_EQ(GetPortPixel(port, 30, 30), kRed);
    DisposeDialog(dialog);
}

// The filter sees every event first: a scripted Return reaches it, and its answer ends the call.
TEST_F(Dialogs, ModalDialogHandsReturnToTheFilter) {
    InputScript script;
    script.TypeKey(0.2, SDL_SCANCODE_RETURN).EndAt(1);
    DialogRef dialog = OpenTestDialog();
    // Static so that the lambda can use it without a capture, as only a lambda without captures
    // converts to a function pointer. It outlives the test body, hence the clear.
    static std::vector<EventRecord> seen;
    seen.clear();
    auto filter = [](DialogRef, EventRecord* event, DialogItemIndex* itemHit) -> Boolean {
        seen.push_back(*event);
        // The low byte of the message is the character, 0x0D for Return. The answer is item 2
        // because the default item would give 1, and the two must be told apart.
        if (event->what != keyDown || (event->message & charCodeMask) != 0x0D) return false;
        *itemHit = 2;
        return true;
    };
    DialogItemIndex hit = 0;
    ModalDialog(NewModalFilterUPP(filter), &hit);
    EXPECT_EQ(hit, 2) << "the filter's answer, not the default item";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().what, keyDown);
    // The second byte of the message is the virtual key code; 0x24 is Return on a Mac keyboard.
    EXPECT_EQ((seen.back().message & keyCodeMask) >> 8, 0x24u);
    // Event times are in ticks of 1/60 s: 0.2 s × 60 = 12.
    EXPECT_EQ(seen.back().when, 12u);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const EventRecord& event) {
        return event.what == updateEvt;
    })) << "updates reach the filter too";
    DisposeDialog(dialog);
}

// Clicks and keys by case: what ModalDialog answers and when.
TEST_F(Dialogs, ModalDialogAnswersEnabledItems) {
    struct Case {
        const char* name;
        std::function<void(InputScript&)> input;
        DialogItemIndex answer;
        double at; // when it answers
    };
    // The dialog's content starts at (100, 100): item rectangles move by 100 on both axes.
    const Case cases[] = {
        {"OK pressed and released inside",
         [](InputScript& script) { script.PressMouse(0.1, At(350, 220)).ReleaseMouse(0.2, At(355, 222)); }, 1,
         0.2},
        {"OK released outside, then Return",
         [](InputScript& script) {
             // Pressed at local (250, 120), inside OK, and released at local (50, 50), inside the
             // enabled user item. Neither may answer: a button needs the release inside it, and a
             // user item needs the press.
             script.PressMouse(0.1, At(350, 220))
                 .ReleaseMouse(0.2, At(150, 150))
                 .TypeKey(0.3, SDL_SCANCODE_RETURN);
         },
         1, 0.3},
        {"enabled user item answers on the press",
         [](InputScript& script) { script.PressMouse(0.1, At(130, 130)).ReleaseMouse(0.2, At(130, 130)); }, 3,
         0.1},
        {"disabled user item does not answer",
         [](InputScript& script) {
             // Local (250, 45) lies in item 6, which is disabled, so the call goes on until keypad
             // Enter, which works like Return.
             script.PressMouse(0.1, At(350, 145))
                 .ReleaseMouse(0.2, At(350, 145))
                 .TypeKey(0.3, SDL_SCANCODE_KP_ENTER);
         },
         1, 0.3},
        {"Escape answers the cancel item",
         [](InputScript& script) { script.TypeKey(0.1, SDL_SCANCODE_ESCAPE); }, 2, 0.1},
        {"Command-period answers the cancel item",
         [](InputScript& script) { script.TypeKey(0.1, SDL_SCANCODE_PERIOD, KMOD_LCTRL); }, 2, 0.1},
        {"typing answers the edit text", [](InputScript& script) { script.TypeKey(0.1, SDL_SCANCODE_D); }, 5,
         0.1},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A new script for each case starts the clock at 0 again, which the check on the answer
        // time needs.
        InputScript script;
        entry.input(script);
        script.EndAt(1);
        DialogRef dialog = OpenTestDialog();
        // The template does not name a cancel item, so the Escape and Command-period cases rely on
        // this call.
        SetDialogCancelItem(dialog, 2);
        DialogItemIndex hit = 0;
        ModalDialog(nullptr, &hit);
        EXPECT_EQ(hit, entry.answer);
        // The clock is the script's own and stands at the event that ended the call, so the time
        // can be compared almost exactly. It tells an answer on the press from one on the release.
        EXPECT_NEAR(script.Now(), entry.at, 1e-9);
        if (entry.answer == 5) {
            EXPECT_EQ(TextOf(dialog, 5), "abcd");
        }
        DisposeDialog(dialog);
    }
}

// Typing edits the text (Mac Roman characters become UTF-8, backspace takes a whole character).
TEST_F(Dialogs, EditTextTyping) {
    InputScript script;
    // Option-e goes down first and must neither add a character nor answer. That leaves four
    // answering keys out of five, one for each pass of the loop below.
    script.Key(0.1, SDL_SCANCODE_E, KMOD_LALT, toolbox::events::KeyStroke::Down)
        .TypeKey(0.2, SDL_SCANCODE_A, KMOD_LALT)
        .TypeKey(0.3, SDL_SCANCODE_BACKSPACE)
        .TypeKey(0.4, SDL_SCANCODE_BACKSPACE)
        .TypeKey(0.5, SDL_SCANCODE_X, KMOD_LSHIFT)
        .EndAt(1);
    DialogRef dialog = OpenTestDialog();
    std::vector<std::string> texts;
    // Each edit ends one ModalDialog call while the dialog stays open, so the text carries over
    // from pass to pass. The first backspace must remove both bytes of the accented letter.
    for (int key = 0; key < 4; ++key) {
        DialogItemIndex hit = 0;
        ModalDialog(nullptr, &hit);
        EXPECT_EQ(hit, 5);
        texts.push_back(TextOf(dialog, 5));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"abc\xC3\xA5", "abc", "ab", "abX"})) << "Option-a is \xC3\xA5";
    DisposeDialog(dialog);
}

// A press outside the dialog beeps and goes on.
TEST_F(Dialogs, PressOutsideBeeps) {
    InputScript script;
    // The dialog covers 100 to 400 across and 100 to 250 down, so (700, 600) is well outside it.
    script.PressMouse(0.1, At(700, 600))
        .ReleaseMouse(0.15, At(700, 600))
        .TypeKey(0.2, SDL_SCANCODE_RETURN)
        .EndAt(1);
    DialogRef dialog = OpenTestDialog();
    // The count runs on across tests, so only the difference means anything. One more beep shows
    // that the press beeps and the release does not.
    UInt32 beeps = toolbox::alerts::BeepCount();
    DialogItemIndex hit = 0;
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(toolbox::alerts::BeepCount(), beeps + 1);
    DisposeDialog(dialog);
}
