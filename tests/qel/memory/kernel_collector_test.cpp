// The kernel collector: it keeps exactly what the roots reach.

#include <vector>

#include "kernel_fixture.h"
#include "memory/chunks_internal.h"
#include "memory/kernel_memory_check.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Payload pointers that markKept hands to fqMarkChunk. The list stands at namespace scope because
// keptRoot holds plain functions, with no object to carry state.
std::vector<void*> keptChunks;
void markKept() {
    for (void* chunk : keptChunks)
        fqMarkChunk(chunk);
}
void forgetKept() {
    keptChunks.clear();
}
constexpr KernelRoot keptRoot{markKept, forgetKept};

class KernelCollector : public KernelFixture {
  protected:
    void SetUp() override {
        KernelFixture::SetUp();
        // The list outlives a test, so pointers left by the previous one are dropped before the
        // root is registered; otherwise a collection would mark chunks that may no longer exist.
        keptChunks.clear();
        registerKernelRoot(&keptRoot);
    }
};

TEST_F(KernelCollector, DroppedChunksReturnToTheBaseline) {
    // Collecting first removes what setup left unreachable, so the baseline counts surviving
    // chunks and the later comparison can be exact.
    fqCollectBlocks();
    const uint64_t baseline = gqChunkMark;
    for (int i = 0; i < 500; ++i)
        fqCreateChunk(static_cast<uint64_t>(i) * 7);
    for (int i = 0; i < 50; ++i)
        fqCreateName("a name nobody keeps");
    EXPECT_GT(gqChunkMark, baseline);
    fqCollectBlocks();
    EXPECT_EQ(gqChunkMark, baseline);
    KernelMemoryCensus census;
    EXPECT_EQ(checkKernelMemory(&census), "");
    EXPECT_EQ(census.usedBytes, baseline);
}

TEST_F(KernelCollector, RootedChunksSurviveWithTheirContents) {
    fqCollectBlocks();
    const uint64_t baseline = gqChunkMark;
    uint64_t keptBytes = 0;
    for (int i = 0; i < 200; ++i) {
        char* name = fqCreateName(i % 2 ? "kept" : "dropped");
        if (i % 2) {
            keptChunks.push_back(name);
            // The chunk head lies four bytes below the pointer fqCreateName answers, and chunkSize
            // wants the head. Odd passes are kept, so 100 of the 200 names add to keptBytes.
            keptBytes += chunkSize(name - 4);
        }
    }
    fqCollectBlocks();
    EXPECT_EQ(gqChunkMark, baseline + keptBytes);
    for (void* chunk : keptChunks)
        EXPECT_STREQ(static_cast<char*>(chunk), "kept");
    EXPECT_EQ(checkKernelMemory(), "");
    // Freed runs merged into free chunks that can serve a large request without a new block.
    uint64_t blocks = gqBlockMark;
    fqCreateChunk(1000);
    EXPECT_EQ(gqBlockMark, blocks);
}

TEST_F(KernelCollector, TheSharedNoNameIsARoot) {
    char* noName = fqCreateNoName();
    EXPECT_STREQ(noName, "?");
    fqCollectBlocks();
    EXPECT_EQ(fqCreateNoName(), noName) << "shared, not made again";
    EXPECT_STREQ(noName, "?");
    // Something allocated now must not land on the name's chunk.
    char* other = fqCreateName("x");
    EXPECT_NE(other, noName);
    EXPECT_STREQ(noName, "?");
}

TEST_F(KernelCollector, ShutdownForgetsRootsAndStartsAgain) {
    char* noName = fqCreateNoName();
    (void)noName;
    // The machine record is a locked chunk itself. fqDeleteBlocks takes it along with the rest, so
    // the old pointer is dead until a new block and a new locked record replace it.
    fqUnlockChunk(machine);
    fqDeleteBlocks();
    EXPECT_EQ(gqChunkMark, 0u);
    ASSERT_EQ(fqCreateBlock(kFirstBlock), 0);
    machine = createMachineRecord(kStackBytes);
    fqLockChunk(machine);
    EXPECT_STREQ(fqCreateNoName(), "?");
    EXPECT_EQ(checkKernelMemory(), "");
}

} // namespace
