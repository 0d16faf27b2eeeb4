// The interrupt executor: posting order, one routine at a time on its own thread, posts
// that never wait, a full ring refused, and holding to fix the order of events.
// Runs under ThreadSanitizer too (label concurrency).
#include <toolbox/interrupt_executor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

// What the routines of one test saw; passed to them as the first word.
struct Journal {
    std::mutex mutex;
    std::vector<std::intptr_t> order;    // the second word of each routine, in running order
    std::atomic<int> inside{0};          // routines running now
    std::atomic<int> mostInside{0};      // most routines ever running at once
    std::atomic<bool> offPoster{true};   // every routine ran on a thread other than the poster's
    std::atomic<bool> atInterrupt{true}; // every routine saw AtInterruptLevel
    std::thread::id poster = std::this_thread::get_id();
};

// Records its call in the journal at a.
void Record(std::intptr_t a, std::intptr_t b, std::intptr_t) {
    auto& journal = *reinterpret_cast<Journal*>(a);
    const int now = journal.inside.fetch_add(1) + 1;
    int most = journal.mostInside.load();
    while (now > most && !journal.mostInside.compare_exchange_weak(most, now)) {
    }
    if (std::this_thread::get_id() == journal.poster) journal.offPoster = false;
    if (!AtInterruptLevel()) journal.atInterrupt = false;
    std::this_thread::yield(); // give an overlapping routine a chance to show itself
    {
        std::lock_guard lock(journal.mutex);
        journal.order.push_back(b);
    }
    journal.inside.fetch_sub(1);
}

bool Post(Journal& journal, std::intptr_t number) {
    return PostInterruptRoutine(Record, reinterpret_cast<std::intptr_t>(&journal), number, 0);
}

// Blocks its routine until the test lets it go.
struct Gate {
    std::binary_semaphore entered{0};
    std::binary_semaphore open{0};
};

void WaitAtGate(std::intptr_t a, std::intptr_t, std::intptr_t) {
    auto& gate = *reinterpret_cast<Gate*>(a);
    gate.entered.release();
    gate.open.acquire();
}

class InterruptExecutor : public ::testing::Test {
  protected:
    void SetUp() override { WaitForInterruptExecutorIdle(); }
    void TearDown() override { WaitForInterruptExecutorIdle(); }
};

TEST_F(InterruptExecutor, RunsRoutinesInPostingOrderOneAtATimeOffThePoster) {
    Journal journal;
    EXPECT_FALSE(AtInterruptLevel());
    for (std::intptr_t number = 0; number < 500; ++number)
        ASSERT_TRUE(Post(journal, number));
    WaitForInterruptExecutorIdle();
    ASSERT_EQ(journal.order.size(), 500u);
    for (std::intptr_t number = 0; number < 500; ++number)
        EXPECT_EQ(journal.order[static_cast<std::size_t>(number)], number);
    EXPECT_EQ(journal.mostInside.load(), 1);
    EXPECT_TRUE(journal.offPoster.load());
    EXPECT_TRUE(journal.atInterrupt.load());
    EXPECT_FALSE(PostInterruptRoutine(nullptr, 0, 0, 0));
}

TEST_F(InterruptExecutor, PostsFromManyThreadsAllRunAndKeepEachThreadsOrder) {
    constexpr int kThreads = 4, kPerThread = 400;
    Journal journal;
    std::vector<std::thread> posters;
    for (int thread = 0; thread < kThreads; ++thread)
        posters.emplace_back([&journal, thread] {
            for (int number = 0; number < kPerThread; ++number)
                while (!Post(journal, thread * 100000 + number))
                    std::this_thread::yield(); // a full ring refuses; the test tries again
        });
    for (std::thread& poster : posters)
        poster.join();
    WaitForInterruptExecutorIdle();
    ASSERT_EQ(journal.order.size(), std::size_t{kThreads * kPerThread});
    std::vector<int> next(kThreads, 0);
    for (std::intptr_t stamp : journal.order) {
        const auto thread = static_cast<int>(stamp / 100000);
        EXPECT_EQ(stamp % 100000, next[static_cast<std::size_t>(thread)]++);
    }
    EXPECT_EQ(journal.mostInside.load(), 1);
}

