// Queries (times, volumes, statistics) and the options of an open channel.
#include "element/channel_call.h"
#include "element/conversions.h"
#include "element/element_options.h"
#include "engine/sound_engine.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/text.h"

using namespace chime;

namespace {

// The fixed time scale of the media calls: milliseconds.
constexpr uint32_t kMediaTimeScale = 1000;

const qel::Value kZero = qel::makeInteger(0);
const qel::Value kFalse = qel::makeBoolean(false);

// Answers the channel's duration or play position in units of the element's TIMESCALE
// (elementScale) or of milliseconds.
template <typename Query> void AnswerTime(qel::Machine* machine, bool elementScale, Query query) {
    RunChannelNative(machine, &kZero, [&](ChannelCall& call) {
        const uint32_t scale =
            elementScale
                ? static_cast<uint32_t>(vessa::integerField(machine, vessa::selfOf(machine), Q_TIMESCALE))
                : kMediaTimeScale;
        Mavo_Long value = 0;
        call.engine([&](Mavo_SoundChannel channel) { return query(channel, &value, scale); });
        call.restore();
        qel::fqAnswer(machine, qel::makeInteger(value));
    });
}

// Answers one side of the channel's volume in percent.
void AnswerVolume(qel::Machine* machine, bool leftSide) {
    RunChannelNative(machine, &kZero, [&](ChannelCall& call) {
        Mavo_Short left = 0;
        Mavo_Short right = 0;
        call.engine([&](Mavo_SoundChannel channel) { return Engine().GetVolume(channel, &left, &right); });
        call.restore();
        qel::fqAnswer(machine, qel::makeInteger(VolumeFromEngine(leftSide ? left : right)));
    });
}

} // namespace

QEL_NATIVE(cSound_GetDuration) {
    AnswerTime(machine, true, Engine().GetDuration);
}
QEL_NATIVE(cSound_GetMediaDuration) {
    AnswerTime(machine, false, Engine().GetDuration);
}
QEL_NATIVE(cSound_GetTime) {
    AnswerTime(machine, true, Engine().GetTime);
}
QEL_NATIVE(cSound_GetMediaTime) {
    AnswerTime(machine, false, Engine().GetTime);
}

// 1000 whether or not there is a channel: no field is read.
QEL_NATIVE(cSound_GetMediaTimeScale) {
    qel::fqAnswer(machine, qel::makeInteger(kMediaTimeScale));
}

QEL_NATIVE(cSound_GetLeftVolume) {
    AnswerVolume(machine, true);
}
QEL_NATIVE(cSound_GetRightVolume) {
    AnswerVolume(machine, false);
}

// Answers right as given.
QEL_NATIVE(cSound_SetVolume) {
    RunChannelNative(machine, &kZero, [&](ChannelCall& call) {
        const int32_t left = vessa::integerArgument(machine, 1);
        const int32_t right = vessa::integerArgument(machine, 2);
        call.engine([&](Mavo_SoundChannel channel) {
            return Engine().SetVolume(channel, VolumeToEngine(left), VolumeToEngine(right));
        });
        call.restore();
        qel::fqAnswer(machine, qel::makeInteger(right));
    });
}

QEL_NATIVE(cSound_SetStreamingOptionData) {
    RunChannelNative(machine, nullptr, [&](ChannelCall& call) {
        call.engine([&](Mavo_SoundChannel channel) { return SetStreamingFromFields(machine, channel); });
    });
}

QEL_NATIVE(cSound_SetOpenOptionData) {
    RunChannelNative(machine, nullptr, [&](ChannelCall& call) {
        call.engine([&](Mavo_SoundChannel channel) { return SetOpenOptionsFromFields(machine, channel); });
    });
}

// BOOLEAN false until the engine answered: then a BOOLEAN (short), an INTEGER (long) or a
// STRING (text) by the type the engine filled in.
QEL_NATIVE(cSound_Info) {
    qel::fqAnswer(machine, kFalse);
    RunChannelNative(machine, &kFalse, [&](ChannelCall& call) {
        const int32_t request = vessa::integerArgument(machine, 1);
        Mavo_InfoValueType type = -1;
        Mavo_Short shortValue = 0;
        Mavo_Long longValue = 0;
        long long wideValue = 0;
        char text[1024] = {};
        call.engine([&](Mavo_SoundChannel channel) {
            return Engine().Info(channel, request, &type, &shortValue, &longValue, &wideValue, text);
        });
        call.restore();
        text[sizeof text - 1] = '\0';
        if (type == Mavo_InfoShort) {
            qel::fqAnswer(machine,
                          qel::makeValue(qel::kTagBoolean, static_cast<uint32_t>(int32_t{shortValue})));
        } else if (type == Mavo_InfoLong) {
            qel::fqAnswer(machine, qel::makeInteger(longValue));
        } else if (type == Mavo_InfoText) {
            fqFromCString(machine, text);
            qel::fqAnswer(machine, machine->accumulator);
        }
    });
}

// Option 3 removes the inputs of one URL (argument 2, locked while the engine reads it);
// the URL is not read for the other options.
QEL_NATIVE(cSound_Purge) {
    RunChannelNative(machine, nullptr, [&](ChannelCall& call) {
        const Mavo_RemoveQueueOption option = RemoveOptionOf(vessa::integerArgument(machine, 1));
        char* url = option == 3 ? call.lockStringArgument(2) : nullptr;
        call.engine([&](Mavo_SoundChannel channel) { return Engine().RemoveURL(channel, option, url); });
        call.restore();
        call.unlockString();
    });
}
