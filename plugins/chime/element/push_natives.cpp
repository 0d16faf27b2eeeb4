// Pushing inputs: a URL or local file, or an item inside an already open file.
//
// A push never raises the errors of its own work: it answers a new cErrorStatus holding
// the code (NONE for a silent cancel, code 0) and clears the machine's error. Only a
// failure to give the channel's former context back is raised.
#include <vessa/host_kinds.h>

#include "element/channel_call.h"
#include "element/conversions.h"
#include "engine/sound_engine.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/text.h"

struct GrafPort;

using namespace chime;

namespace {

// The stage the element plays on.
qel::Value Stage(qel::Machine* machine) {
    return qel::fqGetField(machine, vessa::selfOf(machine), Q_RUNTIME);
}

// While the stage is not running (the author is editing), inputs open when pushed, keep
// their played buffers and play without waiting for every buffer, until the element's
// own options are set again.
void OpenAtPushWhenEditing(qel::Machine* machine, ChannelCall& call) {
    qel::fqSendFor(machine, qel::kTagBoolean, Q_ISRUNNING, Stage(machine));
    if (machine->accumulator.payload != 0) return;
    call.engine([&](Mavo_SoundChannel channel) { return Engine().SetOpenOptions(channel, 1, 0, 0); });
}

// The push's answer for a failure: a cErrorStatus of code, or NONE for code 0.
void AnswerFailure(qel::Machine* machine, int32_t code) {
    machine->error = 0;
    if (code == 0) {
        qel::fqAnswer(machine, qel::makeValue(qel::kTagNone, 0));
        return;
    }
    const qel::Value status = qel::fqCreate(machine, Q_CERRORSTATUS);
    qel::fqAnswer(machine, qel::fqSend(machine, Q_INITIALIZE, status, {qel::makeInteger(code)}));
}

} // namespace

QEL_NATIVE(cSound_PushURL) {
    RunChannelNativeRecovering(
        machine, nullptr,
        [&](ChannelCall& call) {
            const Mavo_Short isLocalFile = BooleanBits(vessa::booleanPayloadArgument(machine, 2));
            const Mavo_ScheduleOption schedule = ScheduleOf(vessa::integerArgument(machine, 3));
            OpenAtPushWhenEditing(machine, call);
            char* url = call.lockStringArgument(1);
            qel::fqSendFor(machine, qel::kTagPointer, Q_GETQTOFFSCREEN, Stage(machine));
            auto* port = static_cast<GrafPort*>(
                fqLookupHandle(machine, machine->accumulator.payload, vessa::kGraphicsWorldKind));
            call.engine([&](Mavo_SoundChannel channel) {
                return Engine().PushURL(channel, url, isLocalFile, schedule, port);
            });
            call.unlockString();
            call.restore();
            qel::fqAnswer(machine, qel::makeValue(qel::kTagNone, 0));
        },
        [&](int32_t code) { AnswerFailure(machine, code); });
}

// Argument 4 (the schedule) is read before the stage is asked, and the item's file,
// offset and length after.
QEL_NATIVE(cSound_PushMediaDB) {
    RunChannelNativeRecovering(
        machine, nullptr,
        [&](ChannelCall& call) {
            const Mavo_ScheduleOption schedule = ScheduleOf(vessa::integerArgument(machine, 4));
            OpenAtPushWhenEditing(machine, call);
            const int32_t refNum = vessa::integerArgument(machine, 1);
            const int32_t offset = vessa::integerArgument(machine, 2);
            const int32_t length = vessa::integerArgument(machine, 3);
            call.engine([&](Mavo_SoundChannel channel) {
                return Engine().PushMediaDB(channel, refNum, offset, length, schedule);
            });
            call.restore();
            qel::fqAnswer(machine, qel::makeValue(qel::kTagNone, 0));
        },
        [&](int32_t code) { AnswerFailure(machine, code); });
}
