// Callback frames of the player's handlers and what becomes of their errors.
#include "player_callbacks.h"

#include <toolbox/appleevents.h>

#include "host_stub.h"
#include "player_state.h"
#include "qel/kernel.h"
#include "qel/sends.h"

namespace player {

namespace {
// The Apple Event Manager's code for a handler that failed without a code of its own.
constexpr OSErr errAEEventFailed = -10000;

// What the last Apple Event handler raised (0 for none).
int32_t lastAppleEventCode = 0;
} // namespace

void runReportingErrors(const std::function<void(vessa::CallbackFrame&)>& work) {
    // Once the kernel's run is over there is no qel left to tell.
    if (fqMainContext() == nullptr) return;
    vessa::CallbackFrame frame(fqMainContext());
    int32_t code = frame.run([&] { work(frame); });
    if (code == 0) return;
    // A report that fails itself has nobody left to tell: its code is dropped.
    frame.run([&] { sendToApplication(frame.machine(), Q_REPORTERROR, {qel::makeInteger(code), gqVoid}); });
}

OSErr runForAppleEvent(const std::function<void(vessa::CallbackFrame&)>& work) {
    if (fqMainContext() == nullptr) return errAEEventNotHandled;
    vessa::CallbackFrame frame(fqMainContext());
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

void carryOutPendingQuit(qel::Machine* machine) {
    if (gQuitState == kQuitForced)
        sendToApplication(machine, Q_QUIT);
    else if (gQuitState == kQuitAsked)
        sendToApplication(machine, Q_DOQUIT);
}

} // namespace player
