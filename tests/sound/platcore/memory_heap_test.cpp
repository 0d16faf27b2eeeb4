// Block heap behaviour: block sizes, splitting, the free tree, merging, segments,
// reallocation, fills, the slush fund and the global heap.
#include "block_layout.h"
#include "global_heap.h"
#include "heap_walk.h"
#include "platcore/os.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace platcore {
namespace {

using testing::HeapIsConsistent;

// Exercises a block heap through its public calls and checks the block layout underneath. The
// fixture builds a one-segment heap, and each test allocates, frees or resizes blocks, then
// compares sizes, addresses and counts with values worked out from the layout constants. Many
// tests end with HeapIsConsistent, which walks the heap after the operations have disturbed it. A
// heap needs two steps before use, Create and then IMemoryHeap, and goes back through Destroy,
// which this deleter calls. Separate tests use a heap that cannot grow, and the global heap behind
// the OS_Block functions.
struct HeapDeleter {
    void operator()(MemoryHeap* heap) const { MemoryHeap::Destroy(heap); }
};
using HeapOwner = std::unique_ptr<MemoryHeap, HeapDeleter>;

// 0x8000 is 32768 bytes. It serves as first segment size, growth step and huge limit alike, so the
// expected heap sizes below can be written as multiples of one number.
constexpr std::uint32_t kSegment = 0x8000;

class MemoryHeapTest : public ::testing::Test {
  protected:
    // Huge requests start at a whole segment, so one block can fill the first segment.
    void SetUp() override {
        // The third argument sets the huge limit. Left at 0 it would follow from the increment as
        // half of it, 16384 here, and the tests that fill the first segment with one block would
        // get a separate segment instead.
        heap.reset(MemoryHeap::Create(kSegment, kSegment, kSegment));
        ASSERT_NE(heap, nullptr);
        ASSERT_TRUE(heap->IMemoryHeap());
    }
    // Bytes of the first segment's single free block when the heap is empty.
    static constexpr std::size_t EmptyBlockSize() { return kSegment - kSegmentHeadSize - kEndMarkerSize; }

    HeapOwner heap;
};

// Requests of 0 and 1 are raised to the minimum block. Above that the block overhead is added, the
// sum is rounded up to kAlignment, and the overhead is taken off again. One byte over the minimum
// therefore costs a full alignment step.
TEST_F(MemoryHeapTest, SmallRequestsGetAtLeastTheMinimumBlock) {
    struct Case {
        std::size_t request;
        std::size_t usable;
    };
    const Case cases[] = {
        {0, kMinimumUsableSize},
        {1, kMinimumUsableSize},
        {kMinimumUsableSize, kMinimumUsableSize},
        {kMinimumUsableSize + 1, kMinimumUsableSize + kAlignment},
        {100, RoundUp(100 + kBlockOverhead, kAlignment) - kBlockOverhead},
    };
    for (const Case& entry : cases) {
        void* pointer = heap->Allocate(entry.request);
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(heap->BlockSize(pointer), entry.usable) << "request " << entry.request;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer) % kAlignment, 0u);
        // The owning heap is found from the pointer alone, through a static call, so the result
        // must match the heap that made the allocation.
        EXPECT_EQ(MemoryHeap::GetBlockHeap(pointer), heap.get());
    }
    EXPECT_TRUE(HeapIsConsistent(*heap));
}

TEST_F(MemoryHeapTest, SmallRemainderIsHandedOutWithTheBlock) {
    // Leave a free block, then ask for just under it: the rest is too small to split off.
    const std::size_t whole = EmptyBlockSize() - kBlockOverhead;
    // The request stops short of the whole block by kMinimumBlockSize minus kAlignment. What would
    // be left over is one alignment step too small to form a block of its own, so it stays with
    // the allocation and BlockSize reports the whole.
    void* pointer = heap->Allocate(whole - (kMinimumBlockSize - kAlignment));
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(heap->BlockSize(pointer), whole);
    EXPECT_EQ(heap->BytesFree(), 0u);
    EXPECT_TRUE(HeapIsConsistent(*heap));
}

