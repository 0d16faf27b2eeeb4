// A press, hold, drag and release in a window's content: the click reaches the window as
// 85 after the hit test, and tracking from there answers 8 every 0.02 s while the mouse
// rests, 5 with port-local points when it moves and 2 at the release, while a 1/60 s timer
// fires on every tick.
#include "event_support.h"

#include <toolbox/clock.h>
#include <toolbox/quickdraw.h>

using namespace test;
using toolbox::events::InputScript;

namespace {

// Scripts one mouse gesture against a window and follows it through the window's events into a
// tracking loop run inside the content-click handler. That loop nests in the application loop, so
// tracking steps and timer ticks are recorded side by side in virtual time, and the handler itself
// quits the application loop once the button is up. The checks then compare both records with the
// script's times.
class MouseTracking : public EventTest {};

struct Tracked {
    MouseTrackingResult result;
    Point where;
    double at;
};

} // namespace

TEST_F(MouseTracking, PressHoldDragRelease) {
    InputScript script;
    script.PressMouse(0.1, At(150, 160))
        .MoveMouse(0.5, At(170, 190))
        .ReleaseMouse(0.7, At(170, 190))
        .EndAt(1);
    OwnedWindow window = MakeWindow(Rect{100, 100, 300, 400}, kDocumentWindowClass, 0x0200001F);
    ShowWindow(window.get());
    CGrafPtr port = GetWindowPort(window.get());
    SetPort(port);
    SetOrigin(-10, -20); // port-local points follow the origin
    SetPort(nullptr);

    std::vector<UInt32> ticks;
    ScopedTimer timer(0, 1.0 / 60, [&] { ticks.push_back(TickCount()); });
    std::vector<UInt32> kinds;
    std::vector<Tracked> tracked;
    ScopedHandler handler(
        GetWindowEventTarget(window.get()),
        WindowKinds({kEventWindowHitTest, kEventWindowClickContentRgn, kEventWindowHandleContentClick}),
        [&](auto, EventRef event) -> OSStatus {
            kinds.push_back(GetEventKind(event));
            // Declining the hit test and the content-region click lets the window's handling go on
            // to send the content click, the one kind answered here.
            if (GetEventKind(event) != kEventWindowHandleContentClick) return eventNotHandledErr;
            while (GetCurrentEventButtonState() & 1) {
                Tracked step{};
                EXPECT_EQ(TrackMouseLocationWithOptions(port, 0, 0.02, &step.where, nullptr, &step.result),
                          noErr);
                step.at = script.Now();
                tracked.push_back(step);
                if (step.result == kMouseTrackingMouseUp) break;
            }
            QuitApplicationEventLoop();
            return noErr;
        });
    RunApplicationEventLoop();

    EXPECT_EQ(kinds, (std::vector<UInt32>{kEventWindowHitTest, kEventWindowClickContentRgn,
                                          kEventWindowHandleContentClick}));
    // Time-outs at 0.12, 0.14 and on to 0.48 s make 19; the one due at 0.5 s gives way to the
    // move. Then 0.52 to 0.68 s make 9 more, and the release takes the step at 0.7 s.
    ASSERT_EQ(tracked.size(), 19u + 1 + 9 + 1);
    for (std::size_t index = 0; index < 19; ++index) {
        EXPECT_EQ(tracked[index].result, kMouseTrackingTimedOut);
        EXPECT_NEAR(tracked[index].at, 0.12 + 0.02 * double(index), 1e-9);
        // Global h 150 less the window's left edge at 100 is 50, and the origin's h of -10 makes
        // it 40; v is likewise 160 - 100 - 20 = 40.
        EXPECT_EQ(tracked[index].where.h, 150 - 100 - 10);
        EXPECT_EQ(tracked[index].where.v, 160 - 100 - 20);
    }
    EXPECT_EQ(tracked[19].result, kMouseTrackingMouseDragged);
    EXPECT_DOUBLE_EQ(tracked[19].at, 0.5);
    EXPECT_EQ(tracked[19].where.h, 170 - 100 - 10);
    EXPECT_EQ(tracked[19].where.v, 190 - 100 - 20);
    for (std::size_t index = 20; index < 29; ++index)
        EXPECT_EQ(tracked[index].result, kMouseTrackingTimedOut);
    EXPECT_EQ(tracked[29].result, kMouseTrackingMouseUp);
    EXPECT_DOUBLE_EQ(tracked[29].at, 0.7);

    ASSERT_EQ(ticks.size(), 43u) << "ticks 0 to 42, the release at 0.7 s being tick 42";
    for (std::size_t index = 0; index < ticks.size(); ++index)
        EXPECT_EQ(ticks[index], index);
}
