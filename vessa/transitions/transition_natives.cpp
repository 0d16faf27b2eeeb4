// cRegionTransitionOp's UPDATESAFE: runs a whole region transition. Each pass lets playing
// movies run (MoviesTask), reads the time base, builds the shape for that time and copies
// what the shape gained since the previous pass, within the stage's mask, from the
// offscreen to the window, until the time reaches the duration. Only the gain is copied,
// so the passes together copy each pixel of the final shape once. Passes come a tick
// apart, with the event loop served between them (pass_wait.h); when the user asks to quit
// meanwhile, the next pass is the last, at the full duration, and the quit waits for the
// loop.
//
// Every check comes before the window's bits are locked: a DURATION or TIMESCALE of 0 or
// less raises 0 (which unwinds without a report) and draws nothing; values of the wrong
// kind and a GETID outside the shape table raise kRuntimeFailure. The regions and the time
// base are made by the first run and kept for the program's life (runs never overlap:
// they hold the main thread).

#include <toolbox/clock.h>
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>
#include <toolbox/time_bases.h>
#include <toolbox/windows.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "regions/region_objects.h"
#include "stage/stage_objects.h"
#include "transitions/pass_wait.h"
#include "transitions/step_shapes.h"

using namespace vessa;

namespace {

// What every run reuses. Main machine only.
struct TransitionState {
    RgnHandle mask = nullptr;    // the area a pass copies
    RgnHandle oldMask = nullptr; // the shape shown by the previous pass
    RgnHandle newMask = nullptr; // the shape of this pass
    TimeBase timeBase = nullptr; // the run's clock, reset at its start
};

// The shared regions and time base, made on first use; kOutOfMemory (12) when one cannot be.
TransitionState& sharedState(qel::Machine* machine) {
    static TransitionState state;
    for (RgnHandle* region : {&state.mask, &state.oldMask, &state.newMask})
        if (*region == nullptr) *region = NewRgn();
    if (state.timeBase == nullptr) state.timeBase = NewTimeBase();
    if (state.mask == nullptr || state.oldMask == nullptr || state.newMask == nullptr ||
        state.timeBase == nullptr)
        fqJump(machine, qel::kOutOfMemory);
    return state;
}

// Self's INTEGER field id, which must be above 0; the code 0 otherwise.
int32_t positiveField(qel::Machine* machine, uint16_t id) {
    const int32_t value = integerField(machine, selfOf(machine), id);
    if (value <= 0) fqJump(machine, 0);
    return value;
}

} // namespace

// UPDATESAFE(stage, x, y, width, height): see the file comment. Answers nothing.
QEL_NATIVE(cRegionTransitionOpUpdateSafe) {
    TransitionState& state = sharedState(machine);
    const stage::HeldWindow window = stage::windowOf(
        machine, qel::fqSendFor(machine, qel::kTagPointer, Q_GETONSCREEN, argumentAt(machine, 1)));
    const stage::HeldWorld offscreen = stage::worldOf(
        machine, qel::fqSendFor(machine, qel::kTagPointer, Q_GETOFFSCREEN, argumentAt(machine, 1)));
    const stage::HeldRegion stageMask =
        stage::regionOf(machine, qel::fqGetField(machine, argumentAt(machine, 1), Q_MASKREGION));
    const Rect r = rectangleArguments(machine, 2);
    const int32_t duration = positiveField(machine, Q_DURATION);
    const int32_t scale = positiveField(machine, Q_TIMESCALE);
    const int32_t shape = qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_GETID, selfOf(machine)));
    if (shape < 0 || shape >= static_cast<int32_t>(transitions::gStepProcs.size()))
        fqJump(machine, qel::kRuntimeFailure);
    const transitions::StepProcedure step = transitions::gStepProcs[shape];
    regions::RecordingPort recording(machine); // the shapes record on the current port

    stage::PortBitsLock lock(window.get(machine));
    const transitions::RunningTransition running;
    SetEmptyRgn(state.oldMask);
    SetTimeBaseRate(state.timeBase, WrappingLong2Fix(1)); // normal speed
    SetTimeBaseValue(state.timeBase, 0, scale);
    int32_t t = 0;
    bool quitting = false;
    for (;;) {
        const UInt64 passStart = MicrosecondsNow();
        MoviesTask(nullptr, 0);
        // Clamped below too: only a replaced clock could read before the start.
        t = quitting ? duration : std::clamp(GetTimeBaseTime(state.timeBase, scale, nullptr), 0, duration);
        step(state.newMask, r, t, duration);
        DiffRgn(state.newMask, state.oldMask, state.mask);
        SectRgn(state.mask, stageMask.get(machine), state.mask);
        Rect gained;
        GetRegionBounds(state.mask, &gained);
        const CGrafPtr port = window.port(machine);
        stage::copyToWindow(offscreen.get(machine), port, gained, state.mask);
        QDFlushPortBuffer(port, state.mask);
        std::swap(state.oldMask, state.newMask);
        if (t >= duration) break;
        quitting = transitions::waitForPass(passStart + transitions::kPassMicroseconds);
    }
}