TEST_F(MemoryHeapTest, EqualSizesOrderByAddressAndBestFitTakesTheFirstMet) {
    // Six equal blocks are laid out in a row. Blocks 0, 2, 4 and 5 stay allocated, which keeps the
    // two freed ones from merging with each other or with the free rest of the segment.
    std::vector<void*> blocks;
    for (int index = 0; index < 6; ++index)
        blocks.push_back(heap->Allocate(64));
    // Free blocks 1 and 3 (separated by allocated ones): two free blocks of equal size.
    heap->Free(blocks[1]);
    heap->Free(blocks[3]);
    ASSERT_TRUE(HeapIsConsistent(*heap));
    // The tree links belong to the block, not to the user pointer, so the overhead is subtracted
    // to get back to the block start.
    BlockPointer lower = static_cast<BlockPointer>(blocks[1]) - kBlockOverhead;
    BlockPointer higher = static_cast<BlockPointer>(blocks[3]) - kBlockOverhead;
    EXPECT_EQ(RightOf(lower), higher); // equal size, higher address: to the right
    // The first block of that size on the way down from the root is handed out.
    EXPECT_EQ(heap->Allocate(64), lower + kBlockOverhead);
}

TEST_F(MemoryHeapTest, FreeingBetweenTwoFreeBlocksMergesAllThree) {
    void* a = heap->Allocate(100);
    void* b = heap->Allocate(100);
    void* c = heap->Allocate(100);
    // The guard stays allocated, so that c cannot merge with the free remainder of the segment and
    // the counts below stay predictable.
    void* guard = heap->Allocate(100);
    heap->Free(a);
    heap->Free(c);
    std::size_t total = 0, count = 0;
    heap->Tree().TreeInfo(total, count);
    EXPECT_EQ(count, 3u); // a, c and the segment remainder behind the guard
    // Releasing b joins it to both neighbours at once. The three free blocks become two: the
    // merged one, which starts where a did, and the remainder.
    heap->Free(b);
    heap->Tree().TreeInfo(total, count);
    EXPECT_EQ(count, 2u);
    BlockPointer merged = static_cast<BlockPointer>(a) - kBlockOverhead;
    // All four requests were for 100 bytes and so have equal blocks. The guard's usable size plus
    // its overhead is thus one block, and the merged block must be exactly three of them, with the
    // inner headers absorbed.
    EXPECT_EQ(SizeOf(merged), 3 * (heap->BlockSize(guard) + kBlockOverhead));
    EXPECT_TRUE(HeapIsConsistent(*heap));
}

TEST_F(MemoryHeapTest, FirstSegmentStaysWhenEmptyAndLaterSegmentsGoBack) {
    const std::size_t first = heap->HeapSize();
    EXPECT_EQ(first, kSegment - kSegmentHeadSize);
    // This takes the only free block in full and is still below the huge limit of 32768, so it
    // comes out of the first segment and leaves it without free space.
    void* whole = heap->Allocate(EmptyBlockSize() - kBlockOverhead);
    ASSERT_NE(whole, nullptr);
    void* more = heap->Allocate(1000); // no room: a second segment
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(heap->HeapSize(), 2 * first);
    // The second segment becomes empty and is given back at once, so the size drops from twice the
    // first value to one. Freeing the block in the first segment changes no size, because that
    // segment is kept even when empty.
    heap->Free(more);
    EXPECT_EQ(heap->HeapSize(), first);
    heap->Free(whole);
    EXPECT_EQ(heap->HeapSize(), first);
    EXPECT_EQ(heap->LargestFreeBlock(), EmptyBlockSize() - kBlockOverhead);
    EXPECT_TRUE(HeapIsConsistent(*heap));
}

TEST_F(MemoryHeapTest, HugeRequestGetsItsOwnSegmentAndGivesItBack) {
    const std::size_t before = heap->HeapSize();
    // A request equal to the limit already counts as huge; it need not exceed it.
    void* huge = heap->Allocate(heap->HugeSize());
    ASSERT_NE(huge, nullptr);
    // The segment is made to measure: the rounded block plus the end marker. The segment head is
    // not part of the sum, just as HeapSize leaves it out for the first segment.
    EXPECT_EQ(heap->HeapSize(),
              before + RoundUp(heap->HugeSize() + kBlockOverhead, kAlignment) + kEndMarkerSize);
    heap->Free(huge);
    EXPECT_EQ(heap->HeapSize(), before);
    EXPECT_TRUE(HeapIsConsistent(*heap));
}

