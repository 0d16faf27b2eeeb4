// Menus and the menu bar's list as qel sees them: HANDLE payloads that are ids of
// libqel's handle table, one id per live object, under the kinds of <vessa/host_kinds.h>.
//
// A menu gets its id the first time it crosses into qel (the menu bar's menus when the bar
// is built, any other menu when an event names it) and keeps it until it is released with
// the menu. A stale, forged or wrong-kind id raises kRuntimeFailure where it is looked up.
#pragma once

#include <toolbox/memory.h>
#include <toolbox/menus.h>

#include <cstdint>

#include "qel/machine.h"
#include "qel/value.h"

namespace editor {

// The HANDLE of menu (registered now when it has no id yet).
qel::Value menuHandle(qel::Machine* machine, MenuRef menu);
// The menu of a HANDLE value; anything else raises kRuntimeFailure.
MenuRef menuOfHandle(qel::Machine* machine, qel::Value handle);
// Releases menu's id, when it has one (before the menu is disposed of).
void releaseMenuHandle(qel::Machine* machine, MenuRef menu);

// The HANDLE of the menu bar's 'MBAR' resource (registered now when it has no id yet).
qel::Value menuBarListHandle(qel::Machine* machine, Handle list);
// The 'MBAR' resource of a HANDLE value; anything else raises kRuntimeFailure.
Handle menuBarListOfHandle(qel::Machine* machine, qel::Value handle);
// Releases every id given out, for the end of the menu bar (and for tests).
void releaseAllMenuHandles(qel::Machine* machine);

} // namespace editor
