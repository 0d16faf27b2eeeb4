// The player window's state (run_window_state.h).
#include "run_window_state.h"

#include <toolbox/display.h>

#include "../application/player_state.h"

namespace player {

// The state is built on the first call and every later call returns the same object, so a change
// through one reference is seen by all callers.
RunWindowState& runWindow() {
    static RunWindowState state;
    return state;
}

Rect mainContentArea() {
    Rect area = (*GetMainDevice())->bounds;
    area.top = static_cast<SInt16>(area.top + GetMBarHeight());
    // The insets are signed edges of a frame around empty content at the origin: a top of -22
    // moves the area down 22, a bottom of 1 moves it up 1.
    area.top = static_cast<SInt16>(area.top - gWindowAdjustment.top);
    area.left = static_cast<SInt16>(area.left - gWindowAdjustment.left);
    area.bottom = static_cast<SInt16>(area.bottom - gWindowAdjustment.bottom);
    area.right = static_cast<SInt16>(area.right - gWindowAdjustment.right);
    return area;
}

} // namespace player
