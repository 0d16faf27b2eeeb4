// The classic Event Manager over the one queue: the classic form of scripted input,
// update and activation events, flushing, peeking, the key map and the button.
#include "event_support.h"

#include <toolbox/appleevents.h>
#include <toolbox/clock.h>
#include <toolbox/launch_events.h>
#include <toolbox/windows.h>

#include <csignal>

#include <SDL_keycode.h>
#include <SDL_scancode.h>

using namespace test;
using toolbox::events::InputScript;
using toolbox::events::KeyStroke;

namespace {

class ClassicEvents : public EventTest {};

// The next classic event that mask accepts, waiting at most a second for it.
EventRecord Next(EventMask mask = everyEvent) {
    EventRecord event;
    EXPECT_TRUE(WaitNextEvent(mask, &event, 60, nullptr)) << "no event came";
    return event;
}

// True when key code k is down in the key map.
bool KeyDown(const KeyMap keys, int keyCode) {
    return (keys[keyCode / 8] >> (keyCode % 8)) & 1;
}

} // namespace

// Scripted input arrives in classic form, in order, at its time.
TEST_F(ClassicEvents, ScriptedInputInClassicForm) {
    InputScript script;
    script.PressMouse(0.1, At(50, 60))
        .ReleaseMouse(0.2, At(52, 61))
        .Key(0.3, SDL_SCANCODE_A, KMOD_LSHIFT, KeyStroke::Down)
        .Key(0.35, SDL_SCANCODE_A, KMOD_LSHIFT, KeyStroke::Repeat)
        .Key(0.4, SDL_SCANCODE_A, KMOD_LSHIFT, KeyStroke::Up)
        .TypeKey(0.45, SDL_SCANCODE_KP_9)
        .Activate(0.5, false)
        .Activate(0.6, true)
        .EndAt(2);
    struct Expected {
        EventKind what;
        std::uintptr_t message;
        UInt32 when;
        Point where;
        EventModifiers modifiers;
    };
    const Expected expected[] = {
        {mouseDown, 0, 6, At(50, 60), 0},
        {mouseUp, 0, 12, At(52, 61), btnState},
        {keyDown, 0x0000 | 'A', 18, At(52, 61), shiftKey | btnState},
        {autoKey, 0x0000 | 'A', 21, At(52, 61), shiftKey | btnState},
        {keyUp, 0x0000 | 'A', 24, At(52, 61), shiftKey | btnState},
        {keyDown, 0x5C00 | '9', 27, At(52, 61), btnState},
        {keyUp, 0x5C00 | '9', 27, At(52, 61), btnState},
        {osEvt, suspendResumeMessage << 24, 30, At(52, 61), btnState},
        {osEvt, suspendResumeMessage << 24 | resumeFlag, 36, At(52, 61), btnState},
    };
    for (const Expected& want : expected) {
        EventRecord got = Next();
        SCOPED_TRACE(testing::Message() << "event " << got.what << " at tick " << got.when);
        EXPECT_EQ(got.what, want.what);
        EXPECT_EQ(got.message, want.message);
        EXPECT_EQ(got.when, want.when);
        EXPECT_EQ(got.where.h, want.where.h);
        EXPECT_EQ(got.where.v, want.where.v);
        EXPECT_EQ(got.modifiers, want.modifiers);
    }
}

