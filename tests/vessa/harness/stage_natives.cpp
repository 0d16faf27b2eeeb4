// The natives of the stage tests' recording document and pending transition (see
// stage_recorder.h and tests/vessa/harness/stage.q).

#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>

#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "stage_recorder.h"

namespace harness {

StageRecorder& stageRecorder() {
    static StageRecorder recorder;
    return recorder;
}

namespace {

// A call with the current port and its clip.
StageCall callHere(const char* message) {
    StageCall call;
    call.message = message;
    call.port = CurrentPort();
    if (call.port != nullptr) {
        RgnHandle clip = NewRgn();
        GetClip(clip);
        call.clip = GetRegionRects(clip);
        DisposeRgn(clip);
    }
    return call;
}

// The INTEGER arguments first to first + 3 into the call's rectangle.
void readRectangle(qel::Machine* machine, StageCall& call, int first) {
    call.x = vessa::integerArgument(machine, first);
    call.y = vessa::integerArgument(machine, first + 1);
    call.width = vessa::integerArgument(machine, first + 2);
    call.height = vessa::integerArgument(machine, first + 3);
}

} // namespace

} // namespace harness

using harness::stageRecorder;

// UPDATE(x, y, width, height): records the call, then paints what the test asked for.
QEL_NATIVE(cTestDocumentUpdate) {
    harness::StageCall call = harness::callHere("UPDATE");
    harness::readRectangle(machine, call, 1);
    stageRecorder().calls.push_back(call);
    if (stageRecorder().paint && CurrentPort() != nullptr) {
        const uint32_t colour = stageRecorder().paintColour;
        const RGBColor fill{UInt16((colour >> 16 & 0xFF) << 8), UInt16((colour >> 8 & 0xFF) << 8),
                            UInt16((colour & 0xFF) << 8)};
        RGBColor saved;
        GetForeColor(&saved);
        RGBForeColor(&fill);
        PaintRect(&*stageRecorder().paint);
        RGBForeColor(&saved);
    }
}

// UPDATED: records the call.
QEL_NATIVE(cTestDocumentUpdated) {
    stageRecorder().calls.push_back(harness::callHere("UPDATED"));
}

// UPDATE(stage, x, y, width, height): records the call and the stage's TRANSITION, then
// raises self's CODE when it is an INTEGER, else answers self's ANSWER.
QEL_NATIVE(cTestTransitionUpdate) {
    harness::StageCall call = harness::callHere("TRANSITION");
    harness::readRectangle(machine, call, 2);
    call.stageOffscreen = qel::fqGetField(machine, vessa::argumentAt(machine, 1), Q_OFFSCREEN).payload;
    call.stageTransitionTag = qel::fqGetField(machine, vessa::argumentAt(machine, 1), Q_TRANSITION).tag;
    call.bitsLockCount = call.port != nullptr ? call.port->bitsLockCount : -1;
    stageRecorder().calls.push_back(call);
    qel::Value code = qel::fqGetField(machine, vessa::selfOf(machine), Q_CODE);
    if (code.tag == qel::kTagInteger) fqJump(machine, qel::integerOf(code));
    qel::fqAnswer(machine, qel::fqGetField(machine, vessa::selfOf(machine), Q_ANSWER));
}
