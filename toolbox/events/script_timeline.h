// What the waiting loops ask of the active input script (input_script.h).
#pragma once

#include <toolbox/types.h>

namespace toolbox::events {

// True while a script runs (time is then virtual).
bool ScriptRunning();
// When the next entry is due (microseconds), or kNever.
UInt64 NextScriptEntryDue();
// The latest time a loop may wait for.
UInt64 ScriptEnd();
// Moves the virtual clock forward to the time (never back).
void AdvanceScriptClock(UInt64 microseconds);
// Runs the entries that are due, in order, with no lock held.
void DeliverDueScriptEntries();

} // namespace toolbox::events
