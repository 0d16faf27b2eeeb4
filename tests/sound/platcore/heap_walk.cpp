// Invariant walks of the heaps (test support).
#include "heap_walk.h"

#include <map>
#include <set>
#include <sstream>

namespace platcore::testing {

namespace {

::testing::AssertionResult Broken(const std::string& what, const void* where) {
    // Taking the place as const void* makes it print as an address; an unsigned char pointer would
    // be streamed as a string.
    std::ostringstream text;
    text << what << " at " << where;
    return ::testing::AssertionFailure() << text.str();
}

// Walks one segment, collecting its free blocks and the allocated bytes and blocks.
::testing::AssertionResult WalkSegment(const MemoryHeap& heap, const MemoryHeap::Segment& segment,
                                       std::set<BlockPointer>& freeBlocks, std::size_t& usable,
                                       std::size_t& blocks) {
    BlockPointer block = segment.fFirstBlock;
    BlockPointer end = segment.fFirstBlock + segment.fSize;
    // The first block has nothing before it, so its previous-allocated bit must be set as though
    // an allocated block preceded it.
    bool previousAllocated = true;
    while (block < end) {
        const std::size_t size = SizeOf(block);
        if (!HasHeaderTag(block)) return Broken("header without tag", block);
        // Zero has to be rejected here because the walk advances by this size and would otherwise
        // never end.
        if (size == 0 || size % kAlignment != 0) return Broken("misaligned block size", block);
        // This precedes the boundary tag read below, which uses the last word of the block and
        // could otherwise reach outside the segment.
        if (block + size > end) return Broken("block runs past its segment", block);
        if (HasFlag(block, kPreviousAllocatedBit) != previousAllocated)
            return Broken("previous-allocated bit disagrees with the block before", block);
        const bool allocated = HasFlag(block, kAllocatedBit);
        // The marker is recognised by position, not by its flags: whichever block ends exactly at
        // the segment end must have the marker's size, be allocated and belong to this heap. It is
        // left out of the byte and block counts.
        const bool isEndMarker = block + size == end;
        if (isEndMarker) {
            if (size != kEndMarkerSize || !allocated || OwnerOf(block) != &heap)
                return Broken("damaged end marker", block);
        } else if (size < kMinimumBlockSize) {
            return Broken("block below the minimum size", block);
        } else if (allocated) {
            if (OwnerOf(block) != &heap) return Broken("allocated block with a foreign owner", block);
            usable += size - kBlockOverhead;
            ++blocks;
        } else {
            // Neighbouring free blocks are expected to be merged, so a free block must follow an
            // allocated one or open the segment.
            if (!previousAllocated) return Broken("two free blocks touch", block);
            // The last word of a free block holds the address of its own start.
            if (*reinterpret_cast<BlockPointer*>(block + size - kWordSize) != block)
                return Broken("free block with a stale boundary tag", block);
            freeBlocks.insert(block);
        }
        // Only the first block of a segment may carry this bit.
        if (block != segment.fFirstBlock && HasFlag(block, kReleasableSegmentBit))
            return Broken("releasable bit inside a segment", block);
        previousAllocated = allocated;
        block += size;
    }
    if (block != end) return Broken("blocks do not tile the segment", block);
    return ::testing::AssertionSuccess();
}

// Checks the tree's links and order and that it holds exactly the walked free blocks.
::testing::AssertionResult CheckTree(const FreeTree& tree, const std::set<BlockPointer>& freeBlocks) {
    // The root is a placeholder of size 0, not a free block. Nothing sorts below it, so its left
    // link must stay null.
    BlockPointer root = tree.Root();
    if (SizeOf(root) != 0 || LeftOf(root) != nullptr) return Broken("damaged dummy root", root);
    std::size_t seen = 0;
    BlockPointer previous = nullptr;
    for (BlockPointer block = tree.FirstBlock(); block != nullptr; block = tree.GetSuccessorBlk(block)) {
        // Membership comes first, so links are read only from blocks the segment walk has already
        // found to be free.
        if (freeBlocks.count(block) == 0) return Broken("tree holds a block that is not free", block);
        if (LeftOf(block) != nullptr && ParentOf(LeftOf(block)) != block)
            return Broken("bad parent link", block);
        if (RightOf(block) != nullptr && ParentOf(RightOf(block)) != block)
            return Broken("bad parent link", block);
        if (previous != nullptr) {
            // The order is strict: a 64-byte block at 0x2000 comes before a 64-byte block at
            // 0x3000, and both follow any 48-byte block.
            const bool ordered =
                SizeOf(previous) < SizeOf(block) || (SizeOf(previous) == SizeOf(block) && previous < block);
            if (!ordered) return Broken("tree out of (size, address) order", block);
        }
        previous = block;
        if (++seen > freeBlocks.size()) return Broken("tree holds a cycle or duplicates", block);
    }
    // The visited blocks are all in the walked set and strictly increasing, hence distinct, so
    // equal counts mean the two sets are the same.
    if (seen != freeBlocks.size()) return Broken("free block missing from the tree", nullptr);
    return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult HeapIsConsistent(const MemoryHeap& heap) {
    // One tree serves all segments, so the set and both counters build up over the whole segment
    // list before they are compared.
    std::set<BlockPointer> freeBlocks;
    std::size_t usable = 0;
    std::size_t blocks = 0;
    for (const MemoryHeap::Segment* segment = heap.Segments(); segment != nullptr; segment = segment->fNext) {
        // With an aligned start and block sizes that are multiples of kAlignment, all block
        // headers in the segment are aligned too.
        if (reinterpret_cast<std::uintptr_t>(segment->fFirstBlock) % kAlignment != 0)
            return Broken("misaligned segment", segment);
        if (auto result = WalkSegment(heap, *segment, freeBlocks, usable, blocks); !result) return result;
    }
    if (auto result = CheckTree(heap.Tree(), freeBlocks); !result) return result;
    if (usable != heap.BytesAllocated())
        return ::testing::AssertionFailure()
               << "bytes allocated " << heap.BytesAllocated() << ", blocks hold " << usable;
    if (blocks != heap.BlockCount())
        return ::testing::AssertionFailure() << "block count " << heap.BlockCount() << ", walked " << blocks;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult FixedHeapIsConsistent(const CFixedMemoryHeap& heap) {
    std::size_t total = 0;
    for (const auto* segment = heap.Segments(); segment != nullptr; segment = segment->fNext) {
        if (reinterpret_cast<std::uintptr_t>(segment->fFirstBlock) % kAlignment != 0)
            return Broken("misaligned segment", segment);
        if (segment->fSize % heap.BlockSize() != 0) return Broken("segment of partial blocks", segment);
        total += segment->fSize;
    }
    if (total != heap.TotalSize())
        return ::testing::AssertionFailure() << "total size disagrees with segments";
    // The free list runs in reuse order; this map sorts the runs by address so that overlaps can
    // be found between neighbours.
    std::map<const unsigned char*, std::size_t> runs;
    std::size_t free = 0;
    for (const auto* run = heap.FreeList(); run != nullptr; run = run->fNext) {
        const auto* start = reinterpret_cast<const unsigned char*>(run);
        // The address is verified before the run's size is read from it. A run may span several
        // blocks, so its size need only be a multiple of the block size.
        if (!heap.IsBlockStart(start)) return Broken("free run off a block boundary", run);
        if (run->fSize == 0 || run->fSize % heap.BlockSize() != 0)
            return Broken("free run of partial blocks", run);
        // A second visit to the same address also ends the walk when the list loops back on
        // itself.
        if (!runs.emplace(start, run->fSize).second) return Broken("free run listed twice", run);
        free += run->fSize;
        if (free > total) return Broken("free list longer than the heap", run);
    }
    const unsigned char* previousEnd = nullptr;
    for (const auto& [start, size] : runs) {
        // Runs that merely touch are accepted, because freed blocks are not required to merge
        // here.
        if (previousEnd != nullptr && start < previousEnd) return Broken("free runs overlap", start);
        // A run may reach the very end of its segment, so this relies on AddressInHeap accepting
        // the address just past the area.
        if (!heap.AddressInHeap(start + size)) return Broken("free run leaves its segment", start);
        previousEnd = start + size;
    }
    if (free != heap.FreeSize())
        return ::testing::AssertionFailure() << "free size disagrees with the free list";
    return ::testing::AssertionSuccess();
}

} // namespace platcore::testing
