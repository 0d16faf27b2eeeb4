// The splash window on the headless desktop, on scripted time: its place on the main
// screen, the picture and the version line (default or custom picture, by SETCUSTOM), the
// minimum time with a redraw on an update, the About form's keys, loading without a
// picture, and reading a custom splash file.
#include <toolbox/display.h>
#include <toolbox/events.h>
#include <toolbox/input_script.h>
#include <toolbox/quickdraw.h>
#include <toolbox/resources.h>
#include <toolbox/windows.h>

#include <SDL_scancode.h>
#include <png.h>

#include <string>
#include <vector>

#include "host_stub.h"
#include "native_test.h"
#include "scratch_folder.h"
#include "splash/splash.h"

namespace {

using qel::Value;
using toolbox::events::InputScript;
using toolbox::events::KeyStroke;

// Pixels as 0xAARRGGBB with alpha FF, the form GetPortPixel's answers are compared in; SolidPNG
// takes its colour without the alpha byte.
constexpr uint32_t kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u, kGrey = 0xFFE2E2E2u, kBlack = 0xFF000000u;

// A PNG of width × height pixels of one colour (0xRRGGBB).
std::string SolidPNG(int width, int height, uint32_t colour) {
    // Four bytes per pixel in the order R, G, B, A. Each cast keeps only the low byte: 0x00FF00 >>
    // 8 is 0x00FF, so green gets 0xFF.
    std::vector<unsigned char> rgba;
    for (int pixel = 0; pixel < width * height; ++pixel)
        rgba.insert(rgba.end(),
                    {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                     static_cast<unsigned char>(colour), 0xFF});
    // libpng's simplified API needs the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call only computes the size needed; the second call writes the PNG and
    // sets size to the bytes really written, hence the resize after it. The row stride 0 means
    // rows packed without gaps.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::string png(size, '\0');
    png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr);
    png.resize(size);
    return png;
}

// Dialog 128 and a 400 × 300 blue picture 128, version "9.9".
constexpr const char* kResources = R"(
resource 'DLOG' 128 "Splash"
    bounds 0 0 300 400
    proc 2
    invisible
    items 128
end
resource 'DITL' 128
    item user 0 0 300 400 disabled
end
resource 'PICT' 128
    file "default.png"
end
resource 'STR#' 8000
    string "9.9"
end
)";

// Gives each test a known main screen, an open resource file and a loaded splash. The tests drive
// the splash by sends to splashObject and read the result back from the window's pixels, the tick
// clock or the script's time.
class Splash : public harness::NativeTest {
  protected:
    void SetUp() override {
        NativeTest::SetUp();
        // A Rect is top, left, bottom, right: this screen is 1024 wide and 768 high.
        const Rect screen{0, 0, 768, 1024};
        ASSERT_EQ(toolbox::display::ConfigureScreens(std::span<const Rect>(&screen, 1), 20), noErr);
        // The 'PICT' resource names this file, so it is written before the resource file beside it
        // is opened and the splash loaded.
        folder.write("default.png", SolidPNG(400, 300, 0x0000FF));
        file = OpenResFile(folder.write("Splash.resources", kResources));
        ASSERT_NE(file, kResFileNotOpened) << ResErrorMessage();
        ASSERT_EQ(vessa::splash::LoadSplash(), 0);
        ASSERT_EQ(run([&] { splashObject = qel::fqFetch(machine, Q_OSPLASH); }), 0);
    }
    // The splash is unloaded while its resource file is still open. The custom preference lives
    // outside the fixture, so it is set back to true here, or a test that sent SETCUSTOM with
    // false would change the next one.
    void TearDown() override {
        vessa::splash::UnloadSplash();
        vessa::splash::SetSplashCustom(true);
        if (file != kResFileNotOpened) CloseResFile(file);
        NativeTest::TearDown();
    }
    // A 400 × 300 green custom picture.
    void addCustomPicture() {
        std::string png = SolidPNG(400, 300, 0x00FF00);
        PicHandle picture = nullptr;
        // A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_EQ(NewPictureFromPNG(std::span(reinterpret_cast<const unsigned char*>(png.data()), png.size()),
                                    &picture),
                  noErr);
        vessa::splash::SetSplashCustomPicture(picture);
    }
    // Asked afresh each time, because the dialog exists only while the splash is open:
    // SplashDialog is null again after CLOSESPLASH.
    WindowRef window() const { return GetDialogWindow(vessa::splash::SplashDialog()); }
    uint32_t pixel(int h, int v) const { return GetPortPixel(GetWindowPort(window()), SInt16(h), SInt16(v)); }
    // How many pixels of the version line's box (left 234, top 278, right 400 within the
    // picture, bottom 291) have colour.
    int versionPixels(uint32_t colour) const {
        // Right and bottom are exclusive, so the box has 166 × 13 = 2158 pixels.
        int count = 0;
        for (int v = 278; v < 291; ++v)
            for (int h = 234; h < 400; ++h)
                if (pixel(h, v) == colour) ++count;
        return count;
    }

    harness::ScratchFolder folder;
    // kResFileNotOpened also tells TearDown that there is nothing to close.
    ResFileRefNum file = kResFileNotOpened;
    Value splashObject{};
};

} // namespace

