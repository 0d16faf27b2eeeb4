// The Apple Events the toolbox sends to this process: made addressed to it, sent through the
// queue of events to this process (self_queue.cpp) and disposed of.
#pragma once

#include <toolbox/appleevents.h>

#include <span>

namespace toolbox::appleevents {

// An event of the core class addressed to this process.
OSErr MakeEventToSelf(AEEventID eventID, AppleEvent* event);
// Keeps event only when status is noErr; disposes it otherwise.
OSErr KeepOnSuccess(OSErr status, AppleEvent* event);
// Sends a made event to this process (queued) and disposes it; a failure to make it
// (made is not noErr) is answered instead.
OSStatus SendToSelf(OSErr made, AppleEvent& event);

// Posts the display configuration notice, one entry per screen that changed.
OSStatus PostDisplayConfigurationEvent(std::span<const DisplayChange> changes);

} // namespace toolbox::appleevents