TEST_F(MemoryHeapTest, RequestsThatDoNotFitTheSizeFieldAreRefused) {
    // The last entry is chosen so that adding the block overhead wraps to exactly 0, and the
    // maximum itself wraps to the overhead minus 1. A size check made after the addition would
    // take either for a tiny request, so the limit has to be tested first.
    const std::size_t refused[] = {kMaximumUsableSize + 1, std::size_t{1} << 24, std::size_t{1} << 40,
                                   std::numeric_limits<std::size_t>::max(),
                                   std::numeric_limits<std::size_t>::max() - kBlockOverhead + 1};
    const std::size_t before = heap->HeapSize();
    for (std::size_t size : refused)
        EXPECT_EQ(heap->Allocate(size), nullptr) << size;
    EXPECT_EQ(heap->HeapSize(), before);
    void* pointer = heap->Allocate(10);
    // A refused resize returns null but does not release the old block, so the caller still owns
    // the pointer.
    EXPECT_EQ(heap->Reallocate(pointer, std::numeric_limits<std::size_t>::max()), nullptr);
    EXPECT_EQ(heap->BlockSize(pointer), kMinimumUsableSize); // the old block is intact
    // The largest describable block is still granted.
    void* largest = heap->Allocate(kMaximumUsableSize);
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(heap->BlockSize(largest), kMaximumUsableSize);
    heap->Free(largest);
    EXPECT_TRUE(HeapIsConsistent(*heap));
}

TEST_F(MemoryHeapTest, ReallocateMovesAndKeepsTheSmallerSize) {
    auto* pointer = static_cast<unsigned char*>(heap->Allocate(200));
    for (int index = 0; index < 200; ++index)
        pointer[index] = static_cast<unsigned char>(index);
    // The copy is limited to the smaller of the two sizes: 50 bytes on the way down, and again
    // what the small block held on the way up to 5000.
    auto* smaller = static_cast<unsigned char*>(heap->Reallocate(pointer, 50));
    ASSERT_NE(smaller, nullptr);
    EXPECT_NE(smaller, pointer); // a shrink also moves
    for (int index = 0; index < 50; ++index)
        EXPECT_EQ(smaller[index], index);
    auto* larger = static_cast<unsigned char*>(heap->Reallocate(smaller, 5000));
    ASSERT_NE(larger, nullptr);
    for (int index = 0; index < 50; ++index)
        EXPECT_EQ(larger[index], index);
    // Two moves have taken place, yet a single block is counted, so Reallocate released the old
    // block each time.
    EXPECT_EQ(heap->BlockCount(), 1u);
    EXPECT_EQ(heap->BytesAllocated(), heap->BlockSize(larger));
    EXPECT_TRUE(HeapIsConsistent(*heap));
}

// Segments of 80 bytes are too small to lay out, so this heap cannot grow; requests of
// 40 bytes or more would get segments of their own.
HeapOwner MakeHeapThatCannotGrow() {
    // The first segment is 8192 bytes, while later ones would be 80. With a huge value of 0 the
    // limit becomes half the increment, 80 / 2 = 40.
    HeapOwner heap(MemoryHeap::Create(0x2000, 80, 0));
    EXPECT_TRUE(heap->IMemoryHeap());
    EXPECT_EQ(heap->HugeSize(), 40u);
    return heap;
}

TEST(MemoryHeapWithoutGrowth, ReallocateWithoutMemory) {
    HeapOwner heap = MakeHeapThatCannotGrow();
    auto* pointer = static_cast<unsigned char*>(heap->Allocate(10));
    ASSERT_NE(pointer, nullptr);
    pointer[0] = 7;
    // Uses up the heap until a 30-byte request fails. The blocks are not kept, since destroying
    // the heap releases its segments.
    while (heap->Allocate(30) != nullptr) {
    }
    EXPECT_EQ(heap->Reallocate(pointer, 5), pointer);  // a shrink without room keeps the block
    // 39 is one below the huge limit of 40, so the request has to be met from the ordinary
    // segments and cannot get one of its own.
    EXPECT_EQ(heap->Reallocate(pointer, 39), nullptr); // a growth without room fails
    EXPECT_EQ(pointer[0], 7);
    EXPECT_EQ(heap->BlockSize(pointer), kMinimumUsableSize);
    EXPECT_TRUE(HeapIsConsistent(*heap));
}