TEST_F(Splash, SitsCentredOnTheMainScreen) {
    InputScript script;
    script.EndAt(5);
    EXPECT_EQ(raised(Q_OPENSPLASH, splashObject), 0);
    ASSERT_NE(vessa::splash::SplashDialog(), nullptr);
    Rect content;
    ASSERT_EQ(GetWindowBounds(window(), kWindowContentRgn, &content), noErr);
    // Centred over the whole screen: left (1024 - 400) / 2 = 312 and top (768 - 300) / 2 = 234;
    // adding 400 and 300 gives right 712 and bottom 534.
    EXPECT_EQ((std::vector<int>{content.left, content.top, content.right, content.bottom}),
              (std::vector<int>{312, 234, 712, 534}));
    EXPECT_TRUE(IsWindowVisible(window()));
    EXPECT_EQ(raised(Q_CLOSESPLASH, splashObject), 0);
    EXPECT_EQ(vessa::splash::SplashDialog(), nullptr);
}

// The version line (black on grey) shows on the default picture only.
TEST_F(Splash, VersionLineOnlyOnTheDefaultPicture) {
    struct Case {
        const char* name;
        bool custom;
        bool flag;
        uint32_t picture;
        bool versionLine;
    };
    // The green picture shows only when one is set and preferred as well; a preference with no
    // custom picture falls back to the blue default.
    const Case cases[] = {
        {"default, custom preferred", false, true, kBlue, true},
        {"default, custom not preferred", false, false, kBlue, true},
        {"custom, preferred", true, true, kGreen, false},
        {"custom, not preferred", true, false, kBlue, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.custom) addCustomPicture();
        EXPECT_EQ(raised(Q_SETCUSTOM, splashObject, {c.flag ? gqTrue : gqFalse}), 0);
        InputScript script;
        script.EndAt(5);
        EXPECT_EQ(raised(Q_OPENSPLASH, splashObject), 0);
        ASSERT_NE(vessa::splash::SplashDialog(), nullptr);
        EXPECT_EQ(pixel(10, 10), c.picture);
        EXPECT_EQ(pixel(399, 299), c.picture);
        if (c.versionLine) {
            // Lower limits rather than exact counts: how many of the 2158 pixels are black depends
            // on the glyphs, and blended edge pixels would count as neither colour.
            EXPECT_GT(versionPixels(kGrey), 1000);
            EXPECT_GT(versionPixels(kBlack), 20);
            // One column left of the box: the grey must not spill onto the picture.
            EXPECT_EQ(pixel(233, 285), c.picture);
        } else {
            // Every pixel of the box still belongs to the picture.
            EXPECT_EQ(versionPixels(c.picture), 166 * 13);
        }
        EXPECT_EQ(raised(Q_CLOSESPLASH, splashObject), 0);
        // Takes the picture away so that no later row or test starts with it.
        vessa::splash::SetSplashCustomPicture(nullptr);
    }
    // SETCUSTOM takes a BOOLEAN; an INTEGER 1 does not pass for true.
    EXPECT_EQ(raised(Q_SETCUSTOM, splashObject, {integer(1)}), qel::kRuntimeFailure);
}

