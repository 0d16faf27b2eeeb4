// MemoryHeap: construction, segments, allocation, release and the slush fund.
#include "memory_heap.h"

#include "platcore/os.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platcore {

namespace {

constexpr std::uint32_t kSignature = 0x4D484550; // "MHEP"
constexpr std::size_t kLargestHugeSize = 65535;
constexpr std::size_t kLargestSegmentSize = kSegmentHeadSize + kMaximumBlockSize + kEndMarkerSize;

// The whole block size for a caller's request, or 0 when the request cannot be a block.
std::size_t BlockSizeFor(std::size_t size) {
    if (size > kMaximumUsableSize) return 0;
    return RoundUp(std::max(size + kBlockOverhead, kMinimumBlockSize), kAlignment);
}

// The caller's address of a block.
void* UserPointer(BlockPointer block) {
    return block + kBlockOverhead;
}

// The block of a caller's address.
BlockPointer BlockOf(const void* pointer) {
    return const_cast<BlockPointer>(static_cast<const unsigned char*>(pointer)) - kBlockOverhead;
}

} // namespace

MemoryHeap* MemoryHeap::fHeapList = nullptr;

// Heap objects live in system memory, never in a block heap.
MemoryHeap* MemoryHeap::Create(std::uint32_t initialSize, std::uint32_t sizeIncrement,
                               std::uint32_t hugeSize) {
    void* memory = OS_Pointer_Allocate(sizeof(MemoryHeap), 0);
    if (memory == nullptr) return nullptr;
    return new (memory) MemoryHeap(initialSize, sizeIncrement, hugeSize);
}

// Runs the destructor and gives the object's memory back.
void MemoryHeap::Destroy(MemoryHeap* heap) {
    if (heap == nullptr) return;
    heap->~MemoryHeap();
    OS_Pointer_Free(heap);
}

// Records the sizes (segments are clamped to what a block's size field can describe)
// and joins the heap list; no segment is made yet.
MemoryHeap::MemoryHeap(std::uint32_t initialSize, std::uint32_t sizeIncrement, std::uint32_t hugeSize)
    : fNext(fHeapList), fSignature(kSignature),
      fSizeIncrement(std::min<std::size_t>(sizeIncrement, kLargestSegmentSize)),
      fInitialSize(std::min<std::size_t>(initialSize, kLargestSegmentSize)), fHugeSize(hugeSize) {
    if (fHugeSize == 0) fHugeSize = sizeIncrement / 2;
    if (fHugeSize > kLargestHugeSize) fHugeSize = kLargestHugeSize;
    if (fHugeSize > sizeIncrement) {
        OS_Debug_Breakf("hugeSize must be <= sizeIncrement");
        fHugeSize = sizeIncrement;
    }
    fHeapList = this;
}

// Gives every segment back and leaves the heap list.
MemoryHeap::~MemoryHeap() {
    DeleteSegments();
    for (MemoryHeap** link = &fHeapList; *link != nullptr; link = &(*link)->fNext) {
        if (*link == this) {
            *link = fNext;
            break;
        }
    }
    fSignature = 0;
}

// Makes the first segment.
bool MemoryHeap::IMemoryHeap() {
    return GrowHeap(fInitialSize) != nullptr || fInitialSize == 0;
}

// Adds a segment of size bytes; null for 0 or when the system refuses.
BlockPointer MemoryHeap::GrowHeap(std::size_t size) {
    if (size == 0) return nullptr;
    return CreateNewSegment(size);
}