TEST_F(InterruptExecutor, PostingNeverWaitsForARunningRoutineAndAFullRingRefuses) {
    Gate gate;
    Journal journal;
    ASSERT_TRUE(PostInterruptRoutine(WaitAtGate, reinterpret_cast<std::intptr_t>(&gate), 0, 0));
    gate.entered.acquire(); // the executor is stuck in the gate from here on
    std::size_t accepted = 0;
    while (Post(journal, static_cast<std::intptr_t>(accepted)))
        ++accepted;
    EXPECT_EQ(accepted, kInterruptQueueCapacity);
    EXPECT_EQ(PendingInterruptRoutines(), kInterruptQueueCapacity);
    gate.open.release();
    WaitForInterruptExecutorIdle();
    EXPECT_EQ(journal.order.size(), kInterruptQueueCapacity);
    EXPECT_EQ(PendingInterruptRoutines(), 0u);
}

TEST_F(InterruptExecutor, HoldWaitsForTheRunningRoutineThenKeepsPostsForTheHolder) {
    Gate gate;
    Journal journal;
    ASSERT_TRUE(PostInterruptRoutine(WaitAtGate, reinterpret_cast<std::intptr_t>(&gate), 0, 0));
    gate.entered.acquire();
    std::atomic<bool> held{false};
    std::thread holder([&] {
        EXPECT_TRUE(HoldInterruptExecutor());
        held = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(held.load()) << "the hold returned while a routine was still running";
    gate.open.release();
    holder.join();
    EXPECT_TRUE(held.load());

    for (std::intptr_t number = 1; number <= 3; ++number)
        ASSERT_TRUE(Post(journal, number));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(journal.order.empty()) << "a held executor ran a routine";
    EXPECT_EQ(PendingInterruptRoutines(), 3u);

    // The holder steps the first one itself, on its own thread, at interrupt level.
    journal.poster = std::thread::id(); // this step runs on the test's thread on purpose
    ASSERT_TRUE(RunHeldInterruptRoutine());
    ASSERT_EQ(journal.order, std::vector<std::intptr_t>{1});
    EXPECT_TRUE(journal.atInterrupt.load());

    ReleaseInterruptExecutor();
    WaitForInterruptExecutorIdle();
    EXPECT_EQ(journal.order, (std::vector<std::intptr_t>{1, 2, 3}));
    EXPECT_FALSE(RunHeldInterruptRoutine()) << "stepping needs a hold";
}

TEST_F(InterruptExecutor, HoldsNestAndARoutineCannotHoldItsOwnExecutor) {
    ASSERT_TRUE(HoldInterruptExecutor());
    ASSERT_TRUE(HoldInterruptExecutor());
    Journal journal;
    ASSERT_TRUE(Post(journal, 7));
    ReleaseInterruptExecutor();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(journal.order.empty()) << "one hold is still taken";
    ReleaseInterruptExecutor();
    WaitForInterruptExecutorIdle();
    EXPECT_EQ(journal.order, std::vector<std::intptr_t>{7});

    static std::atomic<int> answers{-1};
    ASSERT_TRUE(PostInterruptRoutine(
        [](std::intptr_t, std::intptr_t, std::intptr_t) {
            WaitForInterruptExecutorIdle(); // would wait for itself: returns at once
            answers = (HoldInterruptExecutor() ? 1 : 0) + (RunHeldInterruptRoutine() ? 2 : 0);
        },
        0, 0, 0));
    WaitForInterruptExecutorIdle();
    EXPECT_EQ(answers.load(), 0);
}

} // namespace
