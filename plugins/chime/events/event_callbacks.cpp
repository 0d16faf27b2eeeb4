// Engine events turned into messages of the sound element.
//
// A procedure runs inside an engine call made by a channel native (channel_call.h), on
// that native's machine, whose current frame is the native's: self is the element and
// the frame's module is the plug-in's, so its Q_ identifiers resolve. A raise while
// sending is caught here, never unwound through the engine, and parked in the native,
// which raises it when the engine call returns; once an error is parked, the procedures
// send nothing more during that call.
#include "events/event_callbacks.h"

#include <cstdint>

#include "element/channel_call.h"
#include "engine/sound_engine.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/errors.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace chime {

namespace {

// What goes before the option class or the code: a STRING made from url, when given.
struct EventArguments {
    uint16_t optionClass = 0; // a class sent as a TYPE (0: none)
    bool withCode = false;    // an INTEGER code instead of a class
    Mavo_Long code = 0;
    const char* url = nullptr; // a second argument, the URL
};

// The native whose engine call is running on machine, or null when there is none to park
// an error in (the channel had no context installed): then nothing is sent.
ChannelCall* CallOf(void* context) {
    ChannelCall* call = ChannelCall::Innermost();
    if (context == nullptr || call == nullptr || call->machine() != context) return nullptr;
    return call;
}

// Sends message to self with the arguments; a raise is parked in the running native.
void Post(void* context, uint16_t message, const EventArguments& arguments) {
    ChannelCall* call = CallOf(context);
    if (call == nullptr || call->parked()) return;
    qel::Machine* machine = call->machine();
    qel::fqProtect(
        machine,
        [&] {
            const int32_t count = arguments.url != nullptr ? 2 : 1;
            fqOverflow(machine, -(count + 2));
            if (arguments.url != nullptr) {
                fqFromCString(machine, arguments.url);
                *--machine->stack = machine->accumulator;
            }
            if (arguments.withCode) {
                *--machine->stack = qel::makeInteger(arguments.code);
            } else {
                fqFetchID(machine, arguments.optionClass);
                *--machine->stack = machine->accumulator;
            }
            *--machine->stack = qel::makeInteger(count);
            *--machine->stack = vessa::selfOf(machine);
            fqCallID(machine, message);
            fqOverflow(machine, count + 2);
            machine->stack += count + 2;
        },
        [&](int32_t code) {
            machine->error = 0;
            call->park(code);
        });
}

void PostOption(void* context, uint16_t optionClass, const char* url = nullptr) {
    Post(context, Q_POSTSOUNDEVENT, EventArguments{optionClass, false, 0, url});
}

} // namespace

void CallBack_SoundBegun(void* context) {
    PostOption(context, Q_CSOUNDEVENTOPTION_BEGUN);
}

// The engine's count of underflows is not passed on: each report is one event.
void CallBack_StreamUnderFlow(void* context, Mavo_Long) {
    PostOption(context, Q_CSOUNDEVENTOPTION_STREAMUNDERFLOW);
}

void CallBack_SoundLooped(void* context) {
    PostOption(context, Q_CSOUNDEVENTOPTION_LOOPED);
}

void CallBack_SoundFinished(void* context, Mavo_Long) {
    Post(context, Q_POSTEVENT, EventArguments{Q_CFINISHEDEVENT, false, 0, nullptr});
}

void CallBack_SoundError(void* context, Mavo_Long error, char* url) {
    Post(context, Q_SOUNDERROREVENT, EventArguments{0, true, error, url != nullptr ? url : ""});
}

void CallBack_StreamOpen(void* context, char* url) {
    PostOption(context, Q_CSOUNDEVENTOPTION_STREAMOPEN, url != nullptr ? url : "");
}

void CallBack_StreamReady(void* context) {
    PostOption(context, Q_CSOUNDEVENTOPTION_STREAMREADY);
}

void CallBack_StreamDone(void* context) {
    PostOption(context, Q_CSOUNDEVENTOPTION_STREAMDONE);
}

// The engine keeps this procedure and never calls it.
void CallBack_TimeClock(void*) {}

void CallBack_FadeBegun(void* context) {
    PostOption(context, Q_CSOUNDEVENTOPTION_FADEBEGUN);
}

void CallBack_FadeFinished(void* context) {
    PostOption(context, Q_CSOUNDEVENTOPTION_FADEFINISHED);
}

Mavo_Long SetCallBacks(Mavo_SoundChannel channel) {
    return Engine().SetCallBackFunctions(channel, &CallBack_SoundBegun, &CallBack_StreamUnderFlow,
                                         &CallBack_SoundLooped, &CallBack_SoundFinished, &CallBack_SoundError,
                                         &CallBack_StreamOpen, &CallBack_StreamReady, &CallBack_StreamDone,
                                         &CallBack_TimeClock, &CallBack_FadeBegun, &CallBack_FadeFinished);
}

} // namespace chime