TEST(MemoryHeapWithoutGrowth, SlushFundIsReleasedWhenMemoryRunsOut) {
    HeapOwner heap = MakeHeapThatCannotGrow();
    ASSERT_EQ(heap->AllocateSlushFund(32, 32), 1);
    EXPECT_EQ(heap->SlushSize(), 32u);
    // The loop ends at the first null, and that failing request is the one that gives up the fund.
    // The request itself still fails; its memory is found only by the next call, and just once.
    while (heap->Allocate(16) != nullptr) {
    }
    EXPECT_EQ(heap->SlushSize(), 0u);       // the failing request released the fund
    EXPECT_NE(heap->Allocate(16), nullptr); // and a retry finds its memory
    EXPECT_EQ(heap->Allocate(16), nullptr);
    EXPECT_EQ(heap->AllocateSlushFund(0, 0), 1);
    EXPECT_TRUE(HeapIsConsistent(*heap));
}

TEST_F(MemoryHeapTest, ZeroFillClearsAllocationsButNotReallocations) {
    heap->SetZeroFill(true);
    auto* dirty = static_cast<unsigned char*>(heap->Allocate(300));
    std::fill(dirty, dirty + 300, 0xAB);
    heap->Free(dirty);
    auto* clean = static_cast<unsigned char*>(heap->Allocate(300));
    // The freed block merges back into the empty segment, so the same request gets the same
    // address. Without that the zero check would prove nothing, as the 0xAB bytes would lie
    // elsewhere.
    ASSERT_EQ(clean, dirty);
    for (int index = 0; index < 300; ++index)
        ASSERT_EQ(clean[index], 0);
    // Dirty the free space again, then grow a small block into it.
    std::fill(clean, clean + 300, 0xCD);
    // The small block lies behind clean. Once clean is freed, its hole is the closest fit for 280
    // bytes, and the block grows into the dirtied space.
    auto* small = static_cast<unsigned char*>(heap->Allocate(16));
    heap->Free(clean);
    auto* grown = static_cast<unsigned char*>(heap->Reallocate(small, 280));
    ASSERT_EQ(grown, clean);
    // Byte 100 lies beyond both the data copied from the 16-byte block and the free-block links,
    // so it still shows the old 0xCD although zero fill is on.
    EXPECT_EQ(grown[100], 0xCD);
}

TEST_F(MemoryHeapTest, DebugFillMarksFreedBlocks) {
    heap->SetDebugFill(true);
    void* keep = heap->Allocate(64);
    auto* freed = static_cast<unsigned char*>(heap->Allocate(64));
    // With allocated blocks on both sides the freed one cannot merge, so its links and fill stay
    // at known offsets.
    void* guard = heap->Allocate(64);
    heap->Free(freed);
    // The links of the free block overwrite its first words; the rest shows the fill.
    EXPECT_EQ(freed[kFreeBlockLinks - kBlockOverhead + 1], kDebugFillByte);
    EXPECT_EQ(freed[40], kDebugFillByte);
    EXPECT_EQ(heap->BlockCount(), 2u);
    heap->Free(keep);
    heap->Free(guard);
}

TEST_F(MemoryHeapTest, NullAndForeignPointersAreHarmless) {
    EXPECT_EQ(heap->BlockSize(nullptr), 0u);
    heap->Free(nullptr);
    void* pointer = heap->Allocate(40);
    heap->Free(pointer);
    heap->Free(pointer); // a second release is refused, not merged twice
    HeapOwner other(MemoryHeap::Create(kSegment, kSegment, 0));
    ASSERT_TRUE(other->IMemoryHeap());
    void* foreign = other->Allocate(40);
    heap->Free(foreign);
    // The foreign block must still be counted by its own heap, which shows that the wrong heap
    // left it alone.
    EXPECT_EQ(other->BlockCount(), 1u);
    EXPECT_TRUE(HeapIsConsistent(*heap));
    EXPECT_TRUE(HeapIsConsistent(*other));
}

TEST_F(MemoryHeapTest, ObjectBitIsSetClearedAndResetOnAllocation) {
    void* pointer = heap->Allocate(40);
    EXPECT_EQ(MemoryHeap::BlockIsObject(pointer), 0);
    MemoryHeap::SetBlockIsObject(pointer, 1);
    EXPECT_EQ(MemoryHeap::BlockIsObject(pointer), 1);
    heap->Free(pointer);
    void* again = heap->Allocate(40);
    // The address has to be the same for the next check to matter: the bit set through the first
    // pointer must not survive into the reused block.
    ASSERT_EQ(again, pointer);
    EXPECT_EQ(MemoryHeap::BlockIsObject(again), 0);
}

