// Natives of the MEMORY object: collection control and memory statistics. Each takes the
// calling machine; arguments are in the current frame's call slots, INTEGER answers go to
// slot 0 and the accumulator.
#pragma once

#include "qel/machine.h"

namespace qel {

void MemoryCollectGarbage(Machine* machine);
void MemoryEnableGarbageCollection(Machine* machine);
void MemoryIsGarbageCollectionEnabled(Machine* machine);
void MemoryGrow(Machine* machine);
void MemoryGetSize(Machine* machine);
void MemoryGetChunkCurrentSize(Machine* machine);
void MemoryGetChunkPeakSize(Machine* machine);
void MemoryGetDataCurrentSize(Machine* machine);
void MemoryGetDataPeakSize(Machine* machine);
void MemoryGetHeapCurrentSize(Machine* machine);
void MemoryGetHeapPeakSize(Machine* machine);
void MemoryGetKernelCurrentSize(Machine* machine);
void MemoryGetKernelPeakSize(Machine* machine);
void MemoryGetStackCurrentSize(Machine* machine);
void MemoryGetStackPeakSize(Machine* machine);

} // namespace qel
