// The sdl backend on a real X server (run under xvfb-run): a window shows a test
// pattern, which a screenshot of the X root window must find pixel for pixel.
// Fails, never skips, when there is no display or SDL cannot open a window.
#include <toolbox/display.h>
#include <toolbox/quickdraw.h>
#include <toolbox/text.h>
#include <toolbox/windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

// Xlib last: its macros (None, Bool, Status...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "x_screen.h"

using namespace toolbox::display;

namespace {

using x_screen::RgbOf;
using x_screen::XDisplayCloser;
using x_screen::XImageDestroyer;

// How long the screen may take to show what was drawn before the check fails; a pass never
// waits for it (a loaded machine can be slow to map and paint).
constexpr std::chrono::seconds kScreenDeadline{30};

// Paints four coloured quadrants and a line of text on a white strip.
void DrawTestPattern(CGrafPtr port) {
    SetPort(port);
    const RGBColor colours[] = {{0xFF00, 0, 0}, {0, 0xFF00, 0}, {0, 0, 0xFF00}, {0xFF00, 0xFF00, 0}};
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        SInt16 left = static_cast<SInt16>((quadrant % 2) * 100),
               top = static_cast<SInt16>((quadrant / 2) * 60);
        Rect box{top, left, static_cast<SInt16>(top + 60), static_cast<SInt16>(left + 100)};
        RGBForeColor(&colours[quadrant]);
        PaintRect(&box);
    }
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    TextSize(16);
    MoveTo(10, 145);
    DrawString(reinterpret_cast<const unsigned char*>("\x0COstrel on X!"));
    SetPort(nullptr);
}

} // namespace

TEST(SdlOnX, ScreenshotShowsTheFlushedWindow) {
    const char* displayName = std::getenv("DISPLAY");
    ASSERT_TRUE(displayName != nullptr && *displayName != 0) << "run under xvfb-run: DISPLAY is not set";
    ASSERT_EQ(UseBackend(BackendKind::Sdl), noErr) << "SDL could not start on the X display";
    ASSERT_EQ(CurrentBackend(), BackendKind::Sdl);

    std::unique_ptr<Display, XDisplayCloser> x(XOpenDisplay(nullptr));
    ASSERT_NE(x, nullptr);
    Window root = DefaultRootWindow(x.get());
    XWindowAttributes rootAttributes;
    XGetWindowAttributes(x.get(), root, &rootAttributes);
    std::vector<Rect> screens = ScreenRects();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.front().right - screens.front().left, rootAttributes.width);
    EXPECT_EQ(screens.front().bottom - screens.front().top, rootAttributes.height);

    const Rect content{50, 40, 210, 240}; // 200 × 160 at (40, 50)
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kPlainWindowClass, 0, &content, &window), noErr)
        << "SDL could not open a window";
    CGrafPtr port = GetWindowPort(window);
    DrawTestPattern(port);
    ShowWindow(window);

    // The window maps asynchronously: flush and look until the screen shows it.
    const int width = 200, height = 160;
    std::unique_ptr<XImage, XImageDestroyer> shot;
    int mismatches = -1;
    auto deadline = std::chrono::steady_clock::now() + kScreenDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
        QDFlushPortBuffer(port, nullptr);
        XSync(x.get(), False);
        shot.reset(XGetImage(x.get(), root, content.left, content.top, width, height, AllPlanes, ZPixmap));
        ASSERT_NE(shot, nullptr);
        mismatches = 0;
        for (int v = 0; v < height; ++v)
            for (int h = 0; h < width; ++h)
                mismatches +=
                    RgbOf(shot.get(), XGetPixel(shot.get(), h, v)) !=
                    (GetPortPixel(port, static_cast<SInt16>(h), static_cast<SInt16>(v)) & 0xFFFFFFu);
        if (mismatches == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(mismatches, 0) << "pixels of the screenshot that differ from the window's port";
    EXPECT_EQ(RgbOf(shot.get(), XGetPixel(shot.get(), 50, 30)), 0xFF0000u);
    EXPECT_EQ(RgbOf(shot.get(), XGetPixel(shot.get(), 150, 90)), 0xFFFF00u);

    // What SDL's renderer reads back is the port too.
    std::vector<std::uint32_t> presented;
    SInt16 presentedWidth = 0, presentedHeight = 0;
    ASSERT_EQ(ReadPresentedPixels(window, presented, presentedWidth, presentedHeight), noErr);
    ASSERT_EQ(presentedWidth, width);
    ASSERT_EQ(presentedHeight, height);
    EXPECT_EQ(presented[std::size_t(30) * width + 50] & 0xFFFFFFu, 0xFF0000u);

    // Moving the window moves what the screen shows.
    MoveWindow(window, 300, 200, false);
    QDFlushPortBuffer(port, nullptr);
    bool moved = false;
    deadline = std::chrono::steady_clock::now() + kScreenDeadline;
    while (!moved && std::chrono::steady_clock::now() < deadline) {
        QDFlushPortBuffer(port, nullptr);
        XSync(x.get(), False);
        shot.reset(XGetImage(x.get(), root, 300, 200, width, height, AllPlanes, ZPixmap));
        moved = shot != nullptr && RgbOf(shot.get(), XGetPixel(shot.get(), 50, 30)) == 0xFF0000u &&
                RgbOf(shot.get(), XGetPixel(shot.get(), 150, 90)) == 0xFFFF00u;
        if (!moved) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(moved);
    DisposeWindow(window);
}
