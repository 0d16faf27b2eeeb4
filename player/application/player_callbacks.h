// The player's part of entering qel from its handlers: the pending quit. The callback scope
// itself (runReportingErrors, runForAppleEvent, appleEventResult, sendToApplication) is the
// host foundation's (callback_scope.h), shared with the authoring program.
#pragma once

#include "callback_scope.h"

namespace player {

using vessa::appleEventFailure;
using vessa::appleEventResult;
using vessa::runForAppleEvent;
using vessa::runReportingErrors;
using vessa::sendToApplication;

// Carries out a pending quit (gQuitState): QUIT when forced, DOQUIT when asked, nothing
// when none is pending.
void carryOutPendingQuit(qel::Machine* machine);

} // namespace player
