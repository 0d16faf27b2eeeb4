// Transport: start, stop, pause, rate, looping, positions, the idle pass, mixing and fades.
// The engine runs its idle pass inside most of these, so element events may be posted
// while they run.
#include "element/channel_call.h"
#include "element/conversions.h"
#include "engine/sound_engine.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/native.h"

using namespace chime;

namespace {

// The engine's rate from the element's Rate field.
Mavo_Fixed FieldRate(qel::Machine* machine) {
    // A Rate of 150 becomes 150 × 65536 / 100 = 98304, which is 1.5 in 16.16. A negative Rate is
    // passed on as negative here; cSound_SetRate is where values below 0 are cut off.
    return RateToEngine(RateBits(vessa::integerField(machine, vessa::selfOf(machine), Q_RATE)));
}

// After a move: self TimeChanged(self GetTime()), sent while the machine is still the
// channel's context.
void ReportTime(qel::Machine* machine) {
    const qel::Value time = qel::fqSend(machine, Q_GETTIME, vessa::selfOf(machine));
    // This send does not go through call.engine, so an error raised by the handler goes straight
    // to the recovery of RunChannelNative, which restores the context and raises it again.
    qel::fqSend(machine, Q_TIMECHANGED, vessa::selfOf(machine), {time});
}

} // namespace

QEL_NATIVE(cSound_Start) {
    RunChannelNative(machine, nullptr, [&](ChannelCall& call) {
        // The whole payload is tested here, not its low 16 bits.
        if (vessa::booleanPayloadArgument(machine, 1) != 0) {
            const Mavo_Fixed rate = FieldRate(machine);
            call.engine([&](Mavo_SoundChannel channel) { return Engine().SetRate(channel, rate); });
            // Not reached when SetRate fails or a callback parked an error, since engine() raises
            // first. It does nothing when a callback closed the channel during SetRate.
            call.engine([&](Mavo_SoundChannel channel) { return Engine().Start(channel); });
        } else {
            call.engine([&](Mavo_SoundChannel channel) { return Engine().Stop(channel); });
        }
    });
}

// The flag is handed to the engine as it is, so this one native both pauses and resumes. The rate
// is set from the Rate field first in either case.
QEL_NATIVE(cSound_Pause) {
    RunChannelNative(machine, nullptr, [&](ChannelCall& call) {
        const Mavo_Short pause = BooleanBits(vessa::booleanPayloadArgument(machine, 1));
        const Mavo_Fixed rate = FieldRate(machine);
        call.engine([&](Mavo_SoundChannel channel) { return Engine().SetRate(channel, rate); });
        call.engine([&](Mavo_SoundChannel channel) { return Engine().Pause(channel, pause); });
    });
}

// Rate is stored before the engine is told, so a failing engine call leaves it changed.
QEL_NATIVE(cSound_SetRate) {
    RunChannelNative(machine, nullptr, [&](ChannelCall& call) {
        // Only the low 16 bits count, as a signed value: 65636 gives 100, while 40000 gives -25536
        // and so ends up as 0 below.
        int16_t rate = RateBits(vessa::integerArgument(machine, 1));
        if (rate < 0) rate = 0;
        // The field gets the reduced value, not the argument, so that a later Start or Pause,
        // which reads Rate again, sets the same rate as this call.
        qel::fqPutField(machine, vessa::selfOf(machine), Q_RATE, qel::makeInteger(rate));
        call.engine([&](Mavo_SoundChannel channel) { return Engine().SetRate(channel, RateToEngine(rate)); });
    });
}

// Looping is written only once the engine took it and the context is back.
QEL_NATIVE(cSound_SetLooping) {
    RunChannelNative(machine, nullptr, [&](ChannelCall& call) {
        const uint32_t looping = vessa::booleanPayloadArgument(machine, 1);
        call.engine(
            [&](Mavo_SoundChannel channel) { return Engine().SetLooping(channel, BooleanBits(looping)); });
        // Restoring here rather than leaving it to RunChannelNative lets a failing restore raise
        // before Looping is written. The restore that follows the work then has nothing left to
        // do.
        call.restore();
        qel::fqPutField(machine, vessa::selfOf(machine), Q_LOOPING, qel::makeBoolean(looping != 0));
    });
}

// The scale comes from the caller, unlike in cSound_SetTime and cSound_StepBy, and no TimeChanged
// is sent.
QEL_NATIVE(cSound_RunTo) {
    RunChannelNative(machine, nullptr, [&](ChannelCall& call) {
        const int32_t time = vessa::integerArgument(machine, 1);
        const int32_t scale = vessa::integerArgument(machine, 2);
        call.engine([&](Mavo_SoundChannel channel) { return Engine().RunTo(channel, time, scale); });
    });
}

QEL_NATIVE(cSound_SetTime) {
    RunChannelNative(machine, nullptr, [&](ChannelCall& call) {
        const int32_t time = vessa::integerArgument(machine, 1);
        const int32_t scale = vessa::integerField(machine, vessa::selfOf(machine), Q_TIMESCALE);
        // The time counts units of TIMESCALE: with a scale of 1000, a time of 1500 is one and a
        // half seconds.
        call.engine([&](Mavo_SoundChannel channel) { return Engine().GoTo(channel, time, scale); });
        ReportTime(machine);
    });
}

QEL_NATIVE(cSound_StepBy) {
    RunChannelNative(machine, nullptr, [&](ChannelCall& call) {
        const int32_t delta = vessa::integerArgument(machine, 1);
        const int32_t scale = vessa::integerField(machine, vessa::selfOf(machine), Q_TIMESCALE);
        call.engine([&](Mavo_SoundChannel channel) { return Engine().GoBy(channel, delta, scale); });
        // Reports the position reached, not the delta. A failed move raises above, so no
        // TimeChanged is sent for it.
        ReportTime(machine);
    });
}

QEL_NATIVE(cSound_IdleData) {
    RunChannelNative(machine, nullptr, [&](ChannelCall& call) {
        // Callbacks fired by the idle pass need the context that RunChannelNative installed to
        // find the element. An error they park is raised once DoIdle has returned.
        call.engine([&](Mavo_SoundChannel channel) { return Engine().DoIdle(channel); });
    });
}

QEL_NATIVE(cSound_Mixing) {
    RunChannelNative(machine, nullptr, [&](ChannelCall& call) {
        const Mavo_Short first = BooleanBits(vessa::booleanPayloadArgument(machine, 1));
        const Mavo_Short second = BooleanBits(vessa::booleanPayloadArgument(machine, 2));
        const Mavo_Short third = BooleanBits(vessa::booleanPayloadArgument(machine, 3));
        call.engine(
            [&](Mavo_SoundChannel channel) { return Engine().Mixing(channel, first, second, third); });
    });
}

// The second argument is not read.
QEL_NATIVE(cSound_FadeTo) {
    RunChannelNative(machine, nullptr, [&](ChannelCall& call) {
        const int32_t duration = vessa::integerArgument(machine, 1);
        const int32_t scale = vessa::integerField(machine, vessa::selfOf(machine), Q_TIMESCALE);
        // Percent becomes 8.8 fixed point: 50 gives 50 × 256 / 100 = 128, half of unity. Both
        // volumes are read before the engine call, so a bad argument starts no fade.
        const Mavo_Short left = VolumeToEngine(vessa::integerArgument(machine, 3));
        const Mavo_Short right = VolumeToEngine(vessa::integerArgument(machine, 4));
        call.engine([&](Mavo_SoundChannel channel) {
            return Engine().FadeTo(channel, duration, scale, left, right);
        });
    });
}
