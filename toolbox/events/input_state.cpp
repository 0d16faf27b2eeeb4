// The hands' input state, the current event's, and the translation of mouse, key and
// activation input into queued events.
#include "events/input_state.h"

#include "events/event_queue.h"

#include <toolbox/carbon_events.h>
#include <toolbox/clock.h>
#include <toolbox/events.h>
#include <toolbox/keyboard.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include "keyboard/us_layout.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace toolbox::events {

namespace {

// Two presses this close in pixels (each axis) and ticks make a multiple click.
constexpr int kClickSlop = 4;
// Counted inclusively: a press exactly 30 ticks after the last one still continues the series.
constexpr UInt32 kDoubleClickTicks = 30;
constexpr UInt32 kKeyThresholdTicks = 30;

// One record holds two views of the input. The hands' fields change as soon as input is posted,
// while the current event's fields change when an event is taken from the queue, so the second
// view can lag behind the first. The mutex guards both.
struct InputState {
    std::mutex mutex;
    Point mouse;
    bool button = false;    // the primary button
    bool secondary = false; // the secondary button
    UInt16 modifiers = 0;
    // One bit for each of 128 key codes: key code 50 is bit 2 of byte 6.
    UInt8 keys[16] = {};
    bool active = true; // the application is in front
    UInt32 lastClickTicks = 0;
    Point lastClick;
    // Zero means no press has been counted since the start or the last reset, so the next press
    // counts as 1 whatever lastClick and lastClickTicks still hold.
    UInt32 clickCount = 0;
    // As of the current event.
    UInt32 currentButtons = 0;
    UInt16 currentModifiers = 0;
};

// The caller takes the mutex itself. It is not recursive, so code that holds it must not call
// MouseNow, ButtonNow or another function here that locks it again.
InputState& Input() {
    static InputState state;
    return state;
}

// Call with the lock held and a key code below 128; a larger one would index past the 16 bytes of
// the map.
void SetKeyBit(InputState& state, UInt8 keyCode, bool down) {
    UInt8 mask = static_cast<UInt8>(1u << (keyCode % 8));
    if (down)
        state.keys[keyCode / 8] |= mask;
    else
        state.keys[keyCode / 8] &= static_cast<UInt8>(~mask);
}

// The modifier keys in the key map follow the modifier bits (left keys stand for both sides).
void SyncModifierKeys(InputState& state) {
    using namespace toolbox::keyboard;
    // Each call both sets and clears, so a released modifier disappears from the map too.
    // PostKeyStroke depends on this, because it never sets a modifier's bit directly.
    SetKeyBit(state, kKeyCodeCommand, state.modifiers & cmdKey);
    SetKeyBit(state, kKeyCodeShift, state.modifiers & shiftKey);
    SetKeyBit(state, kKeyCodeCapsLock, state.modifiers & alphaLock);
    SetKeyBit(state, kKeyCodeOption, state.modifiers & optionKey);
    SetKeyBit(state, kKeyCodeControl, state.modifiers & controlKey);
}

// The window under a global point, for the events' window parameter.
WindowRef WindowUnder(Point where) {
    WindowRef window = nullptr;
    FindWindow(where, &window);
    return window;
}

// The chord of buttons held: bit 0 primary, bit 1 secondary. Lock held.
UInt32 Chord(const InputState& state) {
    // With both buttons held the chord is 3; with the secondary button alone it is 2.
    return (state.button ? 1u : 0u) | (state.secondary ? 2u : 0u);
}

// Queues a mouse event of the kind with the state given.
void QueueMouseEvent(UInt32 kind, Point where, UInt16 modifiers, UInt32 buttons, UInt32 clickCount,
                     EventMouseButton button = kEventMouseButtonPrimary) {
    // Call without the input lock: the window lookup and the queue are other subsystems, and the
    // callers copy what they need from the state beforehand.
    EventHolder event = MakeEvent(kEventClassMouse, kind);
    SetParameter(event.get(), kEventParamMouseLocation, typeQDPoint, where);
    SetParameter(event.get(), kEventParamKeyModifiers, typeUInt32, UInt32(modifiers));
    SetParameter(event.get(), kEventParamMouseButton, typeMouseButton, button);
    SetParameter(event.get(), kEventParamMouseChord, typeUInt32, buttons);
    // Moves and drags pass a count of 0, which is left out of the event.
    if (kind == kEventMouseDown || kind == kEventMouseUp)
        SetParameter(event.get(), kEventParamClickCount, typeUInt32, clickCount);
    // The window is the one under the point when the event is queued, not when it is taken. Over
    // no window the parameter is missing, so a reader must allow for that.
    if (WindowRef window = WindowUnder(where); window != nullptr)
        SetParameter(event.get(), kEventParamWindowRef, typeWindowRef, window);
    Enqueue(event.get());
}

} // namespace

