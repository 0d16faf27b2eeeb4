// Appearance Manager: a program registers as a client of the system's look before it
// draws and unregisters when it ends. Our drawing always has that look, so registering
// only counts the clients (tests see that start-up and shut-down pair up).
//
// Theme drawing of the standard parts that programs draw themselves. A placard is the
// flat panel of a window's information strip (the player draws one along the bottom of
// its window): a face filled in the state's colour inside a one-pixel frame. The colours,
// as 16-bit QuickDraw components (grey levels, all three equal):
//
//   state     face     frame
//   active    0xDDDD   0x8888
//   inactive  0xEEEE   0xBBBB
//   pressed   0xBBBB   0x5555
//
// Drawing goes to the current port through its clip region; the pen and the colours
// are left as they were.
#pragma once

#include <toolbox/types.h>

TOOLBOX_API OSStatus RegisterAppearanceClient();
TOOLBOX_API OSStatus UnregisterAppearanceClient();

using ThemeDrawState = UInt32;
enum : ThemeDrawState { kThemeStateInactive = 0, kThemeStateActive = 1, kThemeStatePressed = 2 };

// Draws a placard over bounds (local coordinates of the current port); paramErr for a null
// rectangle or an unknown state, noErr (nothing drawn) for an empty rectangle.
TOOLBOX_API OSStatus DrawThemePlacard(const Rect* bounds, ThemeDrawState state);

// A saved drawing state of the current port: pen (size, mode), fore and back colours, the
// background pattern and the text settings (font, size, face, mode). States nest freely:
// each GetThemeDrawingState makes a new one that its SetThemeDrawingState(..., true) or
// DisposeThemeDrawingState releases; a released or forged state is refused (paramErr).
struct ThemeDrawingStateRecord;
using ThemeDrawingState = ThemeDrawingStateRecord*;
// Saves the current port's drawing state; paramErr when no port is current.
TOOLBOX_API OSStatus GetThemeDrawingState(ThemeDrawingState* state);
// Puts a saved state back into the current port, releasing it when disposeNow.
TOOLBOX_API OSStatus SetThemeDrawingState(ThemeDrawingState state, Boolean disposeNow);
TOOLBOX_API OSStatus DisposeThemeDrawingState(ThemeDrawingState state);

namespace toolbox::appearance {

// States made by GetThemeDrawingState and not yet released.
TOOLBOX_API int LiveDrawingStates();

// Registrations not yet matched by an unregistration.
TOOLBOX_API int ClientCount();

} // namespace toolbox::appearance
