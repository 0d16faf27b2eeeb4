// Wheel events from input scripts: the delta (positive away from the user), the axis and
// the window under the pointer, as the application's handler receives them.
#include "event_support.h"

#include <optional>

using namespace test;
using toolbox::events::InputScript;

namespace {

using Wheels = EventTest;

// Each case installs a handler on the application target, scripts one turn of the wheel and runs
// the application loop. The handler copies the event's parameters into one of these records and
// quits the loop, which gives control back to the test. The record is then compared with what was
// scripted. The start values matter: a parameter that can't be read leaves its field as it was.
struct WheelSeen {
    SInt32 delta = 0;
    // No case uses 99, so an axis that was never delivered fails the comparison.
    UInt16 axis = 99;
    std::optional<WindowRef> window; // nothing when the event had no window
    Point where{};
};

TEST_F(Wheels, ScriptedTurnsReachTheApplication) {
    OwnedWindow window = MakeWindow(Rect{100, 100, 300, 400});
    ShowWindow(window.get());
    struct Case {
        const char* name;
        Point where;
        SInt32 delta;
        UInt16 axis;
        bool overWindow;
    };
    // The window spans 100 to 400 across and 100 to 300 down. The point (390, 290) is therefore
    // still inside, ten pixels from both far edges, and (600, 500) is outside.
    const Case cases[] = {
        {"away from the user over the window", At(150, 150), 3, kEventMouseWheelAxisY, true},
        {"towards the user", At(150, 150), -2, kEventMouseWheelAxisY, true},
        {"to the right", At(390, 290), 1, kEventMouseWheelAxisX, true},
        {"over the desktop", At(600, 500), 1, kEventMouseWheelAxisY, false},
    };
    for (const Case& c : cases) {
        std::vector<WheelSeen> seen;
        ScopedHandler handler(GetApplicationEventTarget(), {{kEventClassMouse, kEventMouseWheelMoved}},
                              [&](EventHandlerCallRef, EventRef event) {
                                  WheelSeen wheel;
                                  GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr,
                                                    sizeof wheel.delta, nullptr, &wheel.delta);
                                  GetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis,
                                                    nullptr, sizeof wheel.axis, nullptr, &wheel.axis);
                                  GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr,
                                                    sizeof wheel.where, nullptr, &wheel.where);
                                  WindowRef under = nullptr;
                                  // The status decides, not the pointer: window stays empty when
                                  // the parameter is absent, which is what the desktop case
                                  // expects.
                                  if (GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr,
                                                        sizeof under, nullptr, &under) == noErr)
                                      wheel.window = under;
                                  seen.push_back(wheel);
                                  // The script has no end time here, so this call is what lets
                                  // RunApplicationEventLoop return.
                                  QuitApplicationEventLoop();
                                  return OSStatus{noErr};
                              });
        InputScript script;
        script.Wheel(0.1, c.where, c.delta, c.axis);
        RunApplicationEventLoop();
        // This must stop the test on failure, since the lines below index seen[0]. It also catches
        // a turn that is delivered twice.
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_EQ(seen[0].delta, c.delta) << c.name;
        EXPECT_EQ(seen[0].axis, c.axis) << c.name;
        EXPECT_EQ(seen[0].where.h, c.where.h) << c.name;
        EXPECT_EQ(seen[0].where.v, c.where.v) << c.name;
        EXPECT_EQ(seen[0].window.has_value(), c.overWindow) << c.name;
        // A failed EXPECT doesn't stop the test, so the optional is checked again before it is
        // dereferenced.
        if (c.overWindow && seen[0].window) {
            EXPECT_EQ(*seen[0].window, window.get()) << c.name;
        }
    }
}

} // namespace
