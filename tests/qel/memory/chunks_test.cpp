// The chunk allocator: sizes, splitting, merging, fences, growth, failures, and a
// randomised run against a reference model.

#include <cstring>
#include <map>
#include <random>

#include "kernel_fixture.h"
#include "memory/chunks_internal.h"
#include "memory/kernel_memory_check.h"

using namespace qel;
using namespace qel::testing;

namespace {

class Chunks : public KernelFixture {
  protected:
    // Size word of the chunk behind a user address (in-use bit cleared).
    static uint32_t sizeOfChunk(void* address) { return chunkSize(static_cast<char*>(address) - 4); }
    static char* chunkOf(void* address) { return static_cast<char*>(address) - 4; }
    // The chunk at the head of the free list.
    static char* freeHead() {
        return kernelPointer<char>(*reinterpret_cast<uint32_t*>(gqAvailableChunk + 4));
    }
};

TEST_F(Chunks, RequestSizesRoundUpWithOverhead) {
    const std::map<uint64_t, uint32_t> expected = {{0, 16},  {1, 16},  {8, 16},   {9, 24},
                                                   {16, 24}, {17, 32}, {100, 112}};
    for (auto [request, size] : expected) {
        void* chunk = fqCreateChunk(request);
        EXPECT_EQ(sizeOfChunk(chunk), size) << "request " << request;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(chunk) % 8, 0u) << "user addresses are 8-byte aligned";
        fqDeleteChunk(chunk);
    }
    EXPECT_EQ(checkKernelMemory(), "");
}

TEST_F(Chunks, SplitsOnlyWhenTheRemainderIsAChunk) {
    // Carve a hole of 40 bytes between two chunks in use.
    void* left = fqCreateChunk(8);
    void* hole = fqCreateChunk(32);
    void* right = fqCreateChunk(8);
    fqDeleteChunk(hole);
    ASSERT_EQ(freeHead(), chunkOf(hole));

    // 32 bytes needed from a 40-byte chunk: the 8 left over cannot be a chunk, so all 40 go.
    void* whole = fqCreateChunk(24);
    EXPECT_EQ(whole, hole);
    EXPECT_EQ(sizeOfChunk(whole), 40u);
    fqDeleteChunk(whole);

    // 24 bytes from the 40-byte chunk: the 16-byte remainder takes its place at the head.
    void* split = fqCreateChunk(16);
    EXPECT_EQ(split, hole);
    EXPECT_EQ(sizeOfChunk(split), 24u);
    EXPECT_EQ(freeHead(), chunkOf(hole) + 24);
    EXPECT_EQ(chunkSize(freeHead()), 16u);
    EXPECT_EQ(checkKernelMemory(), "");
    fqDeleteChunk(left);
    fqDeleteChunk(right);
    fqDeleteChunk(split);
}

TEST_F(Chunks, NeighboursMergeInEitherOrderButNeverAcrossFences) {
    for (bool leftFirst : {true, false}) {
        SCOPED_TRACE(leftFirst ? "left first" : "right first");
        KernelMemoryCensus before;
        ASSERT_EQ(checkKernelMemory(&before), "");
        void* guard = fqCreateChunk(8);
        void* left = fqCreateChunk(24);
        void* right = fqCreateChunk(40);
        void* tail = fqCreateChunk(8);
        fqDeleteChunk(leftFirst ? left : right);
        fqDeleteChunk(leftFirst ? right : left);
        EXPECT_EQ(chunkSize(freeHead()), 32u + 48u);
        EXPECT_EQ(freeHead(), chunkOf(left));
        fqDeleteChunk(guard);
        fqDeleteChunk(tail);
        KernelMemoryCensus after;
        ASSERT_EQ(checkKernelMemory(&after), "");
        EXPECT_EQ(after.freeChunks, before.freeChunks) << "everything merged back";
    }
}

TEST_F(Chunks, LastChunkOfABlockStopsAtTheTrailingFence) {
    // Fill the first block exactly: its main area is one free chunk of kFirstBlock + 8 bytes.
    KernelMemoryCensus census;
    ASSERT_EQ(checkKernelMemory(&census), "");
    uint64_t freeBytes = census.freeBytes;
    void* all = fqCreateChunk(freeBytes - 8);
    EXPECT_EQ(sizeOfChunk(all), freeBytes);
    char* fence = chunkOf(all) + freeBytes;
    EXPECT_TRUE(chunkInUse(fence));
    EXPECT_EQ(chunkSize(fence), 16u);
    fqCollectBlocks(); // nothing roots it: the collection frees it up to the fence
    EXPECT_EQ(checkKernelMemory(), "");
    EXPECT_TRUE(chunkInUse(fence));
    EXPECT_EQ(gqChunkMark, sizeOfChunk(machine)) << "only the rooted machine stays";
}

