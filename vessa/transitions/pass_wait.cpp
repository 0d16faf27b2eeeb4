// The wait between two passes of a transition (pass_wait.h).
#include "transitions/pass_wait.h"

#include <toolbox/appleevents.h>
#include <toolbox/carbon_events.h>
#include <toolbox/clock.h>
#include <toolbox/events.h>

#include <chrono>

namespace vessa::transitions {

namespace {

// Transitions running (one at most: they hold the main thread, but a nested refresh could
// start another).
int runningTransitions = 0;

const EventTypeSpec kWindowClosing{kEventClassWindow, kEventWindowClose};

} // namespace

bool quitWaiting() {
    // Looking at the queue serves the loop first: a pending SIGTERM is queued as the quit event.
    EventRef closing = nullptr;
    if (ReceiveNextEvent(1, &kWindowClosing, kEventDurationNoWait, false, &closing) == noErr) return true;
    if (toolbox::appleevents::HasQueuedAppleEventOf(kCoreEventClass, kAEQuitApplication)) return true;
    EventRecord key;
    if (!EventAvail(keyDownMask, &key) || (key.modifiers & cmdKey) == 0) return false;
    const auto character = static_cast<char>(key.message & charCodeMask);
    return character == 'q' || character == 'Q';
}

bool waitForPass(UInt64 until) {
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        if (quitWaiting()) return true;
        if (MicrosecondsNow() >= until) return false;
        // A clock that stands still (a test's own, moved only by its passes) must not hold
        // the transition: a pass's wait lasts a tick of real time at most.
        if (std::chrono::steady_clock::now() - started >= std::chrono::microseconds(kPassMicroseconds))
            return false;
        WaitForActivityUntil(until);
    }
}

bool transitionRunning() {
    return runningTransitions > 0;
}

RunningTransition::RunningTransition() {
    ++runningTransitions;
}

RunningTransition::~RunningTransition() {
    --runningTransitions;
}

} // namespace vessa::transitions
