// Audio buffers and the buffer pool: which free buffer a request gets, growing, failed
// growth, the claim, and the statistics.
#include "buffer_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

namespace {

// The pool's state is static and shared by all the tests, so each one has to give its buffers
// back. The checks in TearDown catch a test that would leave something behind for the next.
class BufferPool : public ::testing::Test {
  protected:
    void TearDown() override {
        CBufferPool::FreeAll();
        EXPECT_EQ(CBufferPool::fFreeBuffersCount, 0u);
        EXPECT_EQ(CBufferPool::fTotalPoolMemoryInUse, 0u);
    }

    // A buffer of the given type and size given back to the pool at once.
    static CAudioBuffer* FreeBuffer(long type, unsigned long size) {
        CAudioBuffer* buffer = CBufferPool::GetBuffer(type, size, 0);
        EXPECT_NE(buffer, nullptr);
        EXPECT_EQ(CBufferPool::ReleaseBuffer(buffer, 0, 0), 1);
        // The pool keeps the buffer after its release, so the pointer stays good for comparing
        // with what a later request returns.
        return buffer;
    }
};

TEST_F(BufferPool, AskingForFiveHundredBytes) {
    struct Case {
        const char* name;
        // Any value other than 0 makes the free buffer; the sizes are fixed at 400 and 600 below.
        unsigned long free400Type1, free600Type0; // 0: no such free buffer
        short noAllocate;
        const char* expected; // "600", "400 grown", "none"
    };
    const Case cases[] = {
        {"a 600-byte buffer of the other type fits", 1, 1, 0, "600"},
        {"the other type fits also without allocating", 1, 1, 1, "600"},
        {"a lone 400-byte buffer is grown to 500", 1, 0, 0, "400 grown"},
        {"noAllocate grows nothing", 1, 0, 1, "none"},
    };
    for (const Case& c : cases) {
        CAudioBuffer* small = c.free400Type1 ? FreeBuffer(kPlayAudioBuffer, 400) : nullptr;
        CAudioBuffer* large = c.free600Type0 ? FreeBuffer(kHeaderAudioBuffer, 600) : nullptr;
        // The starting value is one that no row expects, so GetBuffer has to write the reason
        // itself, success included.
        BufferShortfall why = BufferShortfall::poolBusy;
        CAudioBuffer* got = CBufferPool::GetBuffer(kPlayAudioBuffer, 500, c.noAllocate, &why);
        const std::string expected = c.expected;
        if (expected == "600") {
            // A buffer of the other type that is large enough goes before growing one of the
            // requested type.
            EXPECT_EQ(got, large) << c.name;
            EXPECT_EQ(why, BufferShortfall::none) << c.name;
        } else if (expected == "400 grown") {
            EXPECT_EQ(got, small) << c.name;
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->fSize, 500u) << c.name;
            EXPECT_TRUE(got->fLocked) << c.name;
            // The total is 500, not 900: the 400-byte buffer was enlarged and no second one was
            // made beside it. As it is now in use, none of that memory counts as free.
            EXPECT_EQ(CBufferPool::fTotalPoolMemoryInUse, 500u) << c.name;
            EXPECT_EQ(CBufferPool::fFreePoolMemory, 0u) << c.name;
        } else {
            EXPECT_EQ(got, nullptr) << c.name;
            EXPECT_EQ(why, BufferShortfall::nothingFree) << c.name;
            // A refused request leaves the small buffer in the pool at its old size.
            EXPECT_EQ(CBufferPool::fFreeBuffersCount, 1u) << c.name;
            EXPECT_EQ(small->fSize, 400u) << c.name;
        }
        if (got != nullptr) CBufferPool::ReleaseBuffer(got, 0, 0);
        // Emptying the pool between rows matters: a 600-byte buffer left from an earlier row would
        // satisfy the rows that expect growing or nothing.
        CBufferPool::FreeAll();
    }
}

TEST_F(BufferPool, SameTypeSmallestFitWinsAndTiesKeepTheNewest) {
    CAudioBuffer* big = CBufferPool::GetBuffer(kPlayAudioBuffer, 8192, 0);
    CAudioBuffer* older = CBufferPool::GetBuffer(kPlayAudioBuffer, 1024, 0);
    CAudioBuffer* newer = CBufferPool::GetBuffer(kPlayAudioBuffer, 1024, 0);
    // At exactly 1000 bytes this is the closest fit for the requests below, but its type differs,
    // so it comes last, even after the 8192-byte buffer.
    CAudioBuffer* header = CBufferPool::GetBuffer(kHeaderAudioBuffer, 1000, 0);
    for (CAudioBuffer* buffer : {big, older, newer, header})
        CBufferPool::ReleaseBuffer(buffer, 0, 0);
    // Nothing is released between the four requests, so each takes the best of what remains. With
    // noAllocate set, a miss would give null rather than a new buffer that hides the mistake.
    EXPECT_EQ(CBufferPool::GetBuffer(kPlayAudioBuffer, 1000, 1), newer);
    EXPECT_EQ(CBufferPool::GetBuffer(kPlayAudioBuffer, 1000, 1), older);
    EXPECT_EQ(CBufferPool::GetBuffer(kPlayAudioBuffer, 1000, 1), big);
    EXPECT_EQ(CBufferPool::GetBuffer(kPlayAudioBuffer, 1000, 1), header);
    for (CAudioBuffer* buffer : {big, older, newer, header})
        CBufferPool::ReleaseBuffer(buffer, 0, 0);
}