TEST_F(Chunks, GrowsByNewBlocksOfAtLeastTheChunkSize) {
    uint64_t blocksBefore = gqBlockMark;
    void* big = fqCreateChunk(kFirstBlock * 2);
    EXPECT_EQ(gqBlockMark - blocksBefore, kFirstBlock * 2 + 8 + kBlockOverhead)
        << "a request larger than the chunk size gets a block just large enough";
    KernelMemoryCensus census;
    ASSERT_EQ(checkKernelMemory(&census), "");
    ASSERT_EQ(census.freeChunks, 1u);
    void* a = fqCreateChunk(census.freeBytes - 8); // the rest of the first block
    uint64_t afterTwo = gqBlockMark;
    void* b = fqCreateChunk(64);
    EXPECT_EQ(gqBlockMark - afterTwo, gqChunkSize + kBlockOverhead)
        << "small requests get a chunk-size block";
    EXPECT_EQ(checkKernelMemory(), "");
    fqDeleteChunk(big);
    fqDeleteChunk(a);
    fqDeleteChunk(b);
}

TEST_F(Chunks, ImpossibleRequestsRaiseOutOfMemory) {
    for (uint64_t request : {uint64_t{0x7FFFFFFF}, uint64_t{0xFFFFFFFF}, ~uint64_t{0}, ~uint64_t{0} - 7}) {
        EXPECT_EQ(raisedCode(machine, [&] { fqCreateChunk(request); }), kOutOfMemory) << request;
    }
    EXPECT_EQ(checkKernelMemory(), "");
}

TEST_F(Chunks, MachineWrappersReleaseTheLockAndRestoreOnFailure) {
    fqUnlockChunk(machine);
    CallFrame frame{machine->stack, nullptr, nullptr};
    machine->frame = &frame;
    Value* stack = machine->stack;
    int32_t code = raisedCode(machine, [&] {
        fqUse(machine, 2);
        machine->frame = nullptr;
        fqCreateMachineChunk(machine, ~uint64_t{0});
    });
    EXPECT_EQ(code, kOutOfMemory);
    EXPECT_EQ(machine->stack, stack);
    EXPECT_EQ(machine->frame, &frame);
    EXPECT_TRUE(gqChunkMutex.try_lock()) << "the lock was released";
    gqChunkMutex.unlock();

    void* chunk = fqCreateMachineChunk(machine, 100);
    HeapSegment* segment = fqCreateMachineHeap(machine, 1000);
    EXPECT_EQ(segment->end - segment->start, 1000);
    EXPECT_EQ(segment->freePointer, segment->start);
    EXPECT_EQ(segment->next, nullptr);
    fqDeleteMachineHeap(machine, segment);
    fqDeleteMachineChunk(machine, chunk);
    EXPECT_EQ(checkKernelMemory(), "");
    fqLockChunk(machine);
}

#ifdef OSTREL_ASAN
// Free chunk bodies are poisoned: touching one is reported, also after merges and splits.
TEST_F(Chunks, FreedMemoryIsPoisonedForAddressSanitizer) {
    auto* left = static_cast<char*>(fqCreateChunk(64));
    auto* right = static_cast<char*>(fqCreateChunk(64));
    void* guard = fqCreateChunk(8);
    fqDeleteChunk(left);
    fqDeleteChunk(right); // merges with left
    EXPECT_DEATH(left[40] = 1, "use-after-poison");
    EXPECT_DEATH(right[8] = 1, "use-after-poison");
    auto* again = static_cast<char*>(fqCreateChunk(24)); // splits the merged chunk
    again[23] = 1;
    EXPECT_DEATH(again[60] = 1, "use-after-poison");
    fqDeleteChunk(again);
    fqDeleteChunk(guard);
}
#endif

// A randomised run of allocations and frees against a model of what each chunk holds;
// after every batch the whole memory is walked for the allocator's invariants.
TEST_F(Chunks, RandomisedAgainstAReferenceModel) {
    gqChunkSize = 0x10000; // small blocks, so growth happens often
    std::mt19937 random(20261217);
    struct Live {
        uint64_t request;
        uint8_t fill;
    };
    std::map<char*, Live> live;
    uint64_t expectedMark = gqChunkMark;
    KernelMemoryCensus start;
    ASSERT_EQ(checkKernelMemory(&start), "");
    constexpr int kOperations = 120000;
    constexpr int kBatch = 2000;
    for (int step = 1; step <= kOperations; ++step) {
        bool allocate = live.empty() || (random() % 100) < 55;
        if (allocate) {
            uint64_t request = random() % 8 == 0 ? random() % 20000 : random() % 300;
            auto* chunk = static_cast<char*>(fqCreateChunk(request));
            uint8_t fill = static_cast<uint8_t>(random());
            std::memset(chunk, fill, request);
            ASSERT_TRUE(live.emplace(chunk, Live{request, fill}).second) << "address handed out twice";
            expectedMark += sizeOfChunk(chunk);
            ASSERT_GE(sizeOfChunk(chunk), request + 8);
        } else {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            const Live& chunk = it->second;
            for (uint64_t i = 0; i < chunk.request; ++i)
                ASSERT_EQ(static_cast<uint8_t>(it->first[i]), chunk.fill) << "contents overwritten";
            expectedMark -= sizeOfChunk(it->first);
            fqDeleteChunk(it->first);
            live.erase(it);
        }
        ASSERT_EQ(gqChunkMark, expectedMark);
        if (step % kBatch == 0) {
            KernelMemoryCensus census;
            ASSERT_EQ(checkKernelMemory(&census), "") << "after step " << step;
            ASSERT_EQ(census.usedChunks, start.usedChunks + live.size());
        }
    }
    EXPECT_GE(gqChunkLimit, gqChunkMark);
    gqChunkSize = kDefaultChunkSize;
}

} // namespace
