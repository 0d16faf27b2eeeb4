// WaitMouseUp and WaitMouseMoved under an input script: they move virtual time (one tick per
// WaitMouseUp), take the release out of the queue, answer at once with the button up, and stop
// the program with a message when the script runs out while they wait. The secondary button:
// its own 'mbtn' and chord bit, unseen by Button, a Control-click for classic calls. The close
// box released with Option closes every window of its class through 74.
#include "event_support.h"

#include <toolbox/clock.h>

#include <SDL_keycode.h>
#include <SDL_scancode.h>

using namespace test;
using toolbox::events::InputScript;
using toolbox::events::KeyStroke;

namespace {

constexpr Rect kContent{100, 100, 300, 400};

class MouseWaits : public EventTest {
  protected:
    static void RunUntil(double seconds) {
        ScopedTimer stop(seconds, 0, [] { QuitApplicationEventLoop(); });
        RunApplicationEventLoop();
    }
    // Runs body inside the handling of a content click at (150, 160).
    static void OnContentClick(WindowRef window, double until, const std::function<void()>& body) {
        ScopedHandler click(GetWindowEventTarget(window), WindowKinds({kEventWindowHandleContentClick}),
                            [&](auto, auto) {
                                body();
                                return OSStatus{noErr};
                            });
        RunUntil(until);
    }
};

} // namespace

TEST_F(MouseWaits, WaitMouseUpMovesOneTickAtATime) {
    InputScript script;
    script.PressMouse(0.1, At(150, 160))
        .MoveMouse(0.3, At(170, 180))
        .ReleaseMouse(0.5, At(170, 180))
        .EndAt(2);
    OwnedWindow window = MakeWindow(kContent, kDocumentWindowClass, kWindowStandardHandlerAttribute);
    ShowWindow(window.get());
    int waits = 0;
    double ended = 0;
    Point last{};
    bool releaseLeft = true;
    OnContentClick(window.get(), 1, [&] {
        while (WaitMouseUp()) {
            ++waits;
            GetGlobalMouse(&last);
        }
        ended = script.Now();
        EventRecord event;
        releaseLeft = EventAvail(mUpMask, &event);
    });
    EXPECT_GE(ended, 0.5);
    EXPECT_LT(ended, 0.5 + 1.5 / 60);
    EXPECT_GE(waits, 22) << "about a tick per call over 0.4 s";
    EXPECT_LE(waits, 25);
    EXPECT_EQ(last.h, 170) << "the move was seen while held";
    EXPECT_FALSE(releaseLeft) << "the release was taken";
    double before = script.Now();
    EXPECT_FALSE(WaitMouseUp()) << "the button is up";
    EXPECT_EQ(script.Now(), before) << "no wait with the button up";
}

TEST_F(MouseWaits, WaitMouseMoved) {
    const struct {
        const char* name;
        Point move;   // at 0.2
        Point far;    // at 0.3, when it is reached before the release
        bool moved;   // the answer
        double until; // when it answers
    } cases[] = {
        {"2 pixels is not a move, 3 is", At(152, 158), At(153, 160), true, 0.3},
        {"released without moving", At(151, 161), At(151, 161), false, 0.4},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        InputScript script;
        script.PressMouse(0.1, At(150, 160))
            .MoveMouse(0.2, entry.move)
            .MoveMouse(0.3, entry.far)
            .ReleaseMouse(0.4, entry.far)
            .EndAt(1);
        OwnedWindow window = MakeWindow(kContent, kDocumentWindowClass, kWindowStandardHandlerAttribute);
        ShowWindow(window.get());
        bool moved = !entry.moved;
        double answered = 0;
        OnContentClick(window.get(), 0.8, [&] {
            moved = WaitMouseMoved(At(150, 160));
            answered = script.Now();
        });
        EXPECT_EQ(moved, entry.moved);
        EXPECT_DOUBLE_EQ(answered, entry.until);
    }
}

using MouseWaitsDeathTest = MouseWaits;

