// The MEMORY object's natives under the names of KERNEL's natives table; the work is done
// by the memory statistics and collector controls in memory_natives.cpp.

#include "natives/memory_natives.h"

// clang-format off
void MemoryCollectGarbage(qel::Machine* m) { qel::MemoryCollectGarbage(m); }
void MemoryEnableGarbageCollection(qel::Machine* m) { qel::MemoryEnableGarbageCollection(m); }
void MemoryIsGarbageCollectionEnabled(qel::Machine* m) { qel::MemoryIsGarbageCollectionEnabled(m); }
void MemoryGetChunkCurrentSize(qel::Machine* m) { qel::MemoryGetChunkCurrentSize(m); }
void MemoryGetChunkPeakSize(qel::Machine* m) { qel::MemoryGetChunkPeakSize(m); }
void MemoryGetDataCurrentSize(qel::Machine* m) { qel::MemoryGetDataCurrentSize(m); }
void MemoryGetDataPeakSize(qel::Machine* m) { qel::MemoryGetDataPeakSize(m); }
void MemoryGetHeapCurrentSize(qel::Machine* m) { qel::MemoryGetHeapCurrentSize(m); }
void MemoryGetHeapPeakSize(qel::Machine* m) { qel::MemoryGetHeapPeakSize(m); }
void MemoryGetKernelCurrentSize(qel::Machine* m) { qel::MemoryGetKernelCurrentSize(m); }
void MemoryGetKernelPeakSize(qel::Machine* m) { qel::MemoryGetKernelPeakSize(m); }
void MemoryGetSize(qel::Machine* m) { qel::MemoryGetSize(m); }
void MemoryGetStackCurrentSize(qel::Machine* m) { qel::MemoryGetStackCurrentSize(m); }
void MemoryGetStackPeakSize(qel::Machine* m) { qel::MemoryGetStackPeakSize(m); }
void MemoryGrow(qel::Machine* m) { qel::MemoryGrow(m); }
// clang-format on
