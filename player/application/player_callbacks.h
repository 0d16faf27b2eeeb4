// Entering qel from the player's Carbon handlers, its timer and its Apple Event handlers.
//
// Each runs its work in a callback frame of the player's module on the main machine (a
// raise inside ends the work and restores stack and frame). What happens to a raised code
// depends on who called: an event handler or the timer reports it to the user through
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

namespace player {

// Runs work in a callback frame; a raise is reported through REPORTERROR.
void runReportingErrors(const std::function<void(vessa::CallbackFrame&)>& work);

// Runs work in a callback frame; answers the Apple Event result of what it raised.
OSErr runForAppleEvent(const std::function<void(vessa::CallbackFrame&)>& work);

// The whole code behind an Apple Event result that the last Apple Event handler answered:
// the code that handler raised when result is its answer, else result itself. The launch
// raises it, so that a project that fails to open reads as its own failure, not as the
// low 16 bits the Apple Event Manager is told.
int32_t appleEventFailure(OSErr result);

// The Apple Event result of a raised code: its low 16 bits, except that a non-zero code
// with no low bits (kReportedErrors) is errAEEventFailed, never success.
OSErr appleEventResult(int32_t code);

// Sends gApplication the message id with the arguments; answers the result.
qel::Value sendToApplication(qel::Machine* machine, uint16_t id,
                             std::initializer_list<qel::Value> arguments = {});

// Carries out a pending quit (gQuitState): QUIT when forced, DOQUIT when asked, nothing
// when none is pending.
void carryOutPendingQuit(qel::Machine* machine);

} // namespace player