TEST_F(BufferPool, StatisticsOfTheFreeBuffers) {
    // Starting from 1 shows that the zeros of an empty pool are really written.
    unsigned long smallest = 1, biggest = 1, inUse = 1, free = 1;
    CBufferPool::GetDebugStatistics(smallest, biggest);
    EXPECT_EQ(smallest, 0u);
    EXPECT_EQ(biggest, 0u);
    // This buffer stays in use while the statistics are read. The smallest and biggest sizes leave
    // it out, while the memory in use counts it: 4096 + 20000 = 24096.
    CAudioBuffer* other = CBufferPool::GetBuffer(kWholeStreamAudioBuffer, 20000, 0);
    ASSERT_NE(other, nullptr);
    FreeBuffer(kPlayAudioBuffer, 4096);
    EXPECT_EQ(CBufferPool::GetDebugStatistics(smallest, biggest), 0);
    EXPECT_EQ(smallest, 4096u);
    EXPECT_EQ(biggest, 4096u);
    EXPECT_EQ(CBufferPool::GetMemoryStatistics(inUse, free), 0);
    EXPECT_EQ(inUse, 4096u + 20000u);
    EXPECT_EQ(free, 4096u);
    CBufferPool::ReleaseBuffer(other, 0, 0);
    // Two buffers are free now, but just the whole-stream one counts here. FreeAllAudioTypes
    // removes that one and leaves the play buffer, so the memory in use drops from 24096 to 4096.
    EXPECT_EQ(CBufferPool::fAllAudioTypesCount, 1u);
    CBufferPool::FreeAllAudioTypes();
    EXPECT_EQ(CBufferPool::fAllAudioTypesCount, 0u);
    EXPECT_EQ(CBufferPool::fFreeBuffersCount, 1u);
    CBufferPool::GetMemoryStatistics(inUse, free);
    EXPECT_EQ(inUse, 4096u);
    EXPECT_EQ(free, 4096u);
}

TEST_F(BufferPool, FailedGrowLeavesTheBufferIntactAndFreeAndMakesNothing) {
    CAudioBuffer* buffer = FreeBuffer(kPlayAudioBuffer, 400);
    // A known pattern and the remembered handle show afterwards whether the failed grow moved or
    // damaged the block.
    std::memset(buffer->fData, 0x5A, 400);
    const OS_Handle handle = buffer->fHandle;
    // More than any block can hold: both the grow and a new buffer fail.
    const unsigned long impossible = ULONG_MAX / 2 + 1;
    BufferShortfall why = BufferShortfall::none;
    EXPECT_EQ(CBufferPool::GetBuffer(kPlayAudioBuffer, impossible, 0, &why), nullptr);
    EXPECT_EQ(why, BufferShortfall::noMemory);
    EXPECT_EQ(buffer->fHandle, handle);
    EXPECT_EQ(buffer->fSize, 400u);
    ASSERT_NE(buffer->fData, nullptr);
    // The block has to be locked again after the failed grow, or fData could not be relied on.
    EXPECT_TRUE(buffer->fLocked);
    for (int index = 0; index < 400; ++index)
        ASSERT_EQ(buffer->fData[index], 0x5A) << index;
    EXPECT_EQ(CBufferPool::fFreeBuffersCount, 1u);
    EXPECT_EQ(CBufferPool::fFreePoolMemory, 400u);
    EXPECT_EQ(CBufferPool::fTotalPoolMemoryInUse, 400u);
    // The buffer can still be found and used: 300 bytes fit in its 400, and noAllocate rules out a
    // new one.
    EXPECT_EQ(CBufferPool::GetBuffer(kPlayAudioBuffer, 300, 1), buffer);
    CBufferPool::ReleaseBuffer(buffer, 0, 0);
}

TEST_F(BufferPool, AClaimedPoolMakesInterruptTimeGiveUpAndTheCallerWait) {
    // The buffer is taken before the claim, because a claimed pool would refuse it.
    CAudioBuffer* buffer = CBufferPool::GetBuffer(kPlayAudioBuffer, 256, 0);
    ASSERT_TRUE(CBufferPool::TryToClaim());
    BufferShortfall why = BufferShortfall::none;
    EXPECT_EQ(CBufferPool::GetBuffer(kPlayAudioBuffer, 256, 1, &why), nullptr);
    // The reason is poolBusy although nothing is free either, which tells the caller that trying
    // again later may help.
    EXPECT_EQ(why, BufferShortfall::poolBusy);
    // A result of 0 means the pool did not take the buffer. It still belongs to the caller, who
    // has to release it again, as happens below.
    EXPECT_EQ(CBufferPool::ReleaseBuffer(buffer, 1, 0), 0);
    EXPECT_EQ(CBufferPool::fFreeBuffersCount, 0u);

    // On the caller's thread the release waits for the claim instead of losing the buffer.
    std::thread holder([] {
        // The pause gives the main thread time to reach ReleaseBuffer while the pool is still
        // claimed.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CBufferPool::ReleaseClaim();
    });
    EXPECT_EQ(CBufferPool::ReleaseBuffer(buffer, 0, 0), 1);
    // The thread has to be joined before holder is destroyed, since destroying a joinable
    // std::thread ends the program.
    holder.join();
    EXPECT_EQ(CBufferPool::fFreeBuffersCount, 1u);
    // The waiting release took the claim for itself and gave it up again, so the counter is back
    // at 0 for the next test.
    EXPECT_EQ(CBufferPool::fLockBufferPoolCtr.load(), 0);
}

} // namespace
