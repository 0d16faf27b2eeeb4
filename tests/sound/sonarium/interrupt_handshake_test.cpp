// A thread playing interrupt time wakes handlers (DoInterrupt(1)) and recycles pool
// buffers without allocating, while the caller's thread locks, unlocks and drains and
// uses the pool too. Every completion's task runs exactly once, never while the caller
// holds its handler, and no buffer is lost.
#include "buffer_pool.h"
#include "test_handler.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

// A handler whose task checks that the caller does not hold it at the same time.
class WatchedHandler : public TestHandler {
  public:
    long DoInterruptTask() override {
        if (callerInside.load()) overlaps.fetch_add(1);
        return TestHandler::DoInterruptTask();
    }
    std::atomic<bool> callerInside{false};
    std::atomic<long> overlaps{0};
};

TEST(InterruptHandshake, EveryCompletionRunsOnceAndNoBufferIsLost) {
    ASSERT_EQ(CIdleHandlerQueue::Initialize(), 0);
    constexpr int kHandlers = 4;
    constexpr long kCompletions = 20000;
    std::array<WatchedHandler, kHandlers> handlers;

    // Some free buffers for the interrupt side to borrow.
    std::vector<CAudioBuffer*> seed;
    for (int index = 0; index < 6; ++index)
        seed.push_back(CBufferPool::GetBuffer(kPlayAudioBuffer, 1024, 0));
    for (CAudioBuffer* buffer : seed)
        CBufferPool::ReleaseBuffer(buffer, 0, 0);

    std::atomic<bool> done{false};
    std::thread interrupt([&] {
        CAudioBuffer* held = nullptr;
        for (long completion = 0; completion < kCompletions; ++completion) {
            // Keep the ring well below full: a full ring would drop work.
            while (CIdleHandlerQueue::CurrentCount(CIdleHandlerQueue::gInterruptTimeQueue) > 300)
                std::this_thread::yield();
            handlers[completion % kHandlers].DoInterrupt(1);
            if (held == nullptr) held = CBufferPool::GetBuffer(kPlayAudioBuffer, 512, 1);
            if (held != nullptr && CBufferPool::ReleaseBuffer(held, 1, 0)) held = nullptr;
        }
        while (held != nullptr && !CBufferPool::ReleaseBuffer(held, 1, 0))
            std::this_thread::yield();
        done = true;
    });

    long round = 0;
    while (!done.load() || CIdleHandlerQueue::CurrentCount(CIdleHandlerQueue::gInterruptTimeQueue) > 0) {
        WatchedHandler& handler = handlers[round % kHandlers];
        handler.LockAtIdle();
        handler.callerInside = true;
        CAudioBuffer* buffer = CBufferPool::GetBuffer(kPlayAudioBuffer, round % 3 == 0 ? 2048 : 700, 0);
        handler.callerInside = false;
        handler.UnlockAtIdle();
        if (buffer != nullptr) CBufferPool::ReleaseBuffer(buffer, 0, 0);
        CIdleHandlerQueue::Do_CallAllQueues();
        ++round;
    }
    interrupt.join();
    CIdleHandlerQueue::Do_CallAllQueues();

    long tasks = 0;
    for (WatchedHandler& handler : handlers) {
        tasks += handler.interruptTasks.load();
        EXPECT_EQ(handler.overlaps.load(), 0);
        EXPECT_EQ(handler.fBusy.load(), 0);
        EXPECT_EQ(handler.fLock.load(), 0);
    }
    EXPECT_EQ(tasks, kCompletions);
    EXPECT_EQ(CIdleHandlerQueue::CurrentCount(CIdleHandlerQueue::gInterruptTimeQueue), 0);

    // Every buffer the pool made is free again, and the totals agree with the list.
    unsigned long inUse = 0, free = 0, listed = 0, count = 0;
    CBufferPool::GetMemoryStatistics(inUse, free);
    for (CAudioBuffer* buffer = CBufferPool::fTailOfEmpty; buffer != nullptr;
         buffer = static_cast<CAudioBuffer*>(buffer->prev)) {
        listed += buffer->fSize;
        ++count;
    }
    EXPECT_EQ(inUse, free);
    EXPECT_EQ(free, listed);
    EXPECT_EQ(count, CBufferPool::fFreeBuffersCount);
    EXPECT_GE(count, 6u);
    EXPECT_EQ(CBufferPool::fLockBufferPoolCtr.load(), 0);
    CBufferPool::FreeAll();
    CIdleHandlerQueue::Terminate();
}

} // namespace
