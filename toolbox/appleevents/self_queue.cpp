// The queue of Apple Events sent to this process, the hook that wakes the event loop when
// one is queued, and AEProcessAppleEvent, which takes them out in order.
#include "appleevents/descriptor_store.h"

#include <deque>
#include <mutex>
#include <new>

namespace toolbox::appleevents {

namespace {

struct SelfQueue {
    std::mutex mutex;
    std::deque<Descriptor> events; // oldest first
    std::function<void()> postedHook;

    static SelfQueue& Shared() {
        static SelfQueue queue;
        return queue;
    }
};

} // namespace

// Queues a copy of an event and wakes whoever waits for one.
OSErr QueueForThisProcess(const Descriptor& event) {
    SelfQueue& queue = SelfQueue::Shared();
    std::function<void()> hook;
    try {
        std::lock_guard lock(queue.mutex);
        queue.events.push_back(event);
        MarkAllUnread(queue.events.back());
        hook = queue.postedHook;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    if (hook) hook();
    return noErr;
}

// Whether an event waits.
bool HasQueuedAppleEvent() {
    SelfQueue& queue = SelfQueue::Shared();
    std::lock_guard lock(queue.mutex);
    return !queue.events.empty();
}

// Whether any queued event is of that class and ID.
bool HasQueuedAppleEventOf(AEEventClass eventClass, AEEventID eventID) {
    SelfQueue& queue = SelfQueue::Shared();
    std::lock_guard lock(queue.mutex);
    for (const auto& queued : queue.events)
        if (queued.event->eventClass == eventClass && queued.event->eventID == eventID) return true;
    return false;
}

// The oldest event's class and ID.
bool PeekQueuedAppleEvent(AEEventClass* eventClass, AEEventID* eventID) {
    SelfQueue& queue = SelfQueue::Shared();
    std::lock_guard lock(queue.mutex);
    if (queue.events.empty()) return false;
    const EventAttributes& attributes = *queue.events.front().event;
    if (eventClass) *eventClass = attributes.eventClass;
    if (eventID) *eventID = attributes.eventID;
    return true;
}

// Takes the oldest event out as a new descriptor.
OSErr PopQueuedAppleEvent(AppleEvent* event) {
    if (event == nullptr) return paramErr;
    AEInitializeDesc(event);
    SelfQueue& queue = SelfQueue::Shared();
    Descriptor oldest;
    {
        std::lock_guard lock(queue.mutex);
        if (queue.events.empty()) return errAENotAppleEvent;
        oldest = std::move(queue.events.front());
        queue.events.pop_front();
    }
    return Adopt(std::move(oldest), event);
}

// Sets the hook called after each post.
void SetAppleEventPostedHook(std::function<void()> hook) {
    SelfQueue& queue = SelfQueue::Shared();
    std::lock_guard lock(queue.mutex);
    queue.postedHook = std::move(hook);
}

} // namespace toolbox::appleevents

// Runs this process's handler for the oldest queued event.
OSErr AEProcessAppleEvent(const EventRecord* /*event*/) {
    AppleEvent event;
    if (OSErr status = toolbox::appleevents::PopQueuedAppleEvent(&event); status != noErr) return status;
    AppleEvent reply;
    AEInitializeDesc(&reply);
    OSErr result = toolbox::appleevents::DispatchToThisProcess(&event, &reply);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    return result;
}