// Lays out a new segment: head, one free block, end marker. Only segments made while
// the heap already had one may go back to the system.
BlockPointer MemoryHeap::CreateNewSegment(std::size_t size) {
    const std::size_t total = RoundUp(size, kAlignment);
    if (total < kSegmentHeadSize + kMinimumBlockSize + kEndMarkerSize || total > kLargestSegmentSize)
        return nullptr;
    void* memory = OS_Pointer_Allocate(total, 0);
    if (memory == nullptr) return nullptr;
    const bool releasable = fSegments != nullptr;
    auto* base = static_cast<unsigned char*>(memory);
    auto* segment = new (memory) Segment{base + kSegmentHeadSize, total - kSegmentHeadSize, fSegments};
    fSegments = segment;

    BlockPointer block = segment->fFirstBlock;
    HeaderOf(block) = MakeHeader(total - kSegmentHeadSize - kEndMarkerSize, false, true);
    if (releasable) SetFlag(block, kReleasableSegmentBit);
    BlockPointer endMarker = base + total - kEndMarkerSize;
    HeaderOf(endMarker) = MakeHeader(kEndMarkerSize, true, false);
    OwnerOf(endMarker) = this;
    AddToFreeBlocks(block);
    return block;
}

// Writes a free block's boundary tag and files it in the tree.
void MemoryHeap::AddToFreeBlocks(BlockPointer block) {
    StuffAddressAtEnd(block);
    fFreeTree.AddBlock(block);
}

// Unlinks one segment and gives it back to the system.
void MemoryHeap::DeleteSegment(Segment* segment) {
    for (Segment** link = &fSegments; *link != nullptr; link = &(*link)->fNext) {
        if (*link == segment) {
            *link = segment->fNext;
            OS_Pointer_Free(segment);
            return;
        }
    }
}

// Gives every segment back.
void MemoryHeap::DeleteSegments() {
    while (fSegments != nullptr) {
        Segment* next = fSegments->fNext;
        OS_Pointer_Free(fSegments);
        fSegments = next;
    }
}

// Finds (or makes) a free block of the needed size, splits off a usable remainder and
// marks the block allocated.
BlockPointer MemoryHeap::DoAllocate(std::size_t size, std::size_t& usableSize) {
    usableSize = 0;
    const std::size_t need = BlockSizeFor(size);
    if (need == 0) return nullptr;
    BlockPointer block = nullptr;
    if (size < fHugeSize) {
        block = fFreeTree.SearchFreeBlocks(need);
        if (block == nullptr && fSizeIncrement != 0) {
            GrowHeap(fSizeIncrement);
            block = fFreeTree.SearchFreeBlocks(need);
        }
    } else {
        block = CreateNewSegment(need + kSegmentHeadSize + kEndMarkerSize);
    }
    if (block == nullptr) return nullptr;

    fFreeTree.RemoveBlock(block);
    OwnerOf(block) = this;
    SetFlag(block, kAllocatedBit);
    ClearFlag(block, kObjectBit);
    const std::size_t rest = SizeOf(block) - need;
    if (rest >= kMinimumBlockSize) {
        BlockPointer tail = block + need;
        HeaderOf(tail) = MakeHeader(rest, false, true);
        AddToFreeBlocks(tail);
        SetSizeOf(block, need);
    } else {
        SetFlag(NextBlock(block), kPreviousAllocatedBit);
    }
    usableSize = SizeOf(block) - kBlockOverhead;
    return block;
}

// Merges the free block behind into this one.
void MemoryHeap::Coalesce(BlockPointer block, BlockPointer behind) {
    SetSizeOf(block, SizeOf(block) + SizeOf(behind));
    StuffAddressAtEnd(block);
}

// Marks a block free, merges it with free neighbours and either files the result or,
// when it spans a releasable segment, gives the segment back.
void MemoryHeap::DoFree(BlockPointer block) {
    ClearFlag(block, kAllocatedBit | kObjectBit);
    StuffAddressAtEnd(block);
    BlockPointer behind = NextBlock(block);
    ClearFlag(behind, kPreviousAllocatedBit);
    if (!HasFlag(behind, kAllocatedBit)) {
        fFreeTree.RemoveBlock(behind);
        Coalesce(block, behind);
    }
    if (BlockPointer before = GetPreviousBlock(block)) {
        fFreeTree.RemoveBlock(before);
        Coalesce(before, block);
        block = before;
    }
    if (HasFlag(block, kReleasableSegmentBit)) {
        auto* segment = reinterpret_cast<Segment*>(block - kSegmentHeadSize);
        if (SizeOf(block) + kEndMarkerSize == segment->fSize) {
            DeleteSegment(segment);
            return;
        }
    }
    fFreeTree.AddBlock(block);
}

