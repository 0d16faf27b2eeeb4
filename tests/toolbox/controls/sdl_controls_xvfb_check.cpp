// Controls under the sdl backend on an X server (run under xvfb-run): a user pane drawn by its
// handler on the window's update shows in a screenshot of the X root window (and the content
// beside it stays white), an XTest left click on it arrives as kEventControlClick and a right
// click as kEventControlContextualMenuClick. Fails, never skips, when there is no display or
// SDL cannot open a window.
#include "../events/event_support.h"

#include <toolbox/controls.h>
#include <toolbox/quickdraw.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

// Xlib last: its macros (None, Bool, Status...) would break the headers above.
#include "../display/x_screen.h"

#include <X11/extensions/XTest.h>

using namespace test;
using namespace toolbox::display;
using x_screen::RgbOf;
using x_screen::XDisplayCloser;
using x_screen::XImageDestroyer;

namespace {

constexpr Rect kContent{100, 150, 300, 450}; // 300 × 200 at (150, 100)
constexpr Rect kPane{30, 20, 130, 220};      // global (170, 130)-(370, 230)
constexpr std::uint32_t kPainted = 0x2080C0, kWhite = 0xFFFFFF;

} // namespace

TEST(SdlControlsOnX, PaneDrawsAndTakesBothButtons) {
    std::string failure;
    std::unique_ptr<Display, XDisplayCloser> x = x_screen::OpenXTestDisplay(failure);
    ASSERT_NE(x, nullptr) << failure;
    ASSERT_EQ(UseBackend(BackendKind::Sdl), noErr) << "SDL could not start on the X display";

    OwnedWindow window = MakeWindow(kContent, kDocumentWindowClass, 0x0200001F);
    ASSERT_NE(window, nullptr);
    ControlRef pane = nullptr;
    ASSERT_EQ(CreateUserPaneControl(window.get(), &kPane, 0, &pane), noErr);
    bool drawn = false;
    std::string clicks;
    ScopedHandler draw(GetControlEventTarget(pane), {{kEventClassControl, kEventControlDraw}},
                       [&](auto, auto) {
                           const RGBColor colour{0x2000, 0x8000, 0xC000};
                           RGBForeColor(&colour);
                           PaintRect(&kPane);
                           QDFlushPortBuffer(GetWindowPort(window.get()), nullptr);
                           drawn = true;
                           return OSStatus{noErr};
                       });
    ScopedHandler click(
        GetControlEventTarget(pane),
        {{kEventClassControl, kEventControlClick}, {kEventClassControl, kEventControlContextualMenuClick}},
        [&](auto, EventRef event) {
            clicks += std::to_string(GetEventKind(event)) + " ";
            return OSStatus{noErr};
        });
    ShowWindow(window.get());
    SelectWindow(window.get());

    // Once the pane is drawn, XTest clicks it with the left button, then with the right one; the
    // loop ends when both arrived, or after 30 s (a loaded machine can be slow to draw).
    int stage = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    ScopedTimer drive(0.05, 0.05, [&] {
        if (stage < 2 && (stage == 0 ? drawn : !clicks.empty())) {
            unsigned int button = stage == 0 ? 1 : 3;
            XTestFakeMotionEvent(x.get(), -1, 250, 180, CurrentTime);
            XTestFakeButtonEvent(x.get(), button, True, CurrentTime);
            XTestFakeButtonEvent(x.get(), button, False, CurrentTime);
            XFlush(x.get());
            ++stage;
        }
        if ((stage == 2 && clicks.size() > 3) || std::chrono::steady_clock::now() > deadline)
            QuitApplicationEventLoop();
    });
    RunApplicationEventLoop();

    EXPECT_TRUE(drawn) << "the window's update drew the pane";
    EXPECT_EQ(clicks, "13 12 ") << "left, then right button";

    XSync(x.get(), False);
    std::unique_ptr<XImage, XImageDestroyer> shot(XGetImage(
        x.get(), DefaultRootWindow(x.get()), kContent.left, kContent.top, 300, 200, AllPlanes, ZPixmap));
    ASSERT_NE(shot, nullptr);
    int mismatches = 0;
    for (int v = 0; v < 200; v += 5)
        for (int h = 0; h < 300; h += 5) {
            Point local{static_cast<SInt16>(v), static_cast<SInt16>(h)};
            mismatches += RgbOf(shot.get(), XGetPixel(shot.get(), h, v)) !=
                          (PtInRect(local, &kPane) ? kPainted : kWhite);
        }
    EXPECT_EQ(mismatches, 0) << "the pane, and only the pane, shows its colour";
}