Point MouseNow() {
    std::lock_guard guard(Input().mutex);
    return Input().mouse;
}

bool ButtonNow() {
    std::lock_guard guard(Input().mutex);
    return Input().button;
}

UInt16 ModifiersNow() {
    std::lock_guard guard(Input().mutex);
    return Input().modifiers;
}

bool ApplicationActive() {
    std::lock_guard guard(Input().mutex);
    return Input().active;
}

// Input events carry the state they were made in: buttons in the chord, modifiers in 'kmod'.
void NoteEventTaken(EventRef event) {
    if (event == nullptr) return;
    // Both values are read before the lock is taken. An event that lacks one of them leaves the
    // stored value alone: a raw key event carries modifiers but no chord, so the current buttons
    // stay as the last mouse event left them.
    UInt32 buttons = 0, modifiers = 0;
    bool hasButtons = GetParameter(event, kEventParamMouseChord, typeUInt32, buttons);
    bool hasModifiers = GetParameter(event, kEventParamKeyModifiers, typeUInt32, modifiers);
    std::lock_guard guard(Input().mutex);
    if (hasButtons) Input().currentButtons = buttons;
    if (hasModifiers) Input().currentModifiers = static_cast<UInt16>(modifiers);
}

UInt32 CurrentEventButtons() {
    std::lock_guard guard(Input().mutex);
    return Input().currentButtons;
}

UInt16 CurrentEventModifiers() {
    std::lock_guard guard(Input().mutex);
    return Input().currentModifiers;
}

bool IsPrimaryPressOrRelease(EventRef event) {
    if (event->eventClass != kEventClassMouse ||
        (event->kind != kEventMouseDown && event->kind != kEventMouseUp))
        return false;
    // A press or release without a button parameter counts as primary, because this default stays
    // when nothing is read.
    EventMouseButton button = kEventMouseButtonPrimary;
    GetParameter(event, kEventParamMouseButton, typeMouseButton, button);
    return button == kEventMouseButtonPrimary;
}

void PostMouseWheel(Point where, SInt32 delta, UInt16 axis) {
    UInt16 modifiers;
    UInt32 buttons;
    {
        // The position, modifiers and chord are handled under one lock, so the event describes a
        // single moment. The lock is released before the window lookup and the queueing below.
        std::lock_guard guard(Input().mutex);
        Input().mouse = where;
        modifiers = Input().modifiers;
        buttons = Chord(Input());
    }
    EventHolder event = MakeEvent(kEventClassMouse, kEventMouseWheelMoved);
    SetParameter(event.get(), kEventParamMouseLocation, typeQDPoint, where);
    SetParameter(event.get(), kEventParamKeyModifiers, typeUInt32, UInt32(modifiers));
    SetParameter(event.get(), kEventParamMouseChord, typeUInt32, buttons);
    SetParameter(event.get(), kEventParamMouseWheelAxis, typeMouseWheelAxis, axis);
    SetParameter(event.get(), kEventParamMouseWheelDelta, typeSInt32, delta);
    if (WindowRef window = WindowUnder(where); window != nullptr)
        SetParameter(event.get(), kEventParamWindowRef, typeWindowRef, window);
    Enqueue(event.get());
}