// Showing a window activates it and asks for its update; the update stays until BeginUpdate takes it.
TEST_F(ClassicEvents, ActivationAndUpdates) {
    OwnedWindow window = MakeWindow(Rect{100, 100, 200, 300});
    ShowWindow(window.get());
    EventRecord event = Next(activMask);
    EXPECT_EQ(event.what, activateEvt);
    EXPECT_EQ(GetWindowFromEventMessage(&event), window.get());
    EXPECT_TRUE(event.modifiers & activeFlag);

    event = Next(updateMask);
    EXPECT_EQ(event.what, updateEvt);
    EXPECT_EQ(GetWindowFromEventMessage(&event), window.get());
    EXPECT_TRUE(EventAvail(updateMask, &event)) << "an update stays until it is taken over";
    BeginUpdate(window.get());
    EndUpdate(window.get());
    EXPECT_FALSE(GetNextEvent(updateMask, &event));

    Rect corner{0, 0, 10, 10};
    InvalWindowRect(window.get(), &corner);
    EXPECT_TRUE(GetNextEvent(updateMask, &event));
    ValidWindowRect(window.get(), &corner);
    EXPECT_FALSE(GetNextEvent(updateMask, &event));

    OwnedWindow second = MakeWindow(Rect{120, 120, 220, 320});
    ShowWindow(second.get());
    event = Next(activMask);
    EXPECT_EQ(GetWindowFromEventMessage(&event), window.get());
    EXPECT_FALSE(event.modifiers & activeFlag) << "the first window is deactivated first";
    event = Next(activMask);
    EXPECT_EQ(GetWindowFromEventMessage(&event), second.get());
    EXPECT_TRUE(event.modifiers & activeFlag);
}

// Disposing of a window takes the queued events about it away: none names a dead window.
TEST_F(ClassicEvents, DisposingRemovesTheWindowsEvents) {
    OwnedWindow first = MakeWindow(Rect{100, 100, 200, 300});
    ShowWindow(first.get());
    FlushEvents(everyEvent, 0);
    OwnedWindow second = MakeWindow(Rect{120, 120, 220, 320});
    ShowWindow(second.get());
    second.reset();
    EventRecord event;
    std::vector<bool> activations;
    while (GetNextEvent(activMask, &event)) {
        EXPECT_EQ(GetWindowFromEventMessage(&event), first.get());
        activations.push_back(event.modifiers & activeFlag);
    }
    EXPECT_EQ(activations, (std::vector<bool>{false, true})) << "deactivated for the second, active again";
}

// FlushEvents removes what its mask takes, up to the first event its stop mask takes.
TEST_F(ClassicEvents, FlushingAndPeeking) {
    InputScript script;
    script.TypeKey(0, SDL_SCANCODE_Q).PressMouse(0, At(5, 5)).TypeKey(0, SDL_SCANCODE_W).EndAt(1);
    EventRecord event;
    ASSERT_TRUE(GetNextEvent(0, &event) || true); // delivers the entries due at time 0
    ASSERT_TRUE(EventAvail(keyDownMask, &event));
    EXPECT_EQ(event.message & charCodeMask, 'q');

    FlushEvents(keyDownMask | keyUpMask, mDownMask);
    ASSERT_TRUE(EventAvail(keyDownMask, &event)) << "keys after the stopping press stay";
    EXPECT_EQ(event.message & charCodeMask, 'w');
    ASSERT_TRUE(EventAvail(everyEvent, &event));
    EXPECT_EQ(event.what, mouseDown);

    FlushEvents(0x38, 0);
    EXPECT_FALSE(EventAvail(keyDownMask | keyUpMask | autoKeyMask, &event));
    EXPECT_TRUE(EventAvail(mDownMask, &event));
    FlushEvents(6, 0);
    EXPECT_FALSE(EventAvail(mDownMask | mUpMask, &event));
}

