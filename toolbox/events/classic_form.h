// The classic form of queued Carbon events (EventRecord), and update events.
#pragma once

#include "events/event_object.h"

#include <toolbox/events.h>

namespace toolbox::events {

// Fills record with the event's classic form; false when it has none.
bool ClassicForm(EventRef event, EventRecord& record);
// True when the event has a classic form that mask accepts.
bool ClassicMatches(EventRef event, EventMask mask);
// A kEventWindowUpdate for the frontmost visible window with something to update; empty when none.
EventHolder MakeUpdateEvent();
// A kEventAppleEvent for the oldest Apple Event sent to this process, which stays queued in the
// Apple Event Manager until AEProcessAppleEvent takes it; empty when none waits.
EventHolder MakeAppleEventNotice();

} // namespace toolbox::events
