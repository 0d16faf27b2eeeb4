// The input as the user's hands left it, the input as of the current event, and the one
// translation from Linux input (SDL scancodes, global mouse points) into queued events
// that the SDL backend and input scripts share.
#pragma once

#include "events/event_object.h"

#include <toolbox/input_script.h>

namespace toolbox::events {

// ---- The hands ----

Point MouseNow();
bool ButtonNow();
UInt16 ModifiersNow();

// ---- The current event: updated whenever a loop takes an input event from the queue ----

void NoteEventTaken(EventRef event);
UInt32 CurrentEventButtons();
UInt16 CurrentEventModifiers();

// ---- Translation: each updates the hands and queues the matching Carbon event ----

// The mouse moved to a global point: kEventMouseMoved, or kEventMouseDragged while pressed.
void PostMouseMoved(Point where);
// A button (primary unless said) went down or up at a global point: kEventMouseDown/Up with
// the button, the chord of buttons held and the click count.
void PostMouseButton(Point where, bool down, EventMouseButton button = kEventMouseButtonPrimary);
// True for a mouse press or release of the primary button (the only one classic calls, tracking
// and Button see); false for the secondary button's and for other events.
bool IsPrimaryPressOrRelease(EventRef event);
// The wheel turned over a global point: kEventMouseWheelMoved with the axis, the delta
// (positive away from the user or to the right) and the window under the point.
void PostMouseWheel(Point where, SInt32 delta, UInt16 axis);
// A key (SDL scancode and modifier bits) went down, repeated or up: a raw key event with the
// Mac key code, modifiers and character, or kEventRawKeyModifiersChanged for a modifier key.
void PostKeyStroke(int scancode, UInt16 sdlModifiers, KeyStroke stroke);
// The application came to the front or went behind: kEventAppActivated/Deactivated.
void PostApplicationActivation(bool active);
// True while the application is the active one.
bool ApplicationActive();

// Lifts every key and the button and forgets the click count (end of a script).
void ResetInput();

} // namespace toolbox::events
