// The headless picture of the player window (window_snapshot.h).
#include "window_snapshot.h"

#include <toolbox/carbon_events.h>
#include <toolbox/display.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "transitions/pass_wait.h"

namespace player {

namespace {

// How often the window is looked at.
constexpr EventTimerInterval kLookInterval = 0.25;

// A null window means nothing is being watched; path keeps its last value after a stop.
struct Snapshot {
    WindowRef window = nullptr;
    EventLoopTimerRef timer = nullptr;
    std::string path;
};

Snapshot& snapshot() {
    static Snapshot state;
    return state;
}

// True when the window shows and nothing of it waits to be redrawn.
bool drawn(WindowRef window) {
    // A hidden window is turned away first, as its update region can be empty before anything was
    // drawn.
    if (!IsWindowVisible(window)) return false;
    RgnHandle pending = NewRgn();
    if (pending == nullptr) return false;
    // A failed region query counts as not drawn, so look() tries again at the next tick.
    const bool empty = GetWindowRegion(window, kWindowUpdateRgn, pending) == noErr && EmptyRgn(pending);
    DisposeRgn(pending);
    return empty;
}

void look(EventLoopTimerRef, void*) {
    Snapshot& state = snapshot();
    // Returning here leaves the timer installed, so the same tests run again 0.25 seconds later.
    if (state.window == nullptr || vessa::transitions::transitionRunning() || !drawn(state.window)) return;
    if (toolbox::display::WriteWindowPNG(state.window, state.path) == noErr)
        std::printf("%s\n", state.path.c_str());
    else
        std::fprintf(stderr, "ostrel: the picture of the window could not be written to %s\n",
                     state.path.c_str());
    // Flushed before the signal is raised, since SIGTERM's default action ends the process without
    // writing out buffered output.
    std::fflush(stdout);
    // Stopping comes before the signal and after a failed write too, so one watch makes at most
    // one attempt.
    stopWindowSnapshot();
    std::raise(SIGTERM);
}

} // namespace

void startWindowSnapshot(WindowRef window) {
    const char* path = std::getenv("OSTREL_SNAPSHOT");
    if (path == nullptr || *path == 0) return;
    if (toolbox::display::CurrentBackend() != toolbox::display::BackendKind::Headless) return;
    // An earlier timer has to go before state.timer is overwritten, or it would keep firing with
    // no reference left to remove it.
    stopWindowSnapshot();
    Snapshot& state = snapshot();
    state.window = window;
    state.path = path;
    InstallEventLoopTimer(GetMainEventLoop(), kLookInterval, kLookInterval, look, nullptr, &state.timer);
}

// Can be called when nothing is watched; TERMINATEDATA calls it before disposing of the window, so
// no later tick looks at a dead one.
void stopWindowSnapshot() {
    Snapshot& state = snapshot();
    if (state.timer != nullptr) RemoveEventLoopTimer(state.timer);
    state.timer = nullptr;
    state.window = nullptr;
}

} // namespace player