// Answers the block behind a caller's pointer when it is an allocated block of this
// heap; anything else (a foreign pointer, a block freed twice) is reported.
BlockPointer MemoryHeap::OwnBlock(const void* pointer) const {
    if (reinterpret_cast<std::uintptr_t>(pointer) % kAlignment != 0) {
        OS_Debug_Breakf("Block %p is not a heap block", pointer);
        return nullptr;
    }
    BlockPointer block = BlockOf(pointer);
    if (!HasHeaderTag(block) || !HasFlag(block, kAllocatedBit) || OwnerOf(block) != this) {
        OS_Debug_Breakf("Block %p is not an allocated block of this heap", pointer);
        return nullptr;
    }
    return block;
}

// Overwrites a block about to be freed when the debug fill is on.
void MemoryHeap::FillFreed(void* pointer) {
    if (fDebugFill) OS_Memory_memset(pointer, kDebugFillByte, BlockSize(pointer));
}

// Allocates; on failure releases the slush fund for small enough requests so that a
// retry can succeed.
void* MemoryHeap::Allocate(std::size_t size) {
    std::size_t usable = 0;
    BlockPointer block = DoAllocate(size, usable);
    if (block == nullptr) {
        if (size <= fSlushThreshold) {
            OS_Debug_Breakf(fSlushSize != 0 ? "Out of memory. Freed slush fund."
                                            : "Out of memory, no slush fund. Oh, dear.");
            FreeSlushFund();
        }
        return nullptr;
    }
    if (fZeroFill) OS_Memory_memset(UserPointer(block), 0, usable);
    fBytesAllocated += usable;
    ++fBlockCount;
    return UserPointer(block);
}

// Always moves to a new block (also when shrinking) and copies the smaller of the two
// usable sizes; the new block is not cleared. Without memory a shrink keeps the old
// block and a growth answers null, the old block staying valid.
void* MemoryHeap::Reallocate(void* pointer, std::size_t size) {
    if (pointer == nullptr) return Allocate(size);
    BlockPointer oldBlock = OwnBlock(pointer);
    if (oldBlock == nullptr) return nullptr;
    const std::size_t oldUsable = SizeOf(oldBlock) - kBlockOverhead;
    std::size_t newUsable = 0;
    BlockPointer newBlock = DoAllocate(size, newUsable);
    if (newBlock == nullptr) return size <= oldUsable ? pointer : nullptr;
    std::memcpy(UserPointer(newBlock), pointer, std::min(oldUsable, newUsable));
    FillFreed(pointer);
    DoFree(oldBlock);
    fBytesAllocated = fBytesAllocated + newUsable - oldUsable;
    return UserPointer(newBlock);
}

// Releases a block; null does nothing.
void MemoryHeap::Free(void* pointer) {
    if (pointer == nullptr) return;
    BlockPointer block = OwnBlock(pointer);
    if (block == nullptr) return;
    FillFreed(pointer);
    fBytesAllocated -= SizeOf(block) - kBlockOverhead;
    --fBlockCount;
    DoFree(block);
}

// Usable size of a block; 0 for null.
std::size_t MemoryHeap::BlockSize(const void* pointer) const {
    return pointer == nullptr ? 0 : SizeOf(BlockOf(pointer)) - kBlockOverhead;
}

// The heap that handed a block out.
MemoryHeap* MemoryHeap::GetBlockHeap(const void* pointer) {
    return pointer == nullptr ? nullptr : OwnerOf(BlockOf(pointer));
}

// Marks or unmarks a block as holding an object.
void MemoryHeap::SetBlockIsObject(void* pointer, short isObject) {
    if (pointer == nullptr) return;
    if (isObject)
        SetFlag(BlockOf(pointer), kObjectBit);
    else
        ClearFlag(BlockOf(pointer), kObjectBit);
}

// Whether a block is marked as holding an object.
short MemoryHeap::BlockIsObject(const void* pointer) {
    return pointer != nullptr && HasFlag(BlockOf(pointer), kObjectBit) ? 1 : 0;
}

