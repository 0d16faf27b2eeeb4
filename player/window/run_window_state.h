// The player window's process-wide state: one window per process, made by INITIALIZEDATA
// and disposed of by TERMINATEDATA, read by the layout, the display modes, the event
// handler and the mouse tracking. Main thread only, so held without locks.
//
// The regions are in the window port's local coordinates once ADJUSTWINDOW has laid the
// window out (the project area's top-left is then (0, 0)); the shape and caption of the
// shaped mode are relative to the content's top-left, as the window manager asks for them.
#pragma once

#include <toolbox/carbon_events.h>
#include <toolbox/gworld.h>
#include <toolbox/regions.h>
#include <toolbox/windows.h>

#include <cstdint>

#include "qel/machine.h"

namespace player {

// The mode before the first display change.
inline constexpr int32_t kNoDisplayChosen = -99999;
// Height of the strip along the window's bottom.
inline constexpr SInt16 kStripHeight = 15;

struct RunWindowState {
    WindowRef window = nullptr;             // the player window, or null
    uint32_t windowId = 0;                  // its handle-table id (the stage's ONSCREEN)
    bool floating = false;                  // made as a floating utility window
    int32_t displayFlag = kNoDisplayChosen; // the current display mode
    Ptr fullScreenState = nullptr;          // BeginFullScreen's restore state while full screen is on
    Rect windowRect{};                      // global content rectangle that picks the next mode's screen
    RgnHandle caption = nullptr;            // shaped mode: the part that drags the window
    RgnHandle shape = nullptr;              // shaped mode: the window's outline
    RgnHandle border = nullptr;             // the window outside project area and strip
    RgnHandle centre = nullptr;             // the project area
    RgnHandle progress = nullptr;           // the strip along the bottom
    RgnHandle temporary = nullptr;          // scratch of the update
    CGrafPtr savedPort = nullptr;           // saved by FRAME, restored by UNFRAME
    GDHandle savedDevice = nullptr;
    EventHandlerRef handler = nullptr; // the window's event handler
    bool growing = false;              // a resize or zoom click is being handled
    bool trackingFailed = false;       // a message failed while a click was tracked
};

// The one window state of the process.
RunWindowState& runWindow();

// The main screen's area below the menu bar less the frame's insets: the largest content
// rectangle whose frame fits under the menu bar.
Rect mainContentArea();

// The live player window; kRuntimeFailure when there is none.
WindowRef playerWindow(qel::Machine* machine);
// Makes the live player window's port current (kRuntimeFailure without one).
void makeWindowPortCurrent(qel::Machine* machine);

} // namespace player
