// MemoryHeap: the general-purpose block allocator.
//
// Memory comes from the system in large segments (OS_Pointer_Allocate) and is handed
// out in blocks of any size: best fit by size from the free tree, with neighbouring
// free blocks merged on release through the header bits and boundary tags (see
// block_layout.h for the layout). A request of fHugeSize bytes or more gets a segment of
// its own. Segments other than the first made after creation or Reset go back to the
// system as soon as they are wholly free.
//
// Not thread-safe: a heap is used by one thread at a time and never from a signal
// handler. Requests that do not fit the 24-bit size field, or that would overflow when
// the block overhead is added, are refused (null), never given a smaller block.
#pragma once

#include "free_tree.h"

#include <cstdint>

namespace platcore {

class MemoryHeap {
  public:
    // One system allocation holding contiguous blocks and, in its last bytes, an
    // allocated end marker.
    struct Segment {
        BlockPointer fFirstBlock; // just behind the segment head
        std::size_t fSize;        // bytes behind the segment head, end marker included
        Segment* fNext;           // next segment of the same heap, newest first

        // Called for each allocated block; a result of 0 ends the walk.
        using Visitor = int (*)(void* pointer, std::size_t usableSize, short isObject, void* context);
        // Walks the blocks; 0 at a damaged or oversized header, else 1.
        int CheckSegment(Visitor visitor, void* context) const;
    };

    // Makes a heap object from system memory; null when the system refuses.
    static MemoryHeap* Create(std::uint32_t initialSize, std::uint32_t sizeIncrement, std::uint32_t hugeSize);
    // Destroys a heap made by Create and gives its memory back.
    static void Destroy(MemoryHeap* heap);

    MemoryHeap(std::uint32_t initialSize, std::uint32_t sizeIncrement, std::uint32_t hugeSize);
    ~MemoryHeap();
    MemoryHeap(const MemoryHeap&) = delete;
    MemoryHeap& operator=(const MemoryHeap&) = delete;

    // Makes the first segment; false when the system refused it.
    bool IMemoryHeap();

    void* Allocate(std::size_t size);
    void* Reallocate(void* pointer, std::size_t size);
    void Free(void* pointer);

    std::size_t BlockSize(const void* pointer) const;
    static MemoryHeap* GetBlockHeap(const void* pointer);
    static void SetBlockIsObject(void* pointer, short isObject);
    static short BlockIsObject(const void* pointer);

    std::size_t BytesFree() const;
    std::size_t HeapSize() const;
    std::size_t LargestFreeBlock() const;

    int AllocateSlushFund(std::size_t size, std::size_t threshold);
    std::size_t FreeSlushFund();

    void ExpandHeap(std::uint32_t minimumSize, std::uint32_t sizeIncrement);
    BlockPointer GrowHeap(std::size_t size);
    void Reset();

    void SetZeroFill(bool on) { fZeroFill = on ? 1 : 0; }
    void SetDebugFill(bool on) { fDebugFill = on ? 1 : 0; }

    // Inspection, for statistics and heap checks.
    const Segment* Segments() const { return fSegments; }
    const FreeTree& Tree() const { return fFreeTree; }
    std::size_t BytesAllocated() const { return fBytesAllocated; }
    std::size_t BlockCount() const { return fBlockCount; }
    std::size_t HugeSize() const { return fHugeSize; }
    std::size_t SlushSize() const { return fSlushSize; }
    MemoryHeap* Next() const { return fNext; }
    static MemoryHeap* HeapList() { return fHeapList; }

  private:
    BlockPointer DoAllocate(std::size_t size, std::size_t& usableSize);
    void DoFree(BlockPointer block);
    void Coalesce(BlockPointer block, BlockPointer behind);
    void AddToFreeBlocks(BlockPointer block);
    BlockPointer CreateNewSegment(std::size_t size);
    void DeleteSegment(Segment* segment);
    void DeleteSegments();
    // The block of a caller's pointer when it is a live block of this heap, else null.
    BlockPointer OwnBlock(const void* pointer) const;
    void FillFreed(void* pointer);

    static MemoryHeap* fHeapList; // every live heap, newest first

    MemoryHeap* fNext = nullptr;     // next heap in fHeapList
    std::uint32_t fSignature = 0;    // kSignature while the heap lives
    std::int16_t fZeroFill = 0;      // clear every block Allocate hands out
    std::int16_t fDebugFill = 0;     // overwrite freed blocks with kDebugFillByte
    std::size_t fBytesAllocated = 0; // usable bytes handed out
    std::size_t fBlockCount = 0;     // blocks handed out
    void* fSlushFund = nullptr;      // reserve block released when memory runs out
    std::size_t fSlushSize = 0;      // its size as asked
    std::size_t fSlushThreshold = 0; // failed requests up to this size release it
    Segment* fSegments = nullptr;    // newest first
    std::size_t fSizeIncrement = 0;  // size of each segment added on demand
    std::size_t fInitialSize = 0;    // size of the first segment
    std::size_t fHugeSize = 0;       // requests of this size or more get their own segment
    FreeTree fFreeTree;
};

} // namespace platcore
