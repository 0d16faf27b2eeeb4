// A picture of the player window for runs without a display: when OSTREL_SNAPSHOT names a
// PNG file and the windows are headless, the window's pixels are written there once it
// shows, has nothing left to redraw and no transition is showing its passes (so after the
// opening transition), the path is
// printed on standard output and the player is asked to quit as SIGTERM asks it.
#pragma once

#include <toolbox/windows.h>

namespace player {

// Starts watching window for the picture (nothing without OSTREL_SNAPSHOT or with a display).
void startWindowSnapshot(WindowRef window);
// Stops watching.
void stopWindowSnapshot();

} // namespace player
