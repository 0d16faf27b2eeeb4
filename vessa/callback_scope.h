// Entering qel from a host's Carbon handlers, its timers and its Apple Event handlers.
//
// Each runs its work in a callback frame of the host's module on the main machine (a
// raise inside ends the work and restores stack and frame). What happens to a raised code
// depends on who called: an event handler or a timer reports it to the user through
// gApplication's REPORTERROR; an Apple Event handler answers it to the Apple Event
// Manager. Either way the machine's error is cleared, so a later good run ends with 0.
// Code 0, the silent cancel, is never reported. Outside the kernel's run (no main
// machine) the work does not run.
#pragma once

#include <toolbox/types.h>

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "callback_frame.h"
#include "qel/value.h"

namespace vessa {

// Runs work in a callback frame; a raise is reported through REPORTERROR. A report that
// raises itself has nobody left to tell: its code is dropped. Answers whether work ran to
// its end. afterRaise, when given, runs right after a raise (the stack and frame restored),
// before the report: where a handler puts its own state back.
bool runReportingErrors(const std::function<void(CallbackFrame&)>& work,
                        const std::function<void(CallbackFrame&)>& afterRaise = {});

// Runs work in a callback frame; answers the Apple Event result of what it raised.
OSErr runForAppleEvent(const std::function<void(CallbackFrame&)>& work);

// The whole code behind an Apple Event result that the last Apple Event handler answered:
// the code that handler raised when result is its answer, else result itself.
int32_t appleEventFailure(OSErr result);

// The Apple Event result of a raised code: its low 16 bits, sign-extended, except that a
// non-zero code with no low bits (kReportedErrors) is errAEEventFailed, never success.
OSErr appleEventResult(int32_t code);

// Sends gApplication the message id with the arguments; answers the result.
qel::Value sendToApplication(qel::Machine* machine, uint16_t id,
                             std::initializer_list<qel::Value> arguments = {});

} // namespace vessa