void PostMouseMoved(Point where) {
    UInt16 modifiers;
    UInt32 chord;
    {
        std::lock_guard guard(Input().mutex);
        Input().mouse = where;
        modifiers = Input().modifiers;
        chord = Chord(Input());
    }
    // Either button turns a move into a drag: holding just the secondary one gives chord 2, which
    // is not 0.
    QueueMouseEvent(chord != 0 ? kEventMouseDragged : kEventMouseMoved, where, modifiers, chord, 0);
}

// Counts a press as the next click of a series when it comes soon enough near the last one.
void PostMouseButton(Point where, bool down, EventMouseButton button) {
    UInt16 modifiers;
    UInt32 clicks, chord;
    {
        InputState& state = Input();
        std::lock_guard guard(state.mutex);
        // A reference, so the comparison and the store below act on the flag of the button in
        // question.
        bool& held = button == kEventMouseButtonSecondary ? state.secondary : state.button;
        // A report that changes neither the button nor the position queues nothing and does not
        // count as another click.
        if (held == down && state.mouse.h == where.h && state.mouse.v == where.v) return;
        state.mouse = where;
        held = down;
        modifiers = state.modifiers;
        if (down) {
            // Only presses touch the click series. The position and time are stored anew at each
            // press, so each press is compared with the one before it, not with the first of the
            // series.
            UInt32 now = TickCount();
            bool near = std::abs(where.h - state.lastClick.h) <= kClickSlop &&
                        std::abs(where.v - state.lastClick.v) <= kClickSlop;
            // Nearby presses at ticks 100, 125 and 150 count 1, 2 and 3; one at 181 comes 31 ticks
            // after the last and starts again at 1. The unsigned subtraction stays right when the
            // tick counter wraps around: from 0xFFFFFFFB to 5 is 10 ticks.
            state.clickCount = state.clickCount > 0 && near && now - state.lastClickTicks <= kDoubleClickTicks
                                   ? state.clickCount + 1
                                   : 1;
            state.lastClickTicks = now;
            state.lastClick = where;
        }
        // A release reports the count of the latest press, since releases leave the count
        // unchanged.
        clicks = state.clickCount;
        // Taken after the flag was updated, so a press includes its own button in the chord and a
        // release no longer does.
        chord = Chord(state);
    }
    QueueMouseEvent(down ? kEventMouseDown : kEventMouseUp, where, modifiers, chord, clicks, button);
}

// Keys become raw key events with the Mac key code, modifiers and plain character.
void PostKeyStroke(int scancode, UInt16 sdlModifiers, KeyStroke stroke) {
    int keyCode = toolbox::keyboard::ScancodeToKeyCode(scancode);
    // A scancode with no Mac key code is dropped whole, before the stored modifiers are touched.
    if (keyCode == toolbox::keyboard::kNoKeyCode) return;
    UInt16 modifiers = toolbox::keyboard::ModifiersFromSdl(sdlModifiers);
    // Caps Lock is tested by name alongside the modifier key codes, so that it too reports a
    // modifier change rather than a key press.
    bool isModifier =
        toolbox::keyboard::IsModifierKeyCode(keyCode) || keyCode == toolbox::keyboard::kKeyCodeCapsLock;
    {
        InputState& state = Input();
        std::lock_guard guard(state.mutex);
        // The stroke's modifier bits replace the stored ones outright, so a change that was missed
        // earlier is corrected by the next mapped key.
        state.modifiers = modifiers;
        // A repeat keeps the key's bit set; only Up clears it. Modifier keys are left to the sync
        // below.
        if (!isModifier) SetKeyBit(state, static_cast<UInt8>(keyCode), stroke != KeyStroke::Up);
        SyncModifierKeys(state);
    }
    // A modifier's event carries the new modifier state alone, with no key code or character, and
    // is the same for press and release.
    if (isModifier) {
        EventHolder event = MakeEvent(kEventClassKeyboard, kEventRawKeyModifiersChanged);
        SetParameter(event.get(), kEventParamKeyModifiers, typeUInt32, UInt32(modifiers));
        Enqueue(event.get());
        return;
    }
    UInt32 kind = stroke == KeyStroke::Down     ? kEventRawKeyDown
                  : stroke == KeyStroke::Repeat ? kEventRawKeyRepeat
                                                : kEventRawKeyUp;
    char character =
        static_cast<char>(toolbox::keyboard::LookUpKey(static_cast<UInt8>(keyCode), modifiers).character);
    EventHolder event = MakeEvent(kEventClassKeyboard, kind);
    SetParameter(event.get(), kEventParamKeyCode, typeUInt32, UInt32(keyCode));
    SetParameter(event.get(), kEventParamKeyModifiers, typeUInt32, UInt32(modifiers));
    SetParameter(event.get(), kEventParamKeyMacCharCodes, typeChar, character);
    Enqueue(event.get());
}

