// Scripted presses in a window's content reach the control under them first: 13 for the primary
// button, 12 for the secondary button or a Control-click, with the mouse-down's parameters;
// unhandled there, or over no active control, the press goes on as 85.
#include "../events/event_support.h"

#include <toolbox/controls.h>

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <string>

using namespace test;
using toolbox::events::InputScript;

namespace {

constexpr Rect kContent{100, 100, 300, 400}; // port (0, 0) is global (100, 100)
constexpr Rect kPaneBounds{10, 20, 60, 120}; // global (120, 110)-(220, 160)

class ControlClicks : public EventTest {
  protected:
    // Runs the event loop until a one-shot timer quits it. The tests stop at 0.5, after their last
    // scripted input and before the script's end at 1.
    static void RunUntil(double seconds) {
        ScopedTimer stop(seconds, 0, [] { QuitApplicationEventLoop(); });
        RunApplicationEventLoop();
    }
};

} // namespace

// Each case builds a new window and pane, plays one press at global (150, 130) and compares the
// text both handlers appended. That point is (50, 30) in the port, inside the pane's 20 to 120 by
// 10 to 60.
TEST_F(ControlClicks, PressesGoToTheControlFirst) {
    struct Case {
        const char* name;
        UInt16 button;
        bool superHeld;        // Super is the Control modifier
        bool handled;          // the control's handler takes the click
        bool inactive;         // the control is deactivated first
        std::string expected;  // what the handlers saw
        // Stays 0 in the inactive case, where the pane's handler never runs.
        EventMouseButton mbtn; // the 'mbtn' the control saw, when it saw one
    };
    const Case cases[] = {
        {"primary", kEventMouseButtonPrimary, false, true, false, "control 13 at 150,130 1; ", 1},
        {"secondary", kEventMouseButtonSecondary, false, true, false, "control 12 at 150,130 1; ", 2},
        {"control-click", kEventMouseButtonPrimary, true, true, false, "control 12 at 150,130 1; ", 1},
        {"unhandled", kEventMouseButtonPrimary, false, false, false, "control 13 at 150,130 1; window 85; ",
         1},
        {"inactive", kEventMouseButtonPrimary, false, true, true, "window 85; ", 0},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        InputScript script;
        // The key goes down at 0.05 and up at 0.2, so the modifier is held over the whole press
        // from 0.1 to 0.15.
        if (entry.superHeld) script.Key(0.05, SDL_SCANCODE_LGUI, KMOD_LGUI, toolbox::events::KeyStroke::Down);
        script.PressMouse(0.1, At(150, 130), entry.button)
            .ReleaseMouse(0.15, At(150, 130), entry.button)
            .EndAt(1);
        if (entry.superHeld) script.Key(0.2, SDL_SCANCODE_LGUI, 0, toolbox::events::KeyStroke::Up);
        // The standard handler is what turns a raw mouse-down into the control and content clicks
        // recorded here.
        OwnedWindow window = MakeWindow(kContent, kDocumentWindowClass, kWindowStandardHandlerAttribute);
        ControlRef pane = nullptr;
        ASSERT_EQ(CreateUserPaneControl(window.get(), &kPaneBounds, 0, &pane), noErr);
        // An inactive control is passed over, so the press should reach the window although the
        // pane's handler would have taken it.
        if (entry.inactive) DeactivateControl(pane);
        ShowWindow(window.get());
        std::string seen;
        EventMouseButton button = 0;
        // Declared after the window and the variables it captures, so it is destroyed before them
        // at the end of each case.
        ScopedHandler onPane(GetControlEventTarget(pane),
                             {{kEventClassControl, kEventControlClick},
                              {kEventClassControl, kEventControlContextualMenuClick}},
                             [&](auto, EventRef event) {
                                 // The location arrives in global coordinates: the expected text
                                 // says 150,130 and not the port's 50,30.
                                 Point where{};
                                 UInt32 clicks = 0;
                                 GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr,
                                                   sizeof where, nullptr, &where);
                                 GetEventParameter(event, kEventParamClickCount, typeUInt32, nullptr,
                                                   sizeof clicks, nullptr, &clicks);
                                 GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr,
                                                   sizeof button, nullptr, &button);
                                 seen += "control " + std::to_string(GetEventKind(event)) + " at " +
                                         std::to_string(where.h) + "," + std::to_string(where.v) + " " +
                                         std::to_string(clicks) + "; ";
                                 // Returning eventNotHandledErr is what lets the press go on to
                                 // the window as 85; noErr ends it at the control.
                                 return entry.handled ? OSStatus{noErr} : OSStatus{eventNotHandledErr};
                             });
        // Appends to the same string as the pane's handler, so the text also proves that the
        // control came first.
        ScopedHandler onWindow(GetWindowEventTarget(window.get()),
                               WindowKinds({kEventWindowHandleContentClick}), [&](auto, EventRef event) {
                                   seen += "window " + std::to_string(GetEventKind(event)) + "; ";
                                   return OSStatus{noErr};
                               });
        RunUntil(0.5);
        EXPECT_EQ(seen, entry.expected);
        // A Control-click still reports button 1, the one really pressed, although its event kind
        // is 12 as for the secondary button.
        EXPECT_EQ(button, entry.mbtn);
    }
}

// A press beside every control goes straight on as 85.
TEST_F(ControlClicks, PressBesideTheControls) {
    InputScript script;
    // Global (350, 250) is (250, 150) in the port: inside the content, but beyond the pane's right
    // edge at 120 and bottom edge at 60.
    script.PressMouse(0.1, At(350, 250)).ReleaseMouse(0.15, At(350, 250)).EndAt(1);
    OwnedWindow window = MakeWindow(kContent, kDocumentWindowClass, kWindowStandardHandlerAttribute);
    ControlRef pane = nullptr;
    ASSERT_EQ(CreateUserPaneControl(window.get(), &kPaneBounds, 0, &pane), noErr);
    ShowWindow(window.get());
    // Counters, not flags, so that a press delivered twice would fail too.
    int controlClicks = 0, contentClicks = 0;
    ScopedHandler onPane(GetControlEventTarget(pane), {{kEventClassControl, kEventControlClick}},
                         [&](auto, auto) {
                             ++controlClicks;
                             return OSStatus{noErr};
                         });
    ScopedHandler onWindow(GetWindowEventTarget(window.get()), WindowKinds({kEventWindowHandleContentClick}),
                           [&](auto, auto) {
                               ++contentClicks;
                               return OSStatus{noErr};
                           });
    RunUntil(0.5);
    EXPECT_EQ(controlClicks, 0);
    EXPECT_EQ(contentClicks, 1);
}

// The secondary button does not work the frame: a right press on the title bar drags nothing and
// the loop goes on.
TEST_F(ControlClicks, SecondaryPressOnTheFrameDoesNothing) {
    InputScript script;
    // Height 90 is above the content's top at 100, which puts the press on the title bar. If it
    // dragged, the move by (30, 30) would take the content's top-left to (130, 130).
    script.PressMouse(0.1, At(250, 90), kEventMouseButtonSecondary)
        .MoveMouse(0.2, At(280, 120))
        .ReleaseMouse(0.3, At(280, 120), kEventMouseButtonSecondary)
        .EndAt(1);
    OwnedWindow window = MakeWindow(kContent, kDocumentWindowClass, 0x0200001F);
    ShowWindow(window.get());
    // Returning from here is part of the test: a press that started tracking must not keep the
    // loop from its timer.
    RunUntil(0.5);
    Rect content{};
    GetWindowBounds(window.get(), kWindowContentRgn, &content);
    EXPECT_TRUE(Same(content, kContent));
}
