// The one event queue of the process and the wake-up that lets a waiting loop block
// without polling.
//
// The queue holds retained EventRefs in delivery order. Posting is safe from any
// thread; after the event is in, the poster writes the wake descriptor (an eventfd),
// which stays readable until a waiter drains it, so a post between a waiter's last look
// and its wait is never lost. The write is async-signal-safe: signal handlers wake
// waiters the same way.
#pragma once

#include "events/event_object.h"

#include <functional>

namespace toolbox::events {

using EventFilter = std::function<bool(EventRef)>;

// Queues the event (the queue takes its own reference) and wakes waiters.
void Enqueue(EventRef event, EventPriority priority = kEventPriorityStandard);
// Takes out the first queued event that accept takes; empty when none does.
EventHolder TakeFirst(const EventFilter& accept);
// A reference to the first queued event that accept takes, left in the queue.
EventHolder PeekFirst(const EventFilter& accept);
// Removes every queued event that remove takes, up to (not including) the first one stop takes.
void RemoveMatching(const EventFilter& remove, const EventFilter& stop = nullptr);
// Events in the queue.
std::size_t QueuedEventCount();

// Makes the wake descriptor readable; safe from any thread and from signal handlers.
void Wake();
// The wake descriptor (readable while a wake is pending); -1 when none could be made.
int WakeDescriptor();
// Drains pending wakes.
void ClearWake();

} // namespace toolbox::events
