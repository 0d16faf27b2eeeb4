// Cleared chunks: zero whether they come from fresh space (left untouched) or from
// space that chunks, freed or collected, wrote before.

#include <cstring>

#include "kernel_fixture.h"
#include "memory/chunks_internal.h"
#include "memory/kernel_memory_check.h"

using namespace qel;
using namespace qel::testing;

namespace {

class ClearedChunks : public KernelFixture {
  protected:
    // True when all n bytes at address are zero.
    static bool allZero(const void* address, size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(address);
        for (size_t i = 0; i < n; ++i)
            if (bytes[i] != 0) return false;
        return true;
    }
    // A chunk of n bytes filled with 0xA5, as a used and dropped record leaves it.
    static void* dirtyChunk(uint64_t n) {
        void* chunk = fqCreateChunk(n);
        std::memset(chunk, 0xA5, n);
        return chunk;
    }
};

TEST_F(ClearedChunks, FreshSpaceIsZero) {
    for (uint64_t n : {1u, 8u, 9u, 24u, 4096u, 100000u}) {
        void* chunk = createClearedChunk(n);
        EXPECT_TRUE(allZero(chunk, n)) << n << " bytes";
    }
    EXPECT_EQ(checkKernelMemory(), "");
}

TEST_F(ClearedChunks, ReusedSpaceIsCleared) {
    // Freed alone, freed beside the fresh remainder (so the merged free chunk starts in
    // written space and runs into fresh space), and split from a larger freed chunk.
    struct Case {
        const char* name;
        uint64_t dirtyBytes;
        uint64_t clearedBytes;
        bool keepNeighbour;
    };
    const Case cases[] = {
        {"same size, between chunks in use", 256, 256, true},
        {"larger, merged with the fresh remainder", 256, 4096, false},
        {"smaller, split from the freed chunk", 4096, 100, true},
    };
    for (const Case& c : cases) {
        void* dirty = dirtyChunk(c.dirtyBytes);
        void* neighbour = c.keepNeighbour ? fqCreateChunk(8) : nullptr;
        fqDeleteChunk(dirty);
        void* cleared = createClearedChunk(c.clearedBytes);
        EXPECT_EQ(cleared, dirty) << c.name << ": the freed space is reused";
        EXPECT_TRUE(allZero(cleared, c.clearedBytes)) << c.name;
        fqDeleteChunk(cleared);
        fqDeleteChunk(neighbour);
    }
    EXPECT_EQ(checkKernelMemory(), "");
}

TEST_F(ClearedChunks, SpaceFreedByTheCollectorIsCleared) {
    // Nothing roots these chunks: the collector frees them with the rest of the block.
    void* first = dirtyChunk(512);
    dirtyChunk(512);
    fqCollectBlocks();
    void* cleared = createClearedChunk(1024);
    EXPECT_EQ(cleared, first);
    EXPECT_TRUE(allZero(cleared, 1024));
    EXPECT_EQ(checkKernelMemory(), "");
}

TEST_F(ClearedChunks, SpaceOfDeletedBlocksIsZeroAgain) {
    std::memset(dirtyChunk(8192), 0x5A, 8192);
    fqUnlockChunk(machine);
    fqDeleteBlocks();
    ASSERT_EQ(fqCreateBlock(kFirstBlock), 0);
    fqLockChunk(nullptr);
    void* cleared = createClearedChunk(8192);
    EXPECT_TRUE(allZero(cleared, 8192));
    fqUnlockChunk(nullptr);
    // TearDown unlocks for the fixture's machine, which went with the blocks.
    machine = createMachineRecord(kStackBytes);
    fqLockChunk(machine);
}

} // namespace
