// Full screen: another size switches the screen's rectangle until the end, the menu bar
// and the windows that hide on full screen go and come back.
#include "../windows/window_support.h"

#include <toolbox/carbon_events.h>
#include <toolbox/display.h>
#include <toolbox/fullscreen.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include <gtest/gtest.h>

namespace {

// Takes a headless display in and out of full screen and checks the screens' rectangles, the menu
// bar and the windows at each step. The fixture sets up a 1024 by 768 main screen with a 22-pixel
// menu bar and an 800 by 600 screen to its right. BeginFullScreen hands out a state and
// EndFullScreen takes that state to undo the switch, so a test ends each full screen it started
// before it starts another. Rectangles are written top, left, bottom, right: {0, 1024, 600, 1824}
// is 800 wide and 600 high.
class FullScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(toolbox::display::UseBackend(toolbox::display::BackendKind::Headless), noErr);
        const Rect screens[] = {{0, 0, 768, 1024}, {0, 1024, 600, 1824}};
        ASSERT_EQ(toolbox::display::ConfigureScreens(screens, 22), noErr);
    }
    // The main event queue outlives a test, so events left over from its windows would otherwise
    // reach the next one.
    void TearDown() override { FlushEventQueue(GetMainEventQueue()); }
};

} // namespace

TEST_F(FullScreen, AnotherSizeSwitchesTheScreenUntilTheEnd) {
    test::OwnedWindow floating = test::MakeWindow(Rect{50, 50, 100, 100}, kUtilityWindowClass, 0x06000009);
    test::OwnedWindow document = test::MakeWindow(Rect{100, 100, 200, 200});
    ShowWindow(floating.get());
    ShowWindow(document.get());
    Ptr state = nullptr;
    SInt16 width = 640, height = 480;
    ASSERT_EQ(
        BeginFullScreen(&state, GetMainDevice(), &width, &height, nullptr, nullptr, fullScreenAllowEvents),
        noErr);
    std::vector<Rect> screens = toolbox::display::ScreenRects();
    // The main screen shrinks from its top left corner, and the second keeps its place, leaving a
    // gap between 640 and 1024.
    EXPECT_TRUE(test::Same(screens[0], Rect{0, 0, 480, 640}));
    EXPECT_TRUE(test::Same(screens[1], Rect{0, 1024, 600, 1824}));
    EXPECT_EQ(GetMBarHeight(), 0);
    EXPECT_FALSE(IsWindowVisible(floating.get())) << "hidden on full screen";
    EXPECT_TRUE(IsWindowVisible(document.get()));

    ASSERT_EQ(EndFullScreen(state, 0), noErr);
    screens = toolbox::display::ScreenRects();
    EXPECT_TRUE(test::Same(screens[0], Rect{0, 0, 768, 1024}));
    EXPECT_EQ(GetMBarHeight(), 22);
    EXPECT_TRUE(IsWindowVisible(floating.get()));
    EXPECT_EQ(EndFullScreen(state, 0), paramErr) << "a state ends once";
}

// The screen's own size changes nothing but the menu bar; a second screen keeps the menu bar;
// preflight only answers the size.
TEST_F(FullScreen, SizesAndScreens) {
    Ptr state = nullptr;
    // Zero for both asks for the size the screen already has, and the call writes it back. A null
    // device stands for the main screen.
    SInt16 width = 0, height = 0;
    ASSERT_EQ(BeginFullScreen(&state, nullptr, &width, &height, nullptr, nullptr, 0), noErr);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_TRUE(test::Same(toolbox::display::ScreenRects()[0], Rect{0, 0, 768, 1024}));
    EndFullScreen(state, 0);

    GDHandle second = GetNextDevice(GetDeviceList());
    width = 400;
    height = 300;
    ASSERT_EQ(BeginFullScreen(&state, second, &width, &height, nullptr, nullptr, 0), noErr);
    // The left edge stays at 1024, so a width of 400 moves the right edge from 1824 to 1424.
    EXPECT_TRUE(test::Same(toolbox::display::ScreenRects()[1], Rect{0, 1024, 300, 1424}));
    EXPECT_EQ(GetMBarHeight(), 22);
    EndFullScreen(state, 0);
    EXPECT_TRUE(test::Same(toolbox::display::ScreenRects()[1], Rect{0, 1024, 600, 1824}));

    width = 320;
    height = 240;
    // Preflight starts nothing, so there is no state to end before the next BeginFullScreen.
    ASSERT_EQ(BeginFullScreen(&state, nullptr, &width, &height, nullptr, nullptr, fullScreenPreflightSize),
              noErr);
    EXPECT_TRUE(test::Same(toolbox::display::ScreenRects()[0], Rect{0, 0, 768, 1024}));

    // Passing the address of a window asks for one to be made. Width and height still hold 320 by
    // 240 here, and the window's content is expected to cover just that area.
    WindowRef cover = nullptr;
    ASSERT_EQ(BeginFullScreen(&state, nullptr, &width, &height, &cover, nullptr, 0), noErr);
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(IsWindowVisible(cover));
    Rect bounds;
    GetWindowBounds(cover, kWindowContentRgn, &bounds);
    EXPECT_TRUE(test::Same(bounds, Rect{0, 0, 240, 320}));
    EndFullScreen(state, 0);
    EXPECT_EQ(GetWindowPort(cover), nullptr) << "the window made for full screen goes with it";
}
