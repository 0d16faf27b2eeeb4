// The kernel lock: re-entry, upgrade, two writers, writer preference and the chunk mutex.
// Waits are bounded so that a lock fault fails the test instead of hanging it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "memory/chunks_internal.h"
#include "programs/machines_internal.h"
#include "qel/kernel.h"
#include "qel/memory.h"
#include "qel/objects.h"
#include "qel/records.h"

namespace qel::testing {
namespace {

using namespace std::chrono_literals;

// Drives the kernel lock with up to three machines, some on the test's own thread and some on
// std::async threads, and reads the kernel's counters between steps. A machine takes a reader hold
// first and may then upgrade to the writer side. While it is the writer its own reader hold is not
// counted, and the count returns when the outermost writer hold is released. The kernel must exist
// before the machines are created, and is terminated before its blocks are deleted.
class KernelLock : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(fqCreateBlock(4u << 20), 0);
        fqInitializeKernel(64 * 1024, 16 * 1024, 16 * 1024);
        for (Machine*& m : machines)
            m = createMachineRecord(1024);
    }
    void TearDown() override {
        fqTerminateKernel();
        fqDeleteBlocks();
    }

    // Reads the count under the kernel's mutex because other threads change it. The answer is a
    // snapshot and may be out of date once the mutex is released.
    int32_t readers() {
        pthread_mutex_lock(&gqKernel->lock);
        int32_t n = gqKernel->readers;
        pthread_mutex_unlock(&gqKernel->lock);
        return n;
    }
    Machine* writer() {
        pthread_mutex_lock(&gqKernel->lock);
        Machine* m = gqKernel->writer;
        pthread_mutex_unlock(&gqKernel->lock);
        return m;
    }

    Machine* machines[3] = {};
};

// True when the future is still waiting after a short while.
template <typename T> bool stillWaiting(std::future<T>& f) {
    // A timeout is the passing answer, so each successful use costs the full 100 ms. The callers
    // start their work with std::launch::async, since a deferred future would report neither
    // timeout nor ready.
    return f.wait_for(100ms) == std::future_status::timeout;
}
template <typename T> bool finishes(std::future<T>& f) {
    return f.wait_for(10s) == std::future_status::ready;
}

TEST_F(KernelLock, ReentrantWriterKeepsItsReaderHold) {
    Machine* m = machines[0];
    fqLockKernelReader(m);
    fqLockKernelWriter(m);
    EXPECT_EQ(gqChunkMachine, m) << "the writer holds the chunk mutex";
    fqLockKernelWriter(m);
    // The depth counts nested writer holds: the second lock by the same machine raises it from 1
    // to 2 instead of waiting for itself.
    EXPECT_EQ(gqKernel->writerDepth, 2);
    EXPECT_EQ(fqHoldsKernelWriter(m), 1);
    fqUnlockKernelWriter(m);
    EXPECT_EQ(gqChunkMachine, m) << "an inner release keeps the chunk mutex";
    EXPECT_EQ(writer(), m);
    fqUnlockKernelWriter(m);
    EXPECT_EQ(gqChunkMachine, nullptr);
    EXPECT_EQ(writer(), nullptr);
    // The reader hold taken before the upgrade counts again here, so it still needs its own
    // unlock.
    EXPECT_EQ(readers(), 1);
    EXPECT_EQ(fqHoldsKernelWriter(m), 0);
    fqUnlockKernelReader(m);
    EXPECT_EQ(readers(), 0);
}

// One call drops all three nested writer holds and answers 1. A second call finds none and answers
// 0, and neither touches the reader hold.
TEST_F(KernelLock, ReleasingEveryWriterHoldAtOnce) {
    Machine* m = machines[0];
    fqLockKernelReader(m);
    fqLockKernelWriter(m);
    fqLockKernelWriter(m);
    fqLockKernelWriter(m);
    EXPECT_EQ(fqReleaseKernelWriter(m), 1);
    EXPECT_EQ(writer(), nullptr);
    EXPECT_EQ(gqKernel->writerDepth, 0);
    EXPECT_EQ(readers(), 1);
    EXPECT_EQ(fqReleaseKernelWriter(m), 0) << "nothing left to release";
    fqUnlockKernelReader(m);
    // The chunk mutex is free again: another machine can take it.
    fqLockChunk(machines[1]);
    fqUnlockChunk(machines[1]);
}

TEST_F(KernelLock, WriterWaitsForTheOtherReader) {
    Machine* a = machines[0];
    Machine* b = machines[1];
    fqLockKernelReader(a);
    fqLockKernelReader(b);
    auto upgrade = std::async(std::launch::async, [&] {
        fqLockKernelWriter(a);
        // Machine a still owns a reader hold here, so a count of 0 shows that a writer's own hold
        // is left out while it writes.
        bool alone = readers() == 0;
        fqUnlockKernelWriter(a);
        fqUnlockKernelReader(a);
        return alone;
    });
    // Only b's reader hold blocks the upgrade at this point, and the unlock below lets it through.
    EXPECT_TRUE(stillWaiting(upgrade));
    fqUnlockKernelReader(b);
    ASSERT_TRUE(finishes(upgrade));
    EXPECT_TRUE(upgrade.get());
    EXPECT_EQ(readers(), 0);
}

