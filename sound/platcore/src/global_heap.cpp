// The global block heap and the OS_Block family. The heap is made on first need
// (OS_Memory_Initialize, the first library object or the first block) and lives until
// the process ends; it clears every block it hands out.
#include "global_heap.h"

#include "platcore/os.h"

namespace platcore {

namespace {

MemoryHeap* gMemoryHeap = nullptr;

} // namespace

MemoryHeap* CurrentGlobalHeap() {
    return gMemoryHeap;
}

MemoryHeap* GlobalHeap() {
    if (gMemoryHeap != nullptr) return gMemoryHeap;
    MemoryHeap* heap = MemoryHeap::Create(kGlobalHeapSegmentSize, kGlobalHeapSegmentSize, 0);
    if (heap == nullptr) return nullptr;
    heap->SetZeroFill(true);
    heap->IMemoryHeap();
    gMemoryHeap = heap;
    return gMemoryHeap;
}

} // namespace platcore

using platcore::GlobalHeap;

// Makes the global heap unless it exists.
long OS_Memory_Initialize(void) {
    return GlobalHeap() != nullptr ? 0 : OS_ErrNoMemory;
}

// The global heap outlives every client, so there is nothing to undo.
long OS_Memory_Terminate(void) {
    return 0;
}

// Allocates a cleared block from the global heap; the flags are ignored.
OS_Pointer OS_Block_AllocateClear(std::size_t size, std::uint32_t flags) {
    platcore::MemoryHeap* heap = GlobalHeap();
    void* pointer = heap != nullptr ? heap->Allocate(size) : nullptr;
    if (pointer == nullptr) OS_Debug_Breakf("OS_Block_AllocateClear: aPointer == NULL");
    return pointer;
}

// Moves a block to one of the new size; null (old block intact) when that cannot be had.
OS_Pointer OS_Block_Resize(OS_Pointer pointer, std::size_t size) {
    platcore::MemoryHeap* heap = GlobalHeap();
    void* moved = heap != nullptr ? heap->Reallocate(pointer, size) : nullptr;
    if (moved == nullptr) OS_Debug_Breakf("OS_Block_Resize: aPointer == NULL");
    return moved;
}

// Gives a block back; null does nothing.
void OS_Block_Free(OS_Pointer pointer) {
    platcore::MemoryHeap* heap = platcore::CurrentGlobalHeap();
    if (pointer != nullptr && heap != nullptr) heap->Free(pointer);
}
