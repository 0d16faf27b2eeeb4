// CFixedMemoryHeap: blocks of one fixed size carved from large system segments and
// recycled through a list of free blocks, most recently freed first. Allocation and
// release look only at the head of the list; blocks go back to the system only when
// the heap is destroyed.
//
// Not thread-safe: one thread at a time, never from a signal handler.
#pragma once

#include "basic_class.h"
#include "block_layout.h"

#include <cstdint>

namespace platcore {

class CFixedMemoryHeap : public BlockHeapAllocated {
  public:
    // One system allocation: this head, then the block area.
    struct Segment {
        unsigned char* fFirstBlock; // start of the block area, just behind the head
        std::size_t fSize;          // bytes in the block area
        Segment* fNext;             // next segment, newest first
    };

    // A free block: its first words link it into the free list.
    struct FreeBlock {
        FreeBlock* fNext;  // next free block
        std::size_t fSize; // bytes in this free run (a whole number of blocks)
    };

    // Makes a heap with its first segment; null when the sizes overflow or no memory
    // can be had.
    static CFixedMemoryHeap* Create(std::int32_t count, std::uint32_t elementSize);

    // Whether a count and element size give a block and a growth step that fit.
    static bool SizesFit(std::int32_t count, std::uint32_t elementSize);

    CFixedMemoryHeap(std::int32_t count, std::uint32_t elementSize);
    ~CFixedMemoryHeap();
    CFixedMemoryHeap(const CFixedMemoryHeap&) = delete;
    CFixedMemoryHeap& operator=(const CFixedMemoryHeap&) = delete;

    // Adds the first segment; false when the system refused it.
    bool IFixedMemoryHeap();
    void* Allocate();
    void Free(void* block);
    // 1 when some segment's area contains the address, its end counted as inside.
    short AddressInHeap(const void* pointer) const;
    // Whether the address is the start of a block of this heap.
    bool IsBlockStart(const void* pointer) const;
    bool GrowHeap(std::size_t size);

    std::size_t BlockSize() const { return fBlockSize; }
    std::size_t GrowSize() const { return fGrowSize; }
    std::size_t TotalSize() const { return fTotalSize; }
    std::size_t FreeSize() const { return fFreeSize; }
    const Segment* Segments() const { return fSegments; }
    const FreeBlock* FreeList() const { return fFreeList; }

  private:
    void* RemoveBlock();
    Segment* CreateNewSegment(std::size_t size);
    void DeleteSegment(Segment* segment);
    void DeleteSegments();

    FreeBlock* fFreeList = nullptr; // first free block
    std::size_t fGrowSize = 0;      // bytes per new segment
    std::size_t fBlockSize = 0;     // bytes per block
    std::size_t fTotalSize = 0;     // bytes in all block areas
    std::size_t fFreeSize = 0;      // bytes in the free list
    Segment* fSegments = nullptr;   // newest first
};

} // namespace platcore
