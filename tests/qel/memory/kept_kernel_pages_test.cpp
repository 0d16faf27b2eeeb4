// Kernel pages kept from one kernel for the next (qelrun's compile, then its run): the
// next kernel's space reads zero wherever the first one wrote, whether the pages were
// cleared in place or dropped, and cleared chunks stay cleared.

#include <cstring>

#include "kernel_fixture.h"
#include "memory/chunks_internal.h"
#include "memory/kernel_memory_check.h"
#include "modules/module_loader_compile.h"

using namespace qel;
using namespace qel::testing;

namespace {

class KeptKernelPages : public KernelFixture {
  protected:
    // Offset of the first non-zero byte in [address, address + n), or -1. The range may
    // lie in free chunks, which AddressSanitizer builds keep poisoned.
    __attribute__((no_sanitize_address)) static int64_t firstNonZero(const void* address, size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(address);
        for (size_t i = 0; i < n; ++i)
            if (bytes[i] != 0) return static_cast<int64_t>(i);
        return -1;
    }

    // Ends the fixture's kernel with its pages kept; the space stays accessible.
    void endKeepingPages() {
        fqUnlockChunk(machine);
        keepKernelPagesOnce();
        fqDeleteBlocks();
    }

    // Makes a new kernel of firstBlock bytes the way the fixture does.
    void newKernel(uint64_t firstBlock) {
        ASSERT_EQ(fqCreateBlock(firstBlock), 0);
        machine = createMachineRecord(kStackBytes);
        fqLockChunk(machine);
    }
};

TEST_F(KeptKernelPages, EverythingWrittenReadsZeroInTheNextKernel) {
    // Small chunks, a chunk spanning many pages written in full, and one written on a
    // single page only; the last sizes go past what is kept in place, so dropped pages
    // are covered too.
    struct Case {
        const char* name;
        uint64_t chunkBytes;
        uint64_t writtenBytes;
    };
    const Case cases[] = {
        {"small chunks", 200, 200},
        {"pages written in full", 256u << 10, 256u << 10},
        {"one page of a large chunk", 1u << 20, 4096},
        {"more than is kept in place", 6u << 20, 6u << 20},
    };
    for (const Case& c : cases) {
        char* highest = nullptr;
        for (int i = 0; i < 4; ++i) {
            auto* chunk = static_cast<char*>(fqCreateChunk(c.chunkBytes));
            std::memset(chunk, 0xA5, c.writtenBytes);
            highest = chunk + c.chunkBytes;
        }
        endKeepingPages();
        EXPECT_EQ(firstNonZero(gqKernelBase, static_cast<size_t>(highest - gqKernelBase)), -1) << c.name;
        newKernel(kFirstBlock);
        EXPECT_EQ(checkKernelMemory(), "") << c.name;
    }
}

TEST_F(KeptKernelPages, ClearedChunksOfTheNextKernelAreZero) {
    // The first kernel's records end up under the next kernel's cleared chunks, which
    // clear nothing in space they take as fresh.
    for (int i = 0; i < 64; ++i)
        std::memset(fqCreateChunk(4000), 0x5A, 4000);
    endKeepingPages();
    newKernel(kFirstBlock);
    for (uint64_t n : {8u, 4000u, 100000u}) {
        void* cleared = createClearedChunk(n);
        EXPECT_EQ(firstNonZero(cleared, n), -1) << n << " bytes";
    }
    EXPECT_EQ(checkKernelMemory(), "");
}

TEST_F(KeptKernelPages, OnlyTheNextReleaseKeepsThePages) {
    // Kept once, the release after that returns the pages as before: the space still
    // reads zero when a later kernel takes it again.
    std::memset(fqCreateChunk(64u << 10), 0x33, 64u << 10);
    endKeepingPages();
    newKernel(kFirstBlock);
    auto* written = static_cast<char*>(fqCreateChunk(64u << 10));
    std::memset(written, 0x44, 64u << 10);
    fqUnlockChunk(machine);
    fqDeleteBlocks();
    ASSERT_EQ(fqCreateBlock(kFirstBlock), 0);
    EXPECT_EQ(firstNonZero(written, 64u << 10), -1);
    machine = createMachineRecord(kStackBytes);
    fqLockChunk(machine);
}

} // namespace
