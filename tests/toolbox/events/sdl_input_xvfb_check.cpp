// Real input under the sdl backend on an X server (run under xvfb-run): an XTest click
// reaches the window's content-click handler (85) at its global point, an XTest key with
// Control arrives as the Mac key with Command, and the window, drawn by its handler on
// its update event, shows in a screenshot of the X root window. Fails, never skips, when
// there is no display or SDL cannot open a window.
#include "event_support.h"

#include <toolbox/quickdraw.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

// Xlib last: its macros (None, Bool, Status...) would break the headers above.
#include "../display/x_screen.h"

#include <X11/keysym.h>

using namespace test;
using namespace toolbox::display;
using x_screen::XDisplayCloser;
using x_screen::XImageDestroyer;

namespace {

constexpr Rect kContent{100, 150, 300, 450}; // 300 × 200 at (150, 100)
constexpr std::uint32_t kPainted = 0x2080C0;

// What the handlers saw.
struct Received {
    bool drawn = false;
    Point click{-1, -1};
    UInt32 keyCode = 0, modifiers = 0;
    bool keyed = false;
};

} // namespace

TEST(SdlInputOnX, ClickKeyAndUpdateReachTheHandlers) {
    std::string failure;
    std::unique_ptr<Display, XDisplayCloser> x = x_screen::OpenXTestDisplay(failure);
    ASSERT_NE(x, nullptr) << failure;
    ASSERT_EQ(UseBackend(BackendKind::Sdl), noErr) << "SDL could not start on the X display";

    OwnedWindow window = MakeWindow(kContent, kDocumentWindowClass, 0x0200001F);
    ASSERT_NE(window, nullptr);
    CGrafPtr port = GetWindowPort(window.get());
    Received received;
    ScopedHandler draw(GetWindowEventTarget(window.get()), WindowKinds({kEventWindowDrawContent}),
                       [&](auto, auto) -> OSStatus {
                           SetPort(port);
                           const RGBColor colour{0x2000, 0x8000, 0xC000};
                           RGBForeColor(&colour);
                           Rect whole{0, 0, 200, 300};
                           PaintRect(&whole);
                           SetPort(nullptr);
                           QDFlushPortBuffer(port, nullptr);
                           received.drawn = true;
                           return noErr;
                       });
    ScopedHandler click(GetWindowEventTarget(window.get()), WindowKinds({kEventWindowHandleContentClick}),
                        [&](auto, EventRef event) -> OSStatus {
                            GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr,
                                              sizeof received.click, nullptr, &received.click);
                            return noErr;
                        });
    ScopedHandler keys(GetApplicationEventTarget(), {{kEventClassKeyboard, kEventRawKeyDown}},
                       [&](auto, EventRef event) -> OSStatus {
                           GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, 4, nullptr,
                                             &received.keyCode);
                           GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, 4, nullptr,
                                             &received.modifiers);
                           received.keyed = true;
                           return noErr;
                       });
    ShowWindow(window.get());
    SelectWindow(window.get());

    // Once the window is drawn, XTest clicks at (250, 200) and types Control-K; the loop ends when
    // both have arrived, or after 30 s (a loaded machine can be slow to draw).
    int stage = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    ScopedTimer drive(0.05, 0.05, [&] {
        if (stage == 0 && received.drawn) {
            XTestFakeMotionEvent(x.get(), -1, 250, 200, CurrentTime);
            XTestFakeButtonEvent(x.get(), 1, True, CurrentTime);
            XTestFakeButtonEvent(x.get(), 1, False, CurrentTime);
            XFlush(x.get());
            stage = 1;
        } else if (stage == 1 && received.click.h >= 0) {
            KeyCode control = XKeysymToKeycode(x.get(), XK_Control_L), k = XKeysymToKeycode(x.get(), XK_k);
            XTestFakeKeyEvent(x.get(), control, True, CurrentTime);
            XTestFakeKeyEvent(x.get(), k, True, CurrentTime);
            XTestFakeKeyEvent(x.get(), k, False, CurrentTime);
            XTestFakeKeyEvent(x.get(), control, False, CurrentTime);
            XFlush(x.get());
            stage = 2;
        }
        if ((stage == 2 && received.keyed) || std::chrono::steady_clock::now() > deadline)
            QuitApplicationEventLoop();
    });
    RunApplicationEventLoop();

    EXPECT_TRUE(received.drawn) << "the update event reached the draw handler";
    EXPECT_EQ(received.click.h, 250) << "the content click's global point";
    EXPECT_EQ(received.click.v, 200);
    EXPECT_TRUE(received.keyed);
    EXPECT_EQ(received.keyCode, 0x28u) << "K's Mac key code";
    EXPECT_EQ(received.modifiers, UInt32(cmdKey)) << "Control as Command";

    Window root = DefaultRootWindow(x.get());
    XSync(x.get(), False);
    std::unique_ptr<XImage, XImageDestroyer> shot(
        XGetImage(x.get(), root, kContent.left, kContent.top, 300, 200, AllPlanes, ZPixmap));
    ASSERT_NE(shot, nullptr);
    int mismatches = 0;
    for (int v = 0; v < 200; v += 7)
        for (int h = 0; h < 300; h += 7) {
            unsigned long pixel = XGetPixel(shot.get(), h, v);
            std::uint32_t rgb =
                static_cast<std::uint32_t>((pixel & shot->red_mask) >> 16 << 16 |
                                           (pixel & shot->green_mask) >> 8 << 8 | (pixel & shot->blue_mask));
            mismatches += rgb != kPainted;
        }
    EXPECT_EQ(mismatches, 0) << "the drawn window shows on the screen";
}