TEST_F(MemoryHeapTest, ResetForgetsEveryBlock) {
    // 50 blocks of 1000 bytes need more than 50000 bytes, so the heap grows past its 32768-byte
    // segment. Reset must drop the added segments as well as the blocks.
    for (int index = 0; index < 50; ++index)
        heap->Allocate(1000);
    heap->Reset();
    EXPECT_EQ(heap->BlockCount(), 0u);
    EXPECT_EQ(heap->HeapSize(), kSegment - kSegmentHeadSize);
    EXPECT_TRUE(HeapIsConsistent(*heap));
}

TEST_F(MemoryHeapTest, CheckSegmentVisitsAllocatedBlocks) {
    heap->Allocate(10);
    void* freed = heap->Allocate(20);
    heap->Allocate(30);
    heap->Free(freed);
    std::size_t visited = 0;
    // The visitor captures nothing and reaches the counter through the context pointer. It returns
    // 1 for each block, and the walk over all of them ends with 1 too.
    auto visitor = [](void*, std::size_t, short, void* context) {
        ++*static_cast<std::size_t*>(context);
        return 1;
    };
    EXPECT_EQ(heap->Segments()->CheckSegment(visitor, &visited), 1);
    EXPECT_EQ(visited, 2u);
    // A damaged header stops the walk.
    BlockPointer first = heap->Segments()->fFirstBlock;
    const HeaderWord saved = HeaderOf(first);
    HeaderOf(first) = kHeaderTag;
    EXPECT_EQ(heap->Segments()->CheckSegment(nullptr, nullptr), 0);
    // The header is put back before the fixture destroys the heap.
    HeaderOf(first) = saved;
}

TEST(MemoryHeapSizes, HugeSizeFollowsTheIncrement) {
    struct Case {
        std::uint32_t increment;
        std::uint32_t huge;
        std::size_t expected;
    };
    // With huge at 0 the limit is half the increment: 102400 / 2 = 51200, while 262144 / 2 =
    // 131072 is capped at 65535. A given value is held to the increment, so 0x2000 becomes 0x1000,
    // and 100 is taken as it is.
    const Case cases[] = {
        {0x19000, 0, 51200}, {0x40000, 0, 65535}, {0x1000, 0x2000, 0x1000}, {0x8000, 100, 100}};
    for (const Case& entry : cases) {
        HeapOwner heap(MemoryHeap::Create(entry.increment, entry.increment, entry.huge));
        EXPECT_EQ(heap->HugeSize(), entry.expected) << entry.increment << " " << entry.huge;
    }
}

TEST(GlobalBlockHeap, SixtyThousandBytesGetTheirOwnSegment) {
    ASSERT_EQ(OS_Memory_Initialize(), 0);
    MemoryHeap* heap = CurrentGlobalHeap();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->HugeSize(), 51200u);
    const std::size_t before = heap->HeapSize();
    // 60000 is above the limit of 51200, so the heap grows for this block alone and shrinks back
    // to its earlier size when the block is freed.
    void* block = OS_Block_AllocateClear(60000, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_GT(heap->HeapSize(), before);
    auto* bytes = static_cast<unsigned char*>(block);
    EXPECT_EQ(bytes[0], 0);
    // Checking the last byte as well as the first shows that the clearing covers the whole length.
    EXPECT_EQ(bytes[59999], 0);
    OS_Block_Free(block);
    EXPECT_EQ(heap->HeapSize(), before);
    OS_Block_Free(nullptr);
    EXPECT_EQ(OS_Block_AllocateClear(std::numeric_limits<std::size_t>::max(), 0), nullptr);
    void* grown = OS_Block_Resize(OS_Block_AllocateClear(8, 0), 4000);
    ASSERT_NE(grown, nullptr);
    EXPECT_GE(heap->BlockSize(grown), 4000u);
    OS_Block_Free(grown);
    EXPECT_TRUE(HeapIsConsistent(*heap));
}

} // namespace
} // namespace platcore
