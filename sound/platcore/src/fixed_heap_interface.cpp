// The OS_FixedHeap family: fixed heaps for any caller.
#include "fixed_memory_heap.h"
#include "platcore/os.h"
#include "report.h"

using platcore::CFixedMemoryHeap;
using platcore::Reported;

namespace {

CFixedMemoryHeap* HeapOf(OS_FixedHeap heap) {
    return reinterpret_cast<CFixedMemoryHeap*>(heap);
}

} // namespace

// Makes a heap with its first segment; sizes that overflow and a refused first segment
// give OS_ErrNoMemory.
long OS_FixedHeap_Allocate(std::int32_t count, std::uint32_t elementSize, OS_FixedHeap* heap) {
    if (heap == nullptr) return Reported(OS_ErrNullObject);
    *heap = nullptr;
    CFixedMemoryHeap* made = CFixedMemoryHeap::Create(count, elementSize);
    if (made == nullptr) return OS_ErrNoMemory;
    *heap = reinterpret_cast<OS_FixedHeap>(made);
    return 0;
}

// Destroys a heap and every segment.
long OS_FixedHeap_Free(OS_FixedHeap heap) {
    if (heap == nullptr) return Reported(OS_ErrNullObject);
    delete HeapOf(heap);
    return 0;
}

// Hands out a block (null in *block when no memory could be had).
long OS_FixedHeap_Block_Allocate(OS_FixedHeap heap, OS_Pointer* block) {
    if (heap == nullptr || block == nullptr) return Reported(OS_ErrNullObject);
    *block = HeapOf(heap)->Allocate();
    return 0;
}

// Takes a block back; an address that is not a block of this heap is refused.
long OS_FixedHeap_Block_Free(OS_FixedHeap heap, OS_Pointer block) {
    if (heap == nullptr || block == nullptr) return Reported(OS_ErrNullObject);
    if (!HeapOf(heap)->IsBlockStart(block)) return Reported(OS_ErrBadArgument);
    HeapOf(heap)->Free(block);
    return 0;
}

// Answers whether an address lies in one of the heap's segments.
long OS_FixedHeap_CheckBlock(OS_FixedHeap heap, const void* pointer, short* isInHeap) {
    if (heap == nullptr || pointer == nullptr || isInHeap == nullptr) return Reported(OS_ErrNullObject);
    *isInHeap = HeapOf(heap)->AddressInHeap(pointer);
    return 0;
}

// Fixed heaps need no idle work.
long OS_FixedHeap_DoIdle(void) {
    return 0;
}