// A wait for a release the script never brings stops the program with a message.
TEST_F(MouseWaitsDeathTest, ScriptRunningOutStopsTheWait) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            InputScript script;
            script.PressMouse(0.1, At(5, 5)).EndAt(0.2);
            RunCurrentEventLoop(0.15);
            while (WaitMouseMoved(At(5, 5))) {
            }
        },
        "the input script ended at 0.200 s and a loop waits for input forever");
}

// The secondary button: down and up with 'mbtn' 2 and chord bit 1; Button() does not see it;
// a classic call takes it as a Control-click.
TEST_F(MouseWaits, SecondaryButton) {
    InputScript script;
    script.PressMouse(0.1, At(20, 30), kEventMouseButtonSecondary)
        .ReleaseMouse(0.2, At(20, 30), kEventMouseButtonSecondary)
        .EndAt(1);
    const EventTypeSpec presses[] = {{kEventClassMouse, kEventMouseDown}, {kEventClassMouse, kEventMouseUp}};
    EventRef event = nullptr;
    ASSERT_EQ(ReceiveNextEvent(2, presses, 1, false, &event), noErr);
    EventMouseButton button = 0;
    UInt32 chord = 0;
    GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr, sizeof button, nullptr,
                      &button);
    GetEventParameter(event, kEventParamMouseChord, typeUInt32, nullptr, sizeof chord, nullptr, &chord);
    EXPECT_EQ(GetEventKind(event), kEventMouseDown);
    EXPECT_EQ(button, kEventMouseButtonSecondary);
    EXPECT_EQ(chord, 2u);
    EXPECT_FALSE(Button()) << "Button is the primary button's";
    EventRecord classic;
    ASSERT_TRUE(GetNextEvent(mDownMask, &classic));
    EXPECT_EQ(classic.what, mouseDown);
    EXPECT_NE(classic.modifiers & controlKey, 0) << "a Control-click to classic code";
    ASSERT_EQ(ReceiveNextEvent(2, presses, 1, true, &event), noErr);
    GetEventParameter(event, kEventParamMouseChord, typeUInt32, nullptr, sizeof chord, nullptr, &chord);
    EXPECT_EQ(GetEventKind(event), kEventMouseUp);
    EXPECT_EQ(chord, 0u);
    ReleaseEvent(event);
}

// The close box released with Option held sends 74, which closes every visible window of the
// class (72 to each); the plain close box still sends 72 alone.
TEST_F(MouseWaits, CloseBoxWithOptionClosesAllOfTheClass) {
    InputScript script;
    script.Key(0.05, SDL_SCANCODE_LALT, KMOD_LALT, KeyStroke::Down)
        .PressMouse(0.1, At(115, 89))
        .ReleaseMouse(0.15, At(115, 89))
        .Key(0.2, SDL_SCANCODE_LALT, 0, KeyStroke::Up)
        .EndAt(1);
    OwnedWindow back = MakeWindow(Rect{400, 400, 500, 600}, kDocumentWindowClass, 0x0200001F);
    OwnedWindow utility = MakeWindow(Rect{50, 600, 100, 700}, kUtilityWindowClass, 0x0200001F);
    OwnedWindow front = MakeWindow(kContent, kDocumentWindowClass, 0x0200001F);
    for (WindowRef window : {back.get(), utility.get(), front.get()})
        ShowWindow(window);
    std::vector<UInt32> kinds;
    ScopedHandler onFront(GetWindowEventTarget(front.get()),
                          WindowKinds({kEventWindowClose, kEventWindowCloseAll}), [&](auto, EventRef event) {
                              kinds.push_back(GetEventKind(event));
                              return eventNotHandledErr;
                          });
    RunUntil(0.5);
    EXPECT_EQ(kinds, (std::vector<UInt32>{kEventWindowCloseAll, kEventWindowClose}));
    EXPECT_EQ(GetWindowPort(front.release()), nullptr);
    EXPECT_EQ(GetWindowPort(back.release()), nullptr);
    EXPECT_NE(GetWindowPort(utility.get()), nullptr) << "another class stays";
}
