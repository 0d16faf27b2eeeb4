// Making machine records and guarding their collection-enable count.
#pragma once

#include <cstdint>

#include "qel/machine.h"

namespace qel {

// A zero-filled machine record with a stack of stackBytes behind it, in one kernel chunk
// (fqCreateChunk: the caller holds the allocator or the kernel writer lock).
Machine* createMachineRecord(uint64_t stackBytes);
// Lays out a machine over a zero-filled block of blockBytes (record plus stack).
void formatMachine(Machine* machine, uint64_t blockBytes);
// Disables collection of the machine's heap once more; raises kRuntimeFailure instead of
// wrapping the count past its lowest value.
void lowerCollectCount(Machine* machine);
// Undoes one lowerCollectCount; raises kRuntimeFailure when nothing is left to undo.
void raiseCollectCount(Machine* machine);
// Makes machine the one fqMainContext answers (null when it stops).
void setMainContext(Machine* machine);

} // namespace qel
