// The player's process-wide state, read and written by its natives and its Carbon and
// Apple Event handlers. All of it lives on the main thread (the user interface runs only
// there), so it is held without locks.
#pragma once

#include <toolbox/types.h>

#include <cstdint>
#include <functional>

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

// Screen changes the player makes itself (full screen begun or ended) come back later as
// display configuration notices, after the display change has already placed the window for
// the new screens; such a notice must not move the window a second time. The player notes
// each such change (a screen's rectangle before and after) and the notice's handler takes
// it off again instead of moving windows. Only the last few are kept, in case a notice
// never comes.
//
// Runs change and notes every screen whose rectangle it changed.
void makeOwnScreenChange(const std::function<void()>& change);
// True, and forgets it, when before -> after is a change the player noted itself.
bool takeOwnScreenChange(const Rect& before, const Rect& after);

} // namespace player
