// Waiting loops: deadlines, the service step and the blocking (or virtual-time) wait.
#include "events/event_wait.h"

#include "appleevents/launch_and_quit_events.h"
#include "events/event_queue.h"
#include "events/script_timeline.h"

#include "display/backend.h"

#include <toolbox/appleevents.h>
#include <toolbox/clock.h>
#include <toolbox/display.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace toolbox::events {

namespace {

// A loop would wait beyond the end of the script: nothing can come any more.
[[noreturn]] void FailPastScriptEnd(UInt64 wanted) {
    double end = static_cast<double>(ScriptEnd()) / 1e6;
    if (wanted == kNever)
        std::fprintf(stderr, "ostrel: the input script ended at %.3f s and a loop waits for input forever\n",
                     end);
    else
        std::fprintf(stderr, "ostrel: the input script ended at %.3f s and a loop waits until %.3f s\n", end,
                     static_cast<double>(wanted) / 1e6);
    std::abort();
}

// An Apple Event sent to this process wakes a waiting loop as a post does.
void WakeOnAppleEvents() {
    static std::once_flag once;
    std::call_once(once, [] { toolbox::appleevents::SetAppleEventPostedHook([] { Wake(); }); });
}

} // namespace

UInt64 DeadlineAfterSeconds(EventTimeout seconds) {
    if (seconds < 0) return kNever;
    return MicrosecondsNow() + static_cast<UInt64>(std::llround(seconds * 1e6));
}

UInt64 DeadlineAfterTicks(UInt32 ticks) {
    // Rounds up to a whole microsecond so the deadline does not fall early: 1 tick gives (1000000
    // + 59) / 60 = 16667. Widening ticks to UInt64 first keeps the product from overflowing 32
    // bits.
    return MicrosecondsNow() + (UInt64(ticks) * 1000000 + 59) / 60;
}

void ServiceLoop() {
    toolbox::appleevents::ServiceTerminationRequest();
    // Script entries and display input go in before the timers fire, so a timer callback finds
    // what fell due in the same turn already delivered.
    DeliverDueScriptEntries();
    toolbox::display::PumpDisplayEvents();
    FireDueTimers();
}

void WaitForActivity(UInt64 deadline) {
    WakeOnAppleEvents();
    UInt64 target = std::min(deadline, NextTimerDue());
    if (ScriptRunning()) {
        target = std::min(target, NextScriptEntryDue());
        // With no deadline, timer or entry left, target is kNever and this aborts instead of
        // hanging. A target equal to the end is still allowed.
        if (target > ScriptEnd()) FailPastScriptEnd(target);
        AdvanceScriptClock(target);
        return;
    }
    UInt64 now = MicrosecondsNow();
    if (target <= now) return;
    toolbox::display::WaitForDisplayInput(WakeDescriptor(), target == kNever ? kNever : target - now);
    // Drained only after the wait; the loop looks at its source again afterwards, so an event
    // posted before the drain is still found in the queue.
    ClearWake();
}

EventHolder WaitForEvent(UInt64 deadline, const std::function<EventHolder()>& take) {
    for (;;) {
        ServiceLoop();
        if (EventHolder event = take()) return event;
        // Tested after take, so a deadline that has already passed still gets one service step and
        // one look.
        if (MicrosecondsNow() >= deadline) return EventHolder();
        WaitForActivity(deadline);
    }
}

} // namespace toolbox::events
