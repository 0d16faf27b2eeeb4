// Mouse tracking: the wait for the next mouse event that drags, resizes, box clicks and
// TrackMouseLocationWithOptions share.
#pragma once

#include <toolbox/carbon_events.h>

#include <functional>

namespace toolbox::events {

// Takes the next mouse event (press, release, move, drag) before the deadline, firing timers
// meanwhile: its result and global point, or kMouseTrackingTimedOut with where the mouse is.
MouseTrackingResult TrackMouseGlobal(UInt64 deadline, Point& where, UInt32& modifiers);
// Tracks until the button is released (no time-out); answers the global point of the release.
Point TrackUntilRelease(const std::function<void(Point)>& moved);

} // namespace toolbox::events