// The key map follows keys by Mac key code, modifiers included (Ctrl as Command, Alt as Option).
TEST_F(ClassicEvents, KeyMap) {
    KeyMap keys;
    toolbox::events::SetKeyDown(0x37, true);
    GetKeys(keys);
    EXPECT_EQ(keys[6], 0x80);
    toolbox::events::SetKeyDown(0x37, false);

    InputScript script;
    script.Key(0.1, SDL_SCANCODE_LCTRL, KMOD_LCTRL, KeyStroke::Down)
        .Key(0.1, SDL_SCANCODE_LALT, KMOD_LCTRL | KMOD_LALT, KeyStroke::Down)
        .Key(0.2, SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LALT, KeyStroke::Down)
        .Key(0.3, SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LALT, KeyStroke::Up)
        .Key(0.4, SDL_SCANCODE_LALT, KMOD_LCTRL, KeyStroke::Up)
        .EndAt(1);
    EventRecord event = Next(keyDownMask);
    EXPECT_EQ((event.message & keyCodeMask) >> 8, 0x01u);
    EXPECT_EQ(event.modifiers & (cmdKey | optionKey), cmdKey | optionKey);
    GetKeys(keys);
    EXPECT_TRUE(KeyDown(keys, 0x37));
    EXPECT_TRUE(KeyDown(keys, 0x3A));
    EXPECT_TRUE(KeyDown(keys, 0x01));
    EXPECT_EQ(GetCurrentKeyModifiers(), UInt32(cmdKey | optionKey));
    Next(keyUpMask);
    WaitNextEvent(0, &event, 12, nullptr); // past the release of Alt
    GetKeys(keys);
    EXPECT_FALSE(KeyDown(keys, 0x01));
    EXPECT_FALSE(KeyDown(keys, 0x3A));
    EXPECT_TRUE(KeyDown(keys, 0x37));
}

// Button answers the hands; StillDown also looks for a release waiting in the queue.
TEST_F(ClassicEvents, ButtonAndStillDown) {
    InputScript script;
    script.PressMouse(0.1, At(20, 30)).ReleaseMouse(0.2, At(20, 30)).EndAt(1);
    EventRecord event = Next(mDownMask);
    EXPECT_TRUE(Button());
    EXPECT_TRUE(StillDown());
    EXPECT_EQ(GetCurrentEventButtonState(), 1u);
    WaitNextEvent(0, &event, 9, nullptr); // the release is queued, not taken
    EXPECT_FALSE(Button());
    EXPECT_FALSE(StillDown());
    EXPECT_EQ(GetCurrentEventButtonState(), 1u) << "the current event is still the press";
    Next(mUpMask);
    EXPECT_EQ(GetCurrentEventButtonState(), 0u);
    Point mouse;
    GetGlobalMouse(&mouse);
    EXPECT_EQ(mouse.h, 20);
    EXPECT_EQ(mouse.v, 30);
}

// GetNextEvent never waits, and a null event still tells where the mouse is.
TEST_F(ClassicEvents, GetNextEventDoesNotWait) {
    InputScript script;
    script.MoveMouse(0, At(7, 8)).EndAt(0);
    EventRecord event;
    EXPECT_FALSE(GetNextEvent(everyEvent, &event));
    EXPECT_EQ(event.what, nullEvent);
    EXPECT_EQ(event.where.h, 7);
    EXPECT_EQ(event.where.v, 8);
    EXPECT_EQ(TickCount(), 0u);
}

// Waits with an empty mask take nothing: a key, a click and a quit queued before twenty
// one-tick waits are all still there afterwards, while the waits let the time pass.
TEST_F(ClassicEvents, EmptyMaskTakesNothing) {
    InputScript script;
    script.PressMouse(0, At(20, 30)).ReleaseMouse(0, At(20, 30)).TypeKey(0, SDL_SCANCODE_A).EndAt(1);
    ASSERT_EQ(toolbox::events::InstallTerminationHandler(), noErr);
    std::raise(SIGTERM);
    for (int wait = 0; wait < 20; ++wait) {
        EventRecord event;
        EXPECT_FALSE(WaitNextEvent(0, &event, 1, nullptr));
        EXPECT_EQ(event.what, nullEvent);
    }
    EXPECT_EQ(TickCount(), 20u);
    std::vector<EventKind> kinds;
    EventRecord event;
    while (GetNextEvent(everyEvent, &event)) {
        kinds.push_back(event.what);
        if (event.what == kHighLevelEvent) {
            EXPECT_EQ(event.message, kCoreEventClass);
            EXPECT_EQ(UInt32(UInt16(event.where.v)) << 16 | UInt16(event.where.h), kAEQuitApplication);
            EXPECT_EQ(AEProcessAppleEvent(&event), errAEEventNotHandled);
        }
    }
    EXPECT_EQ(kinds, (std::vector<EventKind>{mouseDown, mouseUp, keyDown, keyUp, kHighLevelEvent}));
}
