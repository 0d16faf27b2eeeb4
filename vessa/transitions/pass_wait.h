// The wait between two passes of a transition. A transition shows one pass a tick: between
// passes it waits on the toolbox clock (virtual time under an input script) while the event
// loop serves what falls due (a termination signal becomes the quit event, the display's
// input arrives, timers fire), and it ends early when the user asks to quit, so a long
// transition neither spins nor holds the program.
#pragma once

#include <toolbox/types.h>

namespace vessa::transitions {

// Microseconds from the start of one pass to the start of the next (one tick).
inline constexpr UInt64 kPassMicroseconds = 1000000 / 60;

// True when a quit waits: the quit Apple Event (as SIGTERM becomes), Command-Q, or a
// window's close.
bool quitWaiting();

// Waits until the toolbox clock reaches until (microseconds), or a quit waits; answers
// whether one does.
bool waitForPass(UInt64 until);

// True while a transition shows its passes: a picture of a window taken meanwhile would
// be half done.
bool transitionRunning();

// Marks a transition running for its scope.
class RunningTransition {
  public:
    RunningTransition();
    ~RunningTransition();
    RunningTransition(const RunningTransition&) = delete;
    RunningTransition& operator=(const RunningTransition&) = delete;
};

} // namespace vessa::transitions
