// Fixed heaps: block sizes, growth, reuse order and the OS_FixedHeap interface.
#include "block_layout.h"
#include "fixed_memory_heap.h"
#include "heap_walk.h"
#include "platcore/os.h"

#include <gtest/gtest.h>

#include <memory>

namespace platcore {
namespace {

// Exercises the fixed heap twice over: directly through CFixedMemoryHeap, then through the
// OS_FixedHeap calls, which report errors as codes. The direct tests start from the geometry that
// Create settles on and then follow single blocks through allocation, release and reuse until a
// segment runs out. The interface tests concentrate on which addresses and arguments are accepted.
// Each test builds its own heap, so no state carries over and their order is free.
TEST(FixedHeap, BlockAndGrowthSizes) {
    struct Case {
        std::int32_t count;
        std::uint32_t elementSize;
        std::size_t blockSize;
        std::size_t growSize;
    };
    // Counts below 32 are raised to 32, and element sizes round up to a multiple of 16: 24 becomes
    // 32 and 40 becomes 48. So 100 elements of 40 bytes grow by 100 * 48 = 4800 bytes.
    const Case cases[] = {
        {0, 1, kFixedMinimumBlockSize, 32 * kFixedMinimumBlockSize},
        {-5, 8, kFixedMinimumBlockSize, 32 * kFixedMinimumBlockSize},
        {31, 24, 32, 32 * 32},
        {100, 40, 48, 100 * 48},
        {2048, 16, 16, 2048 * 16},
    };
    for (const Case& entry : cases) {
        std::unique_ptr<CFixedMemoryHeap> heap(CFixedMemoryHeap::Create(entry.count, entry.elementSize));
        ASSERT_NE(heap, nullptr);
        EXPECT_EQ(heap->BlockSize(), entry.blockSize) << entry.count << " x " << entry.elementSize;
        EXPECT_EQ(heap->GrowSize(), entry.growSize) << entry.count << " x " << entry.elementSize;
        // A new heap already owns one growth step with nothing handed out, so both totals equal
        // the grow size.
        EXPECT_EQ(heap->TotalSize(), entry.growSize);
        EXPECT_EQ(heap->FreeSize(), entry.growSize);
    }
}

TEST(FixedHeap, FreedBlocksComeBackLatestFirstThenTheRemainder) {
    std::unique_ptr<CFixedMemoryHeap> heap(CFixedMemoryHeap::Create(32, 16));
    void* a = heap->Allocate();
    void* b = heap->Allocate();
    void* c = heap->Allocate();
    EXPECT_EQ(static_cast<unsigned char*>(b), static_cast<unsigned char*>(a) + 16);
    heap->Free(a);
    heap->Free(b);
    EXPECT_EQ(heap->Allocate(), b);
    EXPECT_EQ(heap->Allocate(), a);
    // With a at offset 0, b is at 16 and c at 32. Once both freed blocks are reused, the next
    // block is cut from the untouched run at 48.
    EXPECT_EQ(heap->Allocate(), static_cast<unsigned char*>(c) + 16);
    EXPECT_TRUE(testing::FixedHeapIsConsistent(*heap));
}

TEST(FixedHeap, ExhaustedSegmentAddsAnother) {
    std::unique_ptr<CFixedMemoryHeap> heap(CFixedMemoryHeap::Create(32, 16));
    for (int index = 0; index < 32; ++index)
        ASSERT_NE(heap->Allocate(), nullptr);
    EXPECT_EQ(heap->FreeSize(), 0u);
    void* next = heap->Allocate();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(heap->TotalSize(), 2 * heap->GrowSize());
    // The new segment heads the list, and its first block is the one handed out.
    EXPECT_EQ(heap->Segments()->fFirstBlock, next);
    EXPECT_TRUE(testing::FixedHeapIsConsistent(*heap));
}

TEST(FixedHeap, OversizedGeometryIsRefused) {
    EXPECT_FALSE(CFixedMemoryHeap::SizesFit(INT32_MAX, 0xFFFFFFFFu));
    // Rounding 0xFFFFFFFF up to a multiple of 16 gives 2^32, which would wrap to 0 in 32 bits.
    EXPECT_FALSE(CFixedMemoryHeap::SizesFit(32, 0xFFFFFFFFu));
    EXPECT_TRUE(CFixedMemoryHeap::SizesFit(32, 1024));
    OS_FixedHeap heap = nullptr;
    EXPECT_EQ(OS_FixedHeap_Allocate(32, 0xFFFFFFF0u, &heap), OS_ErrNoMemory);
    EXPECT_EQ(heap, nullptr);
}

TEST(FixedHeapInterface, AllocateCheckAndFree) {
    OS_FixedHeap heap = nullptr;
    ASSERT_EQ(OS_FixedHeap_Allocate(40, 24, &heap), 0);
    OS_Pointer block = nullptr;
    ASSERT_EQ(OS_FixedHeap_Block_Allocate(heap, &block), 0);
    ASSERT_NE(block, nullptr);
    // Neither valid answer is -1, so a check that wrote nothing would show.
    short inHeap = -1;
    EXPECT_EQ(OS_FixedHeap_CheckBlock(heap, block, &inHeap), 0);
    EXPECT_EQ(inHeap, 1);
    const auto* area = reinterpret_cast<const CFixedMemoryHeap*>(heap)->Segments();
    EXPECT_EQ(OS_FixedHeap_CheckBlock(heap, area->fFirstBlock + area->fSize, &inHeap), 0);
    EXPECT_EQ(inHeap, 1); // the address just past the area counts as inside
    int foreign = 0;
    EXPECT_EQ(OS_FixedHeap_CheckBlock(heap, &foreign, &inHeap), 0);
    EXPECT_EQ(inHeap, 0);
    EXPECT_EQ(OS_FixedHeap_Block_Free(heap, &foreign), OS_ErrBadArgument);
    // One byte into a live block is inside the heap but not a block start, so the release is
    // refused and the block stays allocated for the proper release below.
    EXPECT_EQ(OS_FixedHeap_Block_Free(heap, static_cast<unsigned char*>(block) + 1), OS_ErrBadArgument);
    EXPECT_EQ(OS_FixedHeap_Block_Free(heap, block), 0);
    EXPECT_EQ(OS_FixedHeap_DoIdle(), 0);
    EXPECT_EQ(OS_FixedHeap_Free(heap), 0);
}

TEST(FixedHeapInterface, NullArgumentsAreRefused) {
    OS_Pointer block = nullptr;
    short inHeap = 0;
    EXPECT_EQ(OS_FixedHeap_Allocate(1, 1, nullptr), OS_ErrNullObject);
    EXPECT_EQ(OS_FixedHeap_Free(nullptr), OS_ErrNullObject);
    EXPECT_EQ(OS_FixedHeap_Block_Allocate(nullptr, &block), OS_ErrNullObject);
    EXPECT_EQ(OS_FixedHeap_Block_Free(nullptr, &block), OS_ErrNullObject);
    EXPECT_EQ(OS_FixedHeap_CheckBlock(nullptr, &block, &inHeap), OS_ErrNullObject);
    OS_FixedHeap heap = nullptr;
    // A real heap leaves the block pointer as the only null argument in the calls that follow.
    ASSERT_EQ(OS_FixedHeap_Allocate(1, 1, &heap), 0);
    EXPECT_EQ(OS_FixedHeap_Block_Free(heap, nullptr), OS_ErrNullObject);
    EXPECT_EQ(OS_FixedHeap_CheckBlock(heap, nullptr, &inHeap), OS_ErrNullObject);
    OS_FixedHeap_Free(heap);
}

} // namespace
} // namespace platcore
