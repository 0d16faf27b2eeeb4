// Callback frames of a host's handlers and what becomes of their errors (callback_scope.h).
#include "callback_scope.h"

#include <toolbox/appleevents.h>

#include "host_stub.h"
#include "qel/kernel.h"
#include "qel/sends.h"

namespace vessa {

namespace {
// The Apple Event Manager's code for a handler that failed without a code of its own.
constexpr OSErr errAEEventFailed = -10000;

// What the last Apple Event handler raised (0 for none).
int32_t lastAppleEventCode = 0;
} // namespace

bool runReportingErrors(const std::function<void(CallbackFrame&)>& work,
                        const std::function<void(CallbackFrame&)>& afterRaise) {
    // Once the kernel's run is over there is no qel left to tell.
    if (fqMainContext() == nullptr) return false;
    CallbackFrame frame(fqMainContext());
    bool finished = false;
    int32_t code = frame.run([&] {
        work(frame);
        finished = true;
    });
    if (finished) return true;
    if (afterRaise) afterRaise(frame);
    if (code == 0) return false;
    frame.run([&] { sendToApplication(frame.machine(), Q_REPORTERROR, {qel::makeInteger(code), gqVoid}); });
    return false;
}

OSErr runForAppleEvent(const std::function<void(CallbackFrame&)>& work) {
    if (fqMainContext() == nullptr) return errAEEventNotHandled;
    CallbackFrame frame(fqMainContext());
    lastAppleEventCode = frame.run([&] { work(frame); });
    return appleEventResult(lastAppleEventCode);
}

int32_t appleEventFailure(OSErr result) {
    return result != noErr && appleEventResult(lastAppleEventCode) == result ? lastAppleEventCode : result;
}

OSErr appleEventResult(int32_t code) {
    if (code == 0) return noErr;
    auto low = static_cast<OSErr>(static_cast<uint16_t>(code & 0xFFFF));
    return low == 0 ? errAEEventFailed : low;
}

qel::Value sendToApplication(qel::Machine* machine, uint16_t id,
                             std::initializer_list<qel::Value> arguments) {
    return qel::fqSend(machine, id, qel::fqFetch(machine, Q_GAPPLICATION), arguments);
}

} // namespace vessa
