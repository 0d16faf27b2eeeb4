// The player's process-wide state, read and written by its natives and its Carbon and
// Apple Event handlers. All of it lives on the main thread (the user interface runs only
// there), so it is held without locks.
#pragma once

#include <toolbox/types.h>

#include <cstdint>

namespace player {

// What a pending quit becomes once it can be carried out.
enum QuitState : int32_t {
    kNoQuit = 0,     // nothing pending
    kQuitAsked = 1,  // carried out with DOQUIT
    kQuitForced = 2, // carried out with QUIT
};

extern bool gRunning;                  // inside RUN's event loop
extern int32_t gQuitState;             // a QuitState
extern int32_t gRunningModalWindow;    // modal windows open: keys are passed on while above 0
extern int32_t gRunningBlockCallBacks; // callbacks blocked: mouse tracking stops while above 0
extern bool gMouseDown;                // a click in the window is being tracked: quits wait for its end
extern Point gWindowOffset;            // the project area's offset in full-screen mode 0, else (0, 0)
extern Rect gWindowAdjustment;         // the window frame's insets around its content

} // namespace player