// Opened at the start of the script, closed at tick 20: CLOSESPLASH returns 60 ticks after
// the opening, having redrawn the splash on an update that came meanwhile.
TEST_F(Splash, StaysUpItsMinimumTimeAndRedrawsOnUpdates) {
    InputScript script;
    uint32_t painted = 0, redrawn = 0;
    // Blackens the splash and then invalidates it, so that an update falls due. The pixel is read
    // in between to prove the black was there; without that, a blue pixel later would not show a
    // redraw.
    auto paintBlack = [&] {
        CGrafPtr saved = nullptr;
        GetGWorld(&saved, nullptr);
        SetGWorld(GetWindowPort(window()), nullptr);
        const Rect all{0, 0, 300, 400};
        const RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        PaintRect(&all);
        painted = pixel(10, 10);
        InvalWindowRect(window(), &all);
        SetGWorld(saved, nullptr);
    };
    // Ticks 30 and 40, in seconds. Both lie between the close at tick 20 and its return about tick
    // 60, so the redraw has to happen inside CLOSESPLASH's wait, within 10 ticks of the update.
    script.Call(30.0 / 60, paintBlack).Call(40.0 / 60, [&] { redrawn = pixel(10, 10); }).EndAt(5);
    EXPECT_EQ(raised(Q_OPENSPLASH, splashObject), 0);
    const uint32_t opened = TickCount();
    EXPECT_LE(opened, 1u);
    EXPECT_EQ(vessa::splash::SplashMinimumTick(), opened + 60);
    EventRecord event;
    // The empty event mask accepts no event, so this just lets the scripted time run on to tick
    // 20.
    WaitNextEvent(0, &event, 20 - opened, nullptr);
    EXPECT_EQ(TickCount(), 20u);
    EXPECT_EQ(raised(Q_CLOSESPLASH, splashObject), 0);
    EXPECT_EQ(TickCount(), opened + 60);
    EXPECT_EQ(painted, kBlack);
    EXPECT_EQ(redrawn, kBlue);
    // Closing again only waits out what is left: nothing.
    EXPECT_EQ(raised(Q_CLOSESPLASH, splashObject), 0);
    EXPECT_EQ(TickCount(), opened + 60);
}