void PostApplicationActivation(bool active) {
    {
        std::lock_guard guard(Input().mutex);
        // Being told the same state twice queues one event, not two.
        if (Input().active == active) return;
        Input().active = active;
    }
    EventHolder event = MakeEvent(kEventClassApplication, active ? kEventAppActivated : kEventAppDeactivated);
    Enqueue(event.get());
}

// The mouse position survives the reset. The last click's place and time may stay as well, because
// a click count of 0 keeps them from being used. Events already queued are not removed.
void ResetInput() {
    InputState& state = Input();
    std::lock_guard guard(state.mutex);
    state.button = false;
    state.secondary = false;
    state.modifiers = 0;
    std::memset(state.keys, 0, sizeof state.keys);
    state.active = true;
    state.clickCount = 0;
    state.currentButtons = 0;
    state.currentModifiers = 0;
}

// Changes the key map alone, without an event and without touching the modifier bits. For a
// modifier key the change lasts until the next mapped stroke syncs the map again.
void SetKeyDown(UInt8 keyCode, bool down) {
    std::lock_guard guard(Input().mutex);
    // The mask keeps the index inside the map: 200 becomes 72, which is bit 0 of byte 9.
    SetKeyBit(Input(), static_cast<UInt8>(keyCode & 0x7F), down);
}

// The modifier bits stay as they are, so the next mapped key stroke puts any modifiers it reports
// back into the map.
void ClearKeyMap() {
    std::lock_guard guard(Input().mutex);
    std::memset(Input().keys, 0, sizeof Input().keys);
}

} // namespace toolbox::events

using namespace toolbox::events;

void GetKeys(KeyMap keys) {
    if (keys == nullptr) return;
    std::lock_guard guard(Input().mutex);
    // The size comes from the stored map, so the caller's buffer must have room for 16 bytes.
    std::memcpy(keys, Input().keys, sizeof Input().keys);
}

Boolean Button() {
    return ButtonNow();
}

void GetGlobalMouse(Point* mouse) {
    if (mouse != nullptr) *mouse = MouseNow();
}

// The mouse in the current port's local coordinates.
void GetMouse(Point* mouse) {
    if (mouse == nullptr) return;
    *mouse = MouseNow();
    GlobalToLocal(mouse);
}

// Answers the modifiers as the hands hold them now; GetCurrentEventKeyModifiers answers those of
// the last event taken that carried any.
UInt32 GetCurrentKeyModifiers() {
    return ModifiersNow();
}

UInt32 GetCurrentEventButtonState() {
    return CurrentEventButtons();
}

UInt32 GetCurrentEventKeyModifiers() {
    return CurrentEventModifiers();
}

// The same limit PostMouseButton counts with, so a program that times clicks itself agrees with
// the events' click counts.
UInt32 GetDblTime() {
    return kDoubleClickTicks;
}

UInt32 LMGetKeyThresh() {
    return kKeyThresholdTicks;
}
