// The Apple Events the toolbox itself posts to the program: the launch event, quit on
// SIGTERM, and the display configuration notice after a screen change. They go through
// the Apple Event Manager's queue of events sent to the process itself.
#pragma once

#include <toolbox/types.h>

#include <string>
#include <vector>

namespace toolbox::events {

// One screen as the display configuration notice describes it.
struct DisplayState {
    Rect bounds;      // the device rectangle, global coordinates
    UInt16 flags = 0; // 0x800 for the main screen
};

OSStatus PostOpenApplicationEvent();
OSStatus PostOpenDocumentsEvent(const std::vector<std::string>& paths);
OSStatus PostQuitApplicationEvent();
// One record per screen that changed: its state before and after.
OSStatus PostDisplayConfigurationEvent(const std::vector<DisplayState>& before,
                                       const std::vector<DisplayState>& after);

} // namespace toolbox::events