TEST_F(KernelLock, TwoUpgradesNeverHoldTheWriterTogether) {
    std::atomic<int> writers{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> started{0};
    auto work = [&](Machine* m) {
        fqLockKernelReader(m);
        started += 1;
        // Both threads spin until each has its reader hold, so the first round starts with two
        // readers that both want to upgrade. Without this one thread could run its rounds before
        // the other began.
        while (started.load() < 2)
            std::this_thread::yield();
        for (int round = 0; round < 50; ++round) {
            fqLockKernelWriter(m);
            // fetch_add answers the count before the addition, so anything but 0 means the other
            // thread is inside the writer side too.
            if (writers.fetch_add(1) != 0) overlaps += 1;
            // Staying inside for a moment widens the window in which a second writer would be
            // noticed.
            std::this_thread::sleep_for(100us);
            writers.fetch_sub(1);
            fqUnlockKernelWriter(m);
            // Between rounds the reader hold is given up, so the other upgrade can finish.
            fqUnlockKernelReader(m);
            fqLockKernelReader(m);
        }
        fqUnlockKernelReader(m);
    };
    auto first = std::async(std::launch::async, work, machines[0]);
    auto second = std::async(std::launch::async, work, machines[1]);
    ASSERT_TRUE(finishes(first));
    ASSERT_TRUE(finishes(second));
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(readers(), 0);
    EXPECT_EQ(writer(), nullptr);
}

TEST_F(KernelLock, SecondUpgradeWaitsForTheFirstWritersReaderHold) {
    Machine* a = machines[0];
    Machine* b = machines[1];
    std::promise<void> releaseWriter, releaseReader;
    // Reader holds are counts, so a's may be taken here; its writer side (which carries
    // the chunk mutex) is taken and given back on one thread.
    fqLockKernelReader(a);
    fqLockKernelReader(b);
    auto upgradeB = std::async(std::launch::async, [&] {
        fqLockKernelWriter(b);
        fqUnlockKernelWriter(b);
        fqUnlockKernelReader(b);
    });
    // Gives b time to become the pending writer before a asks, so that a's request is the second
    // upgrade.
    std::this_thread::sleep_for(50ms);
    std::promise<void> becameWriter, droppedWriter;
    // The promises stop this thread after each stage: writer held, writer given back but reader
    // kept, then nothing held. The test checks b at the first two stages.
    auto writerA = std::async(std::launch::async, [&] {
        fqLockKernelWriter(a);
        becameWriter.set_value();
        releaseWriter.get_future().wait();
        fqUnlockKernelWriter(a);
        droppedWriter.set_value();
        releaseReader.get_future().wait();
        fqUnlockKernelReader(a);
    });
    auto became = becameWriter.get_future();
    ASSERT_EQ(became.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(writer(), a) << "b gave its reader hold up, so a's upgrade completes first";
    EXPECT_TRUE(stillWaiting(upgradeB));
    releaseWriter.set_value();
    auto dropped = droppedWriter.get_future();
    ASSERT_EQ(dropped.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(stillWaiting(upgradeB)) << "b waits while a still holds its reader hold";
    // Must follow the check above, because b's upgrade can complete as soon as a's reader hold is
    // gone.
    releaseReader.set_value();
    ASSERT_TRUE(finishes(writerA));
    ASSERT_TRUE(finishes(upgradeB));
    EXPECT_EQ(readers(), 0);
}

TEST_F(KernelLock, PendingWriterIsNotStarvedByNewReaders) {
    Machine* a = machines[0];
    Machine* b = machines[1];
    Machine* c = machines[2];
    fqLockKernelReader(a);
    fqLockKernelReader(b);
    std::atomic<bool> wrote{false};
    auto upgrade = std::async(std::launch::async, [&] {
        fqLockKernelWriter(b);
        wrote = true;
        fqUnlockKernelWriter(b);
        fqUnlockKernelReader(b);
    });
    // Lets b register as a waiting writer before c asks. Earlier, c would find only readers and
    // could enter at once.
    std::this_thread::sleep_for(50ms);
    auto newReader = std::async(std::launch::async, [&] {
        fqLockKernelReader(c);
        // b sets the flag while it holds the writer side, so reading true here means c was
        // admitted after the write.
        bool afterWriter = wrote.load();
        fqUnlockKernelReader(c);
        return afterWriter;
    });
    EXPECT_TRUE(stillWaiting(newReader)) << "a new reader queues behind the pending writer";
    // Releasing a starts the chain: b becomes the writer, and c gets its reader hold after b is
    // done.
    fqUnlockKernelReader(a);
    ASSERT_TRUE(finishes(upgrade));
    ASSERT_TRUE(finishes(newReader));
    EXPECT_TRUE(newReader.get());
}

TEST_F(KernelLock, ContextsTakeAndGiveBackAReaderHold) {
    Machine* m = machines[0];
    fqEnterContext(m);
    EXPECT_EQ(readers(), 1);
    fqLeaveContext(m);
    EXPECT_EQ(readers(), 0);
}

} // namespace
} // namespace qel::testing