// Sum of the segments' sizes behind their heads.
std::size_t MemoryHeap::HeapSize() const {
    std::size_t total = 0;
    for (const Segment* segment = fSegments; segment != nullptr; segment = segment->fNext)
        total += segment->fSize;
    return total;
}

// Usable bytes in all free blocks.
std::size_t MemoryHeap::BytesFree() const {
    std::size_t total = 0;
    std::size_t count = 0;
    fFreeTree.TreeInfo(total, count);
    return total - count * kBlockOverhead;
}

// Usable size of the largest free block, 0 when there is none.
std::size_t MemoryHeap::LargestFreeBlock() const {
    const std::size_t size = SizeOf(fFreeTree.FindLargestBlock());
    return size > kBlockOverhead ? size - kBlockOverhead : 0;
}

// Sets a reserve block aside; when the new one cannot be had, the old size is taken
// back as the fund. Answers 1 on success.
int MemoryHeap::AllocateSlushFund(std::size_t size, std::size_t threshold) {
    if (size == 0) {
        FreeSlushFund();
        return 1;
    }
    const std::size_t oldSize = fSlushSize;
    const std::size_t oldThreshold = fSlushThreshold;
    FreeSlushFund();
    if (void* fund = Allocate(size)) {
        fSlushFund = fund;
        fSlushSize = size;
        fSlushThreshold = threshold;
        return 1;
    }
    if (oldSize == 0) return 0;
    if (void* fund = Allocate(oldSize)) {
        fSlushFund = fund;
        fSlushSize = oldSize;
        fSlushThreshold = oldThreshold;
    } else {
        OS_Debug_Breakf("Yow! Lost slush fund accidentally");
    }
    return 0;
}

// Releases the reserve block and answers the size it had.
std::size_t MemoryHeap::FreeSlushFund() {
    const std::size_t size = fSlushSize;
    void* fund = fSlushFund;
    fSlushFund = nullptr;
    fSlushSize = 0;
    fSlushThreshold = 0;
    Free(fund);
    return size;
}

// Raises the segment sizes and grows by the minimum when the heap is smaller than it.
void MemoryHeap::ExpandHeap(std::uint32_t minimumSize, std::uint32_t sizeIncrement) {
    fInitialSize =
        std::max<std::size_t>(fInitialSize, std::min<std::size_t>(minimumSize, kLargestSegmentSize));
    fSizeIncrement =
        std::max<std::size_t>(fSizeIncrement, std::min<std::size_t>(sizeIncrement, kLargestSegmentSize));
    GrowHeap(minimumSize > HeapSize() ? minimumSize : sizeIncrement);
}

// Forgets every block and starts again with one first segment.
void MemoryHeap::Reset() {
    fBytesAllocated = 0;
    fBlockCount = 0;
    DeleteSegments();
    fFreeTree.Reset();
    fSlushFund = nullptr;
    fSlushSize = 0;
    fSlushThreshold = 0;
    GrowHeap(fInitialSize);
}

// Walks the segment's blocks in address order.
int MemoryHeap::Segment::CheckSegment(Visitor visitor, void* context) const {
    BlockPointer block = fFirstBlock;
    BlockPointer end = fFirstBlock + fSize;
    while (block < end) {
        const std::size_t size = SizeOf(block);
        if (size == 0) {
            OS_Debug_Breakf("Block %p header damaged -- skipping segment", static_cast<void*>(block));
            return 0;
        }
        if (block + size > end) {
            OS_Debug_Breakf("Block %p unnaturally large -- skipping segment", static_cast<void*>(block));
            return 0;
        }
        const bool isEndMarker = block + size == end;
        if (visitor != nullptr && !isEndMarker && HasFlag(block, kAllocatedBit)) {
            if (visitor(UserPointer(block), size - kBlockOverhead, HasFlag(block, kObjectBit) ? 1 : 0,
                        context) == 0)
                return 0;
        }
        block += size;
    }
    return 1;
}

} // namespace platcore
