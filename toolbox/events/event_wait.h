// The turn every waiting loop takes, and the wait itself.
//
// A loop runs, until it has what it waits for or its deadline passes:
//     ServiceLoop();  look for its event;  WaitForActivity(deadline);
// ServiceLoop delivers what fell due (script entries, a termination signal, the display
// backend's input) and fires due timers. WaitForActivity blocks until the deadline, the
// next timer or the next script entry, or a wake; under a script it moves the virtual
// clock instead of blocking.
#pragma once

#include "events/event_object.h"
#include "events/event_timers.h"

#include <functional>

namespace toolbox::events {

// The deadline timeout seconds from now (negative: kNever).
UInt64 DeadlineAfterSeconds(EventTimeout seconds);
// The deadline ticks from now.
UInt64 DeadlineAfterTicks(UInt32 ticks);

// Delivers what is due and fires due timers; runs callbacks, so call it with no lock held.
void ServiceLoop();
// Blocks (or moves virtual time) until something may have changed or the deadline passed.
void WaitForActivity(UInt64 deadline);

// Runs loop turns until take answers an event (answered) or the deadline passes (empty).
EventHolder WaitForEvent(UInt64 deadline, const std::function<EventHolder()>& take);

} // namespace toolbox::events
