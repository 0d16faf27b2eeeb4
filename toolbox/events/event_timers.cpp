// Event-loop timers. Firing times are counted from a base so that an interval that is
// not a whole number of microseconds (1/60 s) does not drift: firing n of a timer is
// due at base + ceil(n × interval). A timer whose callback is running does not fire
// again in a loop nested inside it; when a loop finds a timer late by more than one
// interval (real time, or after such a nested loop) it fires once and goes on from the
// first firing still ahead.
#include "events/event_timers.h"

#include "display/backend.h"

#include <toolbox/carbon_events.h>
#include <toolbox/clock.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

struct EventLoopTimerObject {
    EventLoopTimerUPP procedure = nullptr;
    void* userData = nullptr;
    UInt64 base = 0;      // microseconds: when firing 0 is due
    double interval = 0;  // microseconds between firings; 0 fires once
    UInt64 firing = 0;    // number of the next firing
    UInt64 due = 0;       // when the next firing is due, or kNever
    bool running = false; // its callback runs now
};

using namespace toolbox::events;

namespace {

struct TimerList {
    std::mutex mutex;
    std::vector<std::shared_ptr<EventLoopTimerObject>> timers; // installed ones
};

TimerList& Timers() {
    static TimerList list;
    return list;
}

// The installed timer of a reference, or null. Caller holds the list's mutex.
std::shared_ptr<EventLoopTimerObject> Find(EventLoopTimerRef timer) {
    for (const auto& installed : Timers().timers)
        if (installed.get() == timer) return installed;
    return nullptr;
}

// Microseconds of a duration in seconds (negative counts as 0).
double MicrosecondsOf(EventTimerInterval seconds) {
    return seconds > 0 ? seconds * 1e6 : 0.0;
}

// When firing n is due: the first whole microsecond at or after it. The nudge keeps products
// that binary fractions leave a hair above a whole microsecond (60 × 1/60 s) on it.
UInt64 DueTime(const EventLoopTimerObject& timer, UInt64 firing) {
    return timer.base + static_cast<UInt64>(std::ceil(static_cast<double>(firing) * timer.interval - 1e-6));
}

// Moves the timer past the firing that is starting now.
void ScheduleNext(EventLoopTimerObject& timer, UInt64 now) {
    if (timer.interval <= 0) {
        timer.due = kNever;
        return;
    }
    ++timer.firing;
    timer.due = DueTime(timer, timer.firing);
    if (timer.due <= now) { // late: go on from the first firing still ahead
        timer.firing =
            static_cast<UInt64>(std::floor(static_cast<double>(now - timer.base) / timer.interval)) + 1;
        timer.due = DueTime(timer, timer.firing);
    }
}

// The due timer that fires first, marked running and moved on; null when none is due.
std::shared_ptr<EventLoopTimerObject> TakeDueTimer(UInt64 now) {
    TimerList& list = Timers();
    std::lock_guard guard(list.mutex);
    std::shared_ptr<EventLoopTimerObject> earliest;
    for (const auto& timer : list.timers)
        if (!timer->running && timer->due <= now && (earliest == nullptr || timer->due < earliest->due))
            earliest = timer;
    if (earliest != nullptr) {
        earliest->running = true;
        ScheduleNext(*earliest, now);
    }
    return earliest;
}

// Clears the running mark when the callback returns or throws.
struct RunningMark {
    EventLoopTimerObject& timer;
    ~RunningMark() {
        std::lock_guard guard(Timers().mutex);
        timer.running = false;
    }
};

} // namespace

namespace toolbox::events {

UInt64 NextTimerDue() {
    TimerList& list = Timers();
    std::lock_guard guard(list.mutex);
    UInt64 next = kNever;
    for (const auto& timer : list.timers)
        if (!timer->running) next = std::min(next, timer->due);
    return next;
}

// Fires due timers one by one, each at most once per call, without the list locked.
void FireDueTimers() {
    UInt64 now = MicrosecondsNow();
    std::vector<EventLoopTimerObject*> fired;
    while (std::shared_ptr<EventLoopTimerObject> timer = TakeDueTimer(now)) {
        if (std::find(fired.begin(), fired.end(), timer.get()) != fired.end()) {
            std::lock_guard guard(Timers().mutex);
            timer->running = false;
            break; // due again already (a zero interval after a nested wait): next loop turn
        }
        fired.push_back(timer.get());
        assert(!toolbox::display::DisplayLock::HeldByThisThread() &&
               "a timer fired with the display lock held");
        RunningMark mark{*timer};
        timer->procedure(reinterpret_cast<EventLoopTimerRef>(timer.get()), timer->userData);
    }
}

} // namespace toolbox::events

EventLoopRef GetMainEventLoop() {
    static int token;
    return reinterpret_cast<EventLoopRef>(&token);
}

EventLoopRef GetCurrentEventLoop() {
    return GetMainEventLoop();
}

// Installs a timer whose first firing is fireDelay from now.
OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay, EventTimerInterval interval,
                               EventLoopTimerUPP procedure, void* userData, EventLoopTimerRef* timer) {
    if (loop != GetMainEventLoop() || procedure == nullptr || timer == nullptr) return paramErr;
    auto made = std::make_shared<EventLoopTimerObject>();
    made->procedure = procedure;
    made->userData = userData;
    made->base = MicrosecondsNow() + static_cast<UInt64>(std::ceil(MicrosecondsOf(fireDelay)));
    made->interval = MicrosecondsOf(interval);
    made->due = made->base;
    {
        std::lock_guard guard(Timers().mutex);
        Timers().timers.push_back(made);
    }
    *timer = made.get();
    return noErr;
}

// Uninstalls a timer; a callback of it that is running finishes.
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) {
    std::lock_guard guard(Timers().mutex);
    auto& timers = Timers().timers;
    auto found = std::find_if(timers.begin(), timers.end(),
                              [&](const auto& installed) { return installed.get() == timer; });
    if (found == timers.end()) return paramErr;
    timers.erase(found);
    return noErr;
}

// Restarts the timer's count from nextFire seconds ahead; kEventDurationForever stops it.
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire) {
    std::lock_guard guard(Timers().mutex);
    std::shared_ptr<EventLoopTimerObject> installed = Find(timer);
    if (installed == nullptr) return paramErr;
    installed->base = MicrosecondsNow() + static_cast<UInt64>(std::ceil(MicrosecondsOf(nextFire)));
    installed->firing = 0;
    installed->due = nextFire < 0 ? kNever : installed->base;
    return noErr;
}
