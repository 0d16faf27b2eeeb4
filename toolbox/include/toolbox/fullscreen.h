// Full screen (QuickTime's BeginFullScreen and EndFullScreen): a screen given over to the
// program, switched to another size when one is asked for.
//
// BeginFullScreen takes a screen (the main one when none is named): it hides the menu
// bar (unless fullScreenDontChangeMenuBar), hides the windows made with
// kWindowHideOnFullScreenAttribute, and when the size asked for differs from the
// screen's, makes the screen's rectangle that size (same top-left) until EndFullScreen.
// Under the sdl backend this changes the toolbox's desktop only: the real display keeps
// its mode (an X server under test has no other). A size change is a screen change: the
// program gets a display configuration notice ('cnfg') for it, and another at the end.
// Events flow throughout (fullScreenAllowEvents is how the toolbox always works).
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/types.h>

struct WindowRecord;

// Flags of BeginFullScreen and EndFullScreen.
enum : long {
    fullScreenHideCursor = 1,
    fullScreenAllowEvents = 2,
    fullScreenDontChangeMenuBar = 4,
    fullScreenPreflightSize = 8
};

// Gives the screen over. *desiredWidth and *desiredHeight (0 or null: the screen's size) are
// set to the size the screen has afterwards; with newWindow, a plain window covering the
// screen is made and shown. *restoreState receives what EndFullScreen needs. With
// fullScreenPreflightSize only the sizes are answered.
TOOLBOX_API OSErr BeginFullScreen(Ptr* restoreState, GDHandle device, SInt16* desiredWidth,
                                  SInt16* desiredHeight, WindowRecord** newWindow, RGBColor* eraseColor,
                                  long flags);
// Gives the screen back as it was; paramErr for a state that BeginFullScreen did not answer.
TOOLBOX_API OSErr EndFullScreen(Ptr restoreState, long flags);
