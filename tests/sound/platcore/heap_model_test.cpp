// Model-based randomised tests of the block heap and the fixed heaps: random
// allocations, releases and resizes checked against a reference map of live blocks,
// with content checks and a full invariant walk along the way.
#include "block_layout.h"
#include "heap_walk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace platcore {
namespace {

using testing::FixedHeapIsConsistent;
using testing::HeapIsConsistent;

// Runs seeded random operations on one heap per test case and compares the heap with a map of the
// blocks it has handed out. In the block heap model, a new pointer is first checked against the
// map, then filled with a random byte and recorded; release and resize verify those bytes before
// they touch the block. The fixed heap test keeps the same kind of map inline, without the model
// class. Both begin with more allocations than releases and end the other way round, so heaps grow
// and then drain, with a full walk at intervals.
struct HeapDeleter {
    // A unique_ptr calls its deleter only for a non-null pointer, so a failed Create never reaches
    // Destroy.
    void operator()(MemoryHeap* heap) const { MemoryHeap::Destroy(heap); }
};
using HeapOwner = std::unique_ptr<MemoryHeap, HeapDeleter>;

// What the model knows of a live block: the size asked for and the byte it was filled with.
struct LiveBlock {
    // Only this many bytes are filled and compared; the usable size of the block may be larger.
    std::size_t size;
    unsigned char fill;
};

// A run of random heap operations against a reference model.
class BlockHeapModel {
  public:
    BlockHeapModel(MemoryHeap& heap, std::uint32_t seed, bool zeroFill)
        : fHeap(heap), fRandom(seed), fZeroFill(zeroFill) {}

    // Picks a request size: mostly small, some medium, a few huge ones with their own segment.
    std::size_t RandomSize() {
        // Out of 100 draws, 60 give 0 to 200 bytes, 35 give 201 to 6000 and 5 start at the heap's
        // own huge threshold. Size 0 is a normal request here and must still yield a block.
        const int kind = Uniform(0, 99);
        if (kind < 60) return Uniform(0, 200);
        if (kind < 95) return Uniform(201, 6000);
        const int huge = static_cast<int>(fHeap.HugeSize());
        return Uniform(huge, huge + 40000);
    }

