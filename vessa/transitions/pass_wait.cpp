// The wait between two passes of a transition (pass_wait.h).
#include "transitions/pass_wait.h"

#include <toolbox/appleevents.h>
#include <toolbox/carbon_events.h>
#include <toolbox/clock.h>
#include <toolbox/events.h>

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
    for (;;) {
        if (quitWaiting()) return true;
        const UInt64 now = MicrosecondsNow();
        if (now >= until) return false;
        EventRef closing = nullptr;
        ReceiveNextEvent(1, &kWindowClosing, static_cast<EventTimeout>(until - now) / 1e6, false, &closing);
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
