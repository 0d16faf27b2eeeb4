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

namespace toolbox::appearance {

// Registrations not yet matched by an unregistration.
TOOLBOX_API int ClientCount();

} // namespace toolbox::appearance