    ::testing::AssertionResult Allocate() {
        const std::size_t size = RandomSize();
        auto* pointer = static_cast<unsigned char*>(fHeap.Allocate(size));
        if (pointer == nullptr) return ::testing::AssertionFailure() << "allocation of " << size << " failed";
        // This must run before Fill records the pointer, or the overlap search would find the new
        // block itself and report a collision.
        if (auto result = CheckNewBlock(pointer, size); !result) return result;
        if (fZeroFill) {
            // The whole usable size has to be zero, including the bytes beyond the requested size.
            for (std::size_t index = 0; index < fHeap.BlockSize(pointer); ++index)
                if (pointer[index] != 0)
                    return ::testing::AssertionFailure() << "zero-filled block holds a byte";
        }
        Fill(pointer, size);
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult Free() {
        // PickLive needs at least one entry, so with no live blocks the step counts as a success
        // and does nothing.
        if (fLive.empty()) return ::testing::AssertionSuccess();
        auto entry = PickLive();
        // The bytes are compared while the block is still owned, since the heap may reuse them
        // once it is freed.
        if (auto result = CheckContents(entry->first, entry->second); !result) return result;
        fHeap.Free(entry->first);
        fLive.erase(entry);
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult Resize() {
        if (fLive.empty()) return ::testing::AssertionSuccess();
        auto entry = PickLive();
        // Copied because the map entry is erased before the old size and fill are needed again.
        const LiveBlock old = entry->second;
        unsigned char* oldPointer = entry->first;
        if (auto result = CheckContents(oldPointer, old); !result) return result;
        const std::size_t size = RandomSize();
        auto* pointer = static_cast<unsigned char*>(fHeap.Reallocate(oldPointer, size));
        if (pointer == nullptr) return ::testing::AssertionFailure() << "resize to " << size << " failed";
        // The old entry has to go before the new block is checked. A resize that stays in place,
        // or moves to a range overlapping the old one, would otherwise collide with it.
        fLive.erase(entry);
        if (auto result = CheckNewBlock(pointer, size); !result) return result;
        // Only the shorter length survives a resize: going from 300 to 120 bytes, or from 120 to
        // 300, the first 120 must still hold the old fill.
        const LiveBlock kept{std::min(old.size, size), old.fill};
        if (auto result = CheckContents(pointer, kept); !result) return result;
        Fill(pointer, size);
        return ::testing::AssertionSuccess();
    }

    // A request the size field cannot describe is refused and changes nothing.
    ::testing::AssertionResult RefuseOversize() {
        const std::size_t before = fHeap.HeapSize();
        // The last size is picked for wraparound: adding kBlockOverhead to it gives exactly 0 in
        // std::size_t, so a heap that added before checking would see a tiny request.
        const std::size_t sizes[] = {kMaximumUsableSize + 1, std::numeric_limits<std::size_t>::max(),
                                     std::numeric_limits<std::size_t>::max() - kBlockOverhead + 1};
        for (std::size_t size : sizes) {
            if (fHeap.Allocate(size) != nullptr)
                return ::testing::AssertionFailure() << "oversize " << size << " granted";
        }
        if (fHeap.HeapSize() != before) return ::testing::AssertionFailure() << "refusal grew the heap";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult CheckAll() {
        for (const auto& [pointer, block] : fLive)
            if (auto result = CheckContents(pointer, block); !result) return result;
        return HeapIsConsistent(fHeap);
    }

    void FreeAll() {
        // Entries stay in the map during the loop, because erasing the current one would
        // invalidate the iteration; the map is cleared once all blocks are released.
        for (const auto& [pointer, block] : fLive)
            fHeap.Free(pointer);
        fLive.clear();
    }

    std::size_t LiveCount() const { return fLive.size(); }

  private:
    // Both bounds are inclusive, and low must not exceed high.
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(fRandom); }

    std::map<unsigned char*, LiveBlock>::iterator PickLive() {
        auto entry = fLive.begin();
        // Map iterators move one entry at a time, so a pick takes time proportional to the number
        // of live blocks.
        std::advance(entry, Uniform(0, static_cast<int>(fLive.size()) - 1));
        return entry;
    }

    // A new block is aligned, large enough and overlaps no live block.
    ::testing::AssertionResult CheckNewBlock(unsigned char* pointer, std::size_t size) {
        if (reinterpret_cast<std::uintptr_t>(pointer) % kAlignment != 0)
            return ::testing::AssertionFailure() << "misaligned block";
        const std::size_t usable = fHeap.BlockSize(pointer);
        if (usable < size || usable < kMinimumUsableSize)
            return ::testing::AssertionFailure() << "block too small";
        // Recorded blocks do not overlap one another, so checking the nearest neighbour on each
        // side is enough. A new block at 0x1000 with 64 usable bytes collides with a live block at
        // 0x1030, but not with one at 0x1040.
        auto next = fLive.lower_bound(pointer);
        if (next != fLive.end() && next->first < pointer + usable)
            return ::testing::AssertionFailure() << "block overlaps the next live block";
        if (next != fLive.begin()) {
            auto previous = std::prev(next);
            if (previous->first + fHeap.BlockSize(previous->first) > pointer)
                return ::testing::AssertionFailure() << "block overlaps the previous live block";
        }
        return ::testing::AssertionSuccess();
    }

    void Fill(unsigned char* pointer, std::size_t size) {
        // Zero is left out, so a live block that gets cleared by mistake is noticed as changed.
        const auto fill = static_cast<unsigned char>(Uniform(1, 255));
        std::memset(pointer, fill, size);
        fLive[pointer] = LiveBlock{size, fill};
    }

    ::testing::AssertionResult CheckContents(const unsigned char* pointer, const LiveBlock& block) {
        for (std::size_t index = 0; index < block.size; ++index) {
            if (pointer[index] != block.fill)
                return ::testing::AssertionFailure()
                       << "block " << static_cast<const void*>(pointer) << " byte " << index << " changed";
        }
        return ::testing::AssertionSuccess();
    }

    // Held by reference: the heap must outlive the model, and the model does not free its live
    // blocks on destruction.
    MemoryHeap& fHeap;
    std::mt19937 fRandom;
    bool fZeroFill;
    std::map<unsigned char*, LiveBlock> fLive;
};

struct ModelCase {
    std::uint32_t seed;
    std::uint32_t segmentSize;
    bool zeroFill;
    bool debugFill;
};

class BlockHeapModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(BlockHeapModelTest, RandomOperationsKeepContentsAndInvariants) {
    const ModelCase& config = GetParam();
    HeapOwner heap(MemoryHeap::Create(config.segmentSize, config.segmentSize, 0));
    ASSERT_NE(heap, nullptr);
    ASSERT_TRUE(heap->IMemoryHeap());
    heap->SetZeroFill(config.zeroFill);
    heap->SetDebugFill(config.debugFill);
    // Read before the first allocation, so it measures the initial segment alone and serves as the
    // baseline for the final check.
    const std::size_t firstSegment = heap->HeapSize();

    BlockHeapModel model(*heap, config.seed, config.zeroFill);
    // A generator of its own keeps the sequence of operations dependent on the seed alone, however
    // many numbers the model draws for sizes and fills.
    std::mt19937 choose(config.seed ^ 0x5A5A5A5Au);
    for (int step = 0; step < 4000; ++step) {
        const int operation = std::uniform_int_distribution<int>(0, 99)(choose);
        const bool shrinking = step > 3000;
        // Up to step 3000, 50 in 100 operations allocate and 30 free; after that 20 allocate and
        // 60 free. Resizes keep their 19 and oversize requests their 1 throughout.
        if (operation < (shrinking ? 20 : 50))
            ASSERT_TRUE(model.Allocate()) << "step " << step;
        else if (operation < 80)
            ASSERT_TRUE(model.Free()) << "step " << step;
        else if (operation < 99)
            ASSERT_TRUE(model.Resize()) << "step " << step;
        else
            ASSERT_TRUE(model.RefuseOversize()) << "step " << step;
        if (step % 97 == 0) {
            ASSERT_TRUE(model.CheckAll()) << "step " << step;
        }
    }
    ASSERT_TRUE(model.CheckAll());
    model.FreeAll();
    ASSERT_TRUE(HeapIsConsistent(*heap));
    EXPECT_EQ(heap->BlockCount(), 0u);
    EXPECT_EQ(heap->BytesAllocated(), 0u);
    // Every segment but the first went back to the system as it emptied.
    EXPECT_EQ(heap->HeapSize(), firstSegment);
    // This sum holds only if the free space has merged into a single block, since each further
    // block would cost another kBlockOverhead.
    EXPECT_EQ(heap->BytesFree(), firstSegment - kEndMarkerSize - kBlockOverhead);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BlockHeapModelTest,
                         ::testing::Values(ModelCase{1, 0x19000, true, false},
                                           ModelCase{2, 0x19000, false, true},
                                           ModelCase{3, 0x4000, true, true},
                                           ModelCase{4, 0x8000, false, false},
                                           ModelCase{5, 0x40000, true, false}));

struct FixedModelCase {
    std::uint32_t seed;
    std::int32_t count;
    std::uint32_t elementSize;
};

class FixedHeapModelTest : public ::testing::TestWithParam<FixedModelCase> {};

TEST_P(FixedHeapModelTest, RandomOperationsKeepContentsAndInvariants) {
    const FixedModelCase& config = GetParam();
    std::unique_ptr<CFixedMemoryHeap> heap(CFixedMemoryHeap::Create(config.count, config.elementSize));
    ASSERT_NE(heap, nullptr);
    std::mt19937 random(config.seed);
    std::map<unsigned char*, unsigned char> live;
    const std::size_t element = config.elementSize;
    for (int step = 0; step < 5000; ++step) {
        const bool allocate =
            live.empty() || std::uniform_int_distribution<int>(0, 99)(random) < (step < 3000 ? 60 : 35);
        if (allocate) {
            auto* block = static_cast<unsigned char*>(heap->Allocate());
            ASSERT_NE(block, nullptr) << "step " << step;
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % kAlignment, 0u);
            ASSERT_TRUE(heap->IsBlockStart(block));
            ASSERT_EQ(live.count(block), 0u) << "block handed out twice";
            const auto fill = static_cast<unsigned char>(std::uniform_int_distribution<int>(1, 255)(random));
            std::memset(block, fill, element);
            live[block] = fill;
        } else {
            auto entry = live.begin();
            std::advance(entry,
                         std::uniform_int_distribution<int>(0, static_cast<int>(live.size()) - 1)(random));
            // Compared before the release, because a free run stores its link and size in the
            // block's own bytes.
            for (std::size_t index = 0; index < element; ++index)
                ASSERT_EQ(entry->first[index], entry->second) << "step " << step;
            heap->Free(entry->first);
            live.erase(entry);
        }
        // A live block costs its full block size, not its element size: ten live elements of 24
        // bytes account for 320 bytes, as each occupies 32.
        ASSERT_EQ(heap->FreeSize() + live.size() * heap->BlockSize(), heap->TotalSize());
        if (step % 101 == 0) {
            ASSERT_TRUE(FixedHeapIsConsistent(*heap)) << "step " << step;
        }
    }
    for (const auto& [block, fill] : live)
        for (std::size_t index = 0; index < element; ++index)
            ASSERT_EQ(block[index], fill);
    ASSERT_TRUE(FixedHeapIsConsistent(*heap));
}

INSTANTIATE_TEST_SUITE_P(Seeds, FixedHeapModelTest,
                         ::testing::Values(FixedModelCase{11, 0, 1}, FixedModelCase{12, 64, 24},
                                           FixedModelCase{13, 2048, 40}, FixedModelCase{14, 40, 100},
                                           FixedModelCase{15, 33, 16}));

} // namespace
} // namespace platcore
