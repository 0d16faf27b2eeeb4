// The player window's Carbon event handler (window_events.cpp): window events become
// messages to the window object, which gApplication's GETWINDOW answers for the window's
// reference constant (0).
#pragma once

#include <toolbox/carbon_events.h>
#include <toolbox/windows.h>

namespace player {

// Installs the handler on the window for its event kinds; null when that fails.
EventHandlerRef installWindowEventHandler(WindowRef window);

} // namespace player
