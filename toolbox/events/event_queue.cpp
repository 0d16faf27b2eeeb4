// The event queue: posting, taking, peeking and flushing, and the eventfd that wakes
// waiting loops.
#include "events/event_queue.h"

#include "events/event_targets.h"

#include <atomic>
#include <deque>
#include <mutex>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace toolbox::events {

namespace {

// The window event hooks, installed while the program loads (see InstallWindowEventHooks):
// a program that links the static toolbox and queues events has them.
const bool installedWithQueue = (InstallWindowEventHooks(), true);

struct Queue {
    std::mutex mutex;
    std::deque<EventRef> events; // each holds one reference of the queue's

    ~Queue() {
        for (EventRef event : events)
            ReleaseEvent(event);
    }
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

// The eventfd, made once; kept in an atomic so that signal handlers read it safely.
std::atomic<int> wakeDescriptor{-2};

// Makes the eventfd on first use (-1 when the system refuses one).
int EnsureWakeDescriptor() {
    int descriptor = wakeDescriptor.load(std::memory_order_acquire);
    if (descriptor != -2) return descriptor;
    static std::once_flag once;
    std::call_once(once, [] {
        wakeDescriptor.store(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC), std::memory_order_release);
    });
    return wakeDescriptor.load(std::memory_order_acquire);
}

} // namespace

// Queues a reference to the event: high priority in front, the others at the back.
void Enqueue(EventRef event, EventPriority priority) {
    if (event == nullptr) return;
    RetainEvent(event);
    {
        Queue& queue = TheQueue();
        std::lock_guard guard(queue.mutex);
        if (priority == kEventPriorityHigh)
            queue.events.push_front(event);
        else
            queue.events.push_back(event);
    }
    Wake();
}

// Takes the first event accept takes; accept runs with the queue locked and must not post.
EventHolder TakeFirst(const EventFilter& accept) {
    Queue& queue = TheQueue();
    std::lock_guard guard(queue.mutex);
    for (auto position = queue.events.begin(); position != queue.events.end(); ++position) {
        if (!accept(*position)) continue;
        EventRef event = *position;
        queue.events.erase(position);
        return EventHolder(event);
    }
    return EventHolder();
}

// A new reference to the first event accept takes.
EventHolder PeekFirst(const EventFilter& accept) {
    Queue& queue = TheQueue();
    std::lock_guard guard(queue.mutex);
    for (EventRef event : queue.events)
        if (accept(event)) return EventHolder(RetainEvent(event));
    return EventHolder();
}

// Flushes the matching events before the first stopping one.
void RemoveMatching(const EventFilter& remove, const EventFilter& stop) {
    std::deque<EventRef> removed;
    {
        Queue& queue = TheQueue();
        std::lock_guard guard(queue.mutex);
        for (auto position = queue.events.begin(); position != queue.events.end();) {
            if (stop && stop(*position)) break;
            if (remove(*position)) {
                removed.push_back(*position);
                position = queue.events.erase(position);
            } else {
                ++position;
            }
        }
    }
    for (EventRef event : removed)
        ReleaseEvent(event);
}

std::size_t QueuedEventCount() {
    Queue& queue = TheQueue();
    std::lock_guard guard(queue.mutex);
    return queue.events.size();
}

// Adds one to the eventfd's counter; only write(2), so signal handlers may call it once the
// descriptor exists (appleevents/launch_and_quit_events.cpp makes it before installing its handler).
void Wake() {
    int descriptor = wakeDescriptor.load(std::memory_order_acquire);
    if (descriptor == -2) descriptor = EnsureWakeDescriptor();
    if (descriptor < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(descriptor, &one, sizeof one);
}

int WakeDescriptor() {
    return EnsureWakeDescriptor();
}

// Reads the counter back to zero.
void ClearWake() {
    int descriptor = EnsureWakeDescriptor();
    if (descriptor < 0) return;
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t bytes = read(descriptor, &count, sizeof count);
}

} // namespace toolbox::events

using namespace toolbox::events;

namespace {

// The one queue's reference: any non-null value names it.
EventQueueRef MainQueueRef() {
    static int token;
    return reinterpret_cast<EventQueueRef>(&token);
}

// True when the event is of one of the listed types.
bool MatchesList(EventRef event, UInt32 count, const EventTypeSpec* list) {
    for (UInt32 index = 0; index < count; ++index)
        if (list[index].eventClass == event->eventClass && list[index].eventKind == event->kind) return true;
    return false;
}

} // namespace

EventQueueRef GetMainEventQueue() {
    return MainQueueRef();
}

EventQueueRef GetCurrentEventQueue() {
    return MainQueueRef();
}

OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority) {
    if (queue != MainQueueRef() || event == nullptr) return paramErr;
    Enqueue(event, priority);
    return noErr;
}

OSStatus FlushEventQueue(EventQueueRef queue) {
    if (queue != MainQueueRef()) return paramErr;
    RemoveMatching([](EventRef) { return true; });
    return noErr;
}

OSStatus FlushEventsMatchingListFromQueue(EventQueueRef queue, UInt32 count, const EventTypeSpec* list) {
    if (queue != MainQueueRef() || (count > 0 && list == nullptr)) return paramErr;
    RemoveMatching([&](EventRef event) { return MatchesList(event, count, list); });
    return noErr;
}

UInt32 GetNumEventsInQueue(EventQueueRef queue) {
    return queue == MainQueueRef() ? static_cast<UInt32>(QueuedEventCount()) : 0;
}

OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event) {
    if (queue != MainQueueRef() || event == nullptr) return paramErr;
    EventHolder taken = TakeFirst([&](EventRef queued) { return queued == event; });
    if (!taken) return eventNotInQueueErr;
    return noErr;
}