// The About box ends on Return, Enter or Escape, pressed or repeating; other keys leave it
// up until the Escape the script presses at 1 s.
TEST_F(Splash, AboutBoxEndsOnReturnEnterOrEscape) {
    struct Case {
        const char* name;
        int scancode;
        KeyStroke stroke;
        bool ends;
    };
    const Case cases[] = {
        {"Return", SDL_SCANCODE_RETURN, KeyStroke::Down, true},
        {"Return repeating", SDL_SCANCODE_RETURN, KeyStroke::Repeat, true},
        {"Enter", SDL_SCANCODE_KP_ENTER, KeyStroke::Down, true},
        {"Escape", SDL_SCANCODE_ESCAPE, KeyStroke::Down, true},
        {"Escape repeating", SDL_SCANCODE_ESCAPE, KeyStroke::Repeat, true},
        {"A", SDL_SCANCODE_A, KeyStroke::Down, false},
        {"Tab", SDL_SCANCODE_TAB, KeyStroke::Down, false},
        {"Space repeating", SDL_SCANCODE_SPACE, KeyStroke::Repeat, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputScript script;
        // The key under test is down at 0.1 s and up at 0.15 s. A box it ends returns before 0.5
        // s, well clear of the Escape at 1 s, so the two endings cannot be confused even in the
        // Escape rows.
        script.Key(0.1, c.scancode, 0, c.stroke)
            .Key(0.15, c.scancode, 0, KeyStroke::Up)
            .TypeKey(1.0, SDL_SCANCODE_ESCAPE);
        script.EndAt(2);
        EXPECT_EQ(raised(Q_DOSPLASH, splashObject), 0);
        EXPECT_EQ(vessa::splash::SplashDialog(), nullptr);
        if (c.ends)
            EXPECT_LT(script.Now(), 0.5);
        else
            EXPECT_GE(script.Now(), 1.0);
    }
}

TEST_F(Splash, FilterTakesOnlyTheEndingKeys) {
    struct Case {
        EventKind what;
        UInt32 character;
        bool handled;
    };
    // The kind of event counts as well as the character: 0x0D is refused when it comes with keyUp
    // or mouseDown.
    const Case cases[] = {
        {keyDown, 0x0D, true}, {keyDown, 0x03, true},  {keyDown, 0x1B, true},
        {autoKey, 0x0D, true}, {autoKey, 0x1B, true},  {keyUp, 0x0D, false},
        {keyDown, 'a', false}, {keyDown, 0x09, false}, {mouseDown, 0x0D, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " " << c.character);
        EventRecord event{};
        event.what = c.what;
        // The low byte of a key event's message is the character and the next byte the key code.
        // The key code is the same in all rows, so the filter must mask it off and go by the
        // character: 0x240D counts as 0x0D.
        event.message = 0x2400 | c.character;
        // Starts at a value the filter does not set, so an untouched item shows; a handled key
        // must answer item 1.
        DialogItemIndex item = 7;
        EXPECT_EQ(vessa::splash::SplashModalFilterProc(nullptr, &event, &item), c.handled);
        EXPECT_EQ(item, c.handled ? 1 : 7);
    }
}

TEST_F(Splash, LoadingWithoutThePictureFails) {
    // Closing the file takes the dialog and the version string away along with the picture.
    // TearDown unloads once more after this, so UnloadSplash has to bear being called after a
    // failed load.
    vessa::splash::UnloadSplash();
    CloseResFile(file);
    file = kResFileNotOpened;
    EXPECT_EQ(vessa::splash::LoadSplash(), vessa::splash::kSplashMissing);
    // Without a picture the About box is a dialog of no size and returns on its key.
    InputScript script;
    script.TypeKey(0.1, SDL_SCANCODE_RETURN).EndAt(1);
    EXPECT_EQ(raised(Q_DOSPLASH, splashObject), 0);
}

TEST_F(Splash, VersionLineIsTheTitleAndTheVersionText) {
    // Only the "9.9" comes from kResources, as the string of 'STR#' 8000.
    EXPECT_EQ(vessa::splash::GetSoftwareVersion(), "Ostrel 4 Runtime - 9.9");
}

// A custom splash file: 512 bytes of header, then a picture record.
TEST_F(Splash, ReadsCustomPictureFiles) {
    std::string png = SolidPNG(4, 3, 0x00FF00);
    PicHandle made = nullptr;
    ASSERT_EQ(
        NewPictureFromPNG(std::span(reinterpret_cast<const unsigned char*>(png.data()), png.size()), &made),
        noErr);
    // The handle's block is the picture record itself; its bytes are copied out before KillPicture
    // frees it.
    std::string record(*reinterpret_cast<Handle>(made), GetHandleSize(reinterpret_cast<Handle>(made)));
    KillPicture(made);
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
    };
    // The header's content is not examined, only skipped, so any 512 bytes serve. In the last row
    // the ten zero bytes cover the record's size word and its frame, which makes the frame empty.
    const Case cases[] = {
        {"header and record", std::string(512, 'x') + record, true},
        {"header only", std::string(512, 'x'), false},
        {"short", "abc", false},
        {"record without the header", record, false},
        {"header and a record of no frame", std::string(512, 'x') + std::string(10, '\0') + "junk", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PicHandle picture = vessa::splash::ReadSplashPictureFile(folder.write("Player.pic", c.bytes));
        EXPECT_EQ(picture != nullptr, c.read);
        // Nothing to measure or dispose of, whether the row expected null or has just failed.
        if (picture == nullptr) continue;
        Rect frame;
        EXPECT_EQ(QDGetPictureBounds(picture, &frame), noErr);
        EXPECT_EQ(frame.right, 4);
        EXPECT_EQ(frame.bottom, 3);
        // The picture read belongs to the caller, who disposes of it.
        KillPicture(picture);
    }
    EXPECT_EQ(vessa::splash::ReadSplashPictureFile(folder.pathOf("missing.pic")), nullptr);
}
