// Queues: capacity, order, removal and large elements.
#include "platcore/os.h"
#include "queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// A 16-byte record, larger than the claim counter in front of it.
struct Record {
    std::int32_t id;
    // Holds the complement of id, so a record put together from two different elements would not
    // match.
    std::int32_t check;
    std::int64_t payload;
};

// Owns one queue per test. Tests create it with Make, because count and element size differ, and
// TearDown releases it only if Make succeeded. Tests that need no queue object do not use this
// fixture.
class QueueTest : public ::testing::Test {
  protected:
    void Make(std::int32_t count, std::uint32_t elementSize) {
        // A fatal assertion leaves only this helper and not the calling test, so the test body
        // runs on after a failure here.
        ASSERT_EQ(OS_Queue_Allocate(count, elementSize, &queue), 0);
    }
    void TearDown() override {
        if (queue != nullptr) {
            EXPECT_EQ(OS_Queue_Release(queue), 0);
        }
    }
    // Dequeues until the queue reports an error, which is how it signals that it is empty. It
    // reads into an int, so it suits only queues with int-sized elements.
    std::vector<int> Drain() {
        std::vector<int> values;
        int value = 0;
        while (OS_Queue_Dequeue(queue, &value) == 0)
            values.push_back(value);
        return values;
    }
    std::int32_t Count() {
        // Starts at -1 so that a call that writes nothing cannot pass for an empty queue.
        std::int32_t count = -1;
        EXPECT_EQ(OS_Queue_Count(queue, &count), 0);
        return count;
    }

    OS_Queue queue = nullptr;
};

// Matches elements equal to the context.
long MatchValue(std::intptr_t context, const void* element) {
    // Zero means a match, as in a comparison function, so returning a plain truth value here would
    // remove the wrong elements.
    return *static_cast<const int*>(element) == context ? 0 : 1;
}

TEST_F(QueueTest, FourSlotsHoldFourElements) {
    Make(4, sizeof(int));
    for (int value = 1; value <= 4; ++value)
        ASSERT_EQ(OS_Queue_Enqueue(queue, &value), 0);
    int fifth = 5;
    // All four slots are usable: the queue tells full from empty without keeping one slot spare.
    // After one element leaves, the fifth fits into the freed slot and comes out last.
    EXPECT_EQ(OS_Queue_Enqueue(queue, &fifth), OS_ErrQueueFull);
    EXPECT_EQ(Count(), 4);
    int value = 0;
    ASSERT_EQ(OS_Queue_Dequeue(queue, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(OS_Queue_Enqueue(queue, &fifth), 0);
    EXPECT_EQ(Drain(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(OS_Queue_Dequeue(queue, &value), OS_ErrQueueEmpty);
    short empty = 0;
    EXPECT_EQ(OS_Queue_IsEmpty(queue, &empty), 0);
    EXPECT_EQ(empty, 1);
}

TEST_F(QueueTest, OrderHoldsAcrossManyWrapArounds) {
    Make(3, sizeof(int));
    std::vector<int> expected, seen;
    int next = 0;
    for (int round = 0; round < 200; ++round) {
        // The batches hold 1, 2 and 3 elements in turn, the largest filling the queue completely.
        // Over 200 rounds 399 elements pass through three slots, which is 133 laps of the ring.
        for (int index = 0; index < 1 + round % 3; ++index) {
            ASSERT_EQ(OS_Queue_Enqueue(queue, &next), 0);
            expected.push_back(next++);
        }
        for (int value : Drain())
            seen.push_back(value);
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(QueueTest, RemovedElementsAreSkipped) {
    Make(8, sizeof(int));
    for (int value : {1, 2, 3, 2, 4})
        OS_Queue_Enqueue(queue, &value);
    // Both elements equal to 2 go in one call, so the count falls from 5 to 3 and the reader sees
    // no gaps where they were.
    EXPECT_EQ(OS_Queue_Remove(queue, 2, MatchValue), 0);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Drain(), (std::vector<int>{1, 3, 4}));
}

TEST_F(QueueTest, RemovalHoleAwayFromTheWritePositionIsFound) {
    // Fill the ring, remove an element in the middle, and enqueue: the only free slot
    // lies behind the slots at the write position.
    Make(4, sizeof(int));
    for (int value : {1, 2, 3, 4})
        OS_Queue_Enqueue(queue, &value);
    // This empties the third slot, while the write position has come round to the first one, which
    // is still occupied.
    OS_Queue_Remove(queue, 3, MatchValue);
    int five = 5;
    ASSERT_EQ(OS_Queue_Enqueue(queue, &five), 0);
    int six = 6;
    EXPECT_EQ(OS_Queue_Enqueue(queue, &six), OS_ErrQueueFull);
    std::vector<int> drained = Drain();
    // Sorted because 5 sits in the slot that 3 left and may come out ahead of 4. Only the set of
    // elements is checked here, not their order.
    std::sort(drained.begin(), drained.end());
    EXPECT_EQ(drained, (std::vector<int>{1, 2, 4, 5}));
    for (int value : {7, 8})
        OS_Queue_Enqueue(queue, &value);
    // Once the queue has been drained, the order holds again for new elements.
    EXPECT_EQ(Drain(), (std::vector<int>{7, 8}));
}

TEST_F(QueueTest, LargeElementsComeOutIntact) {
    Make(5, sizeof(Record));
    // Twelve records go one at a time through five slots, so the ring is lapped twice and slots
    // are reused with different contents.
    for (std::int32_t id = 0; id < 12; ++id) {
        const Record in{id, ~id, 0x0123456789ABCDEFll + id};
        ASSERT_EQ(OS_Queue_Enqueue(queue, &in), 0);
        Record out{};
        ASSERT_EQ(OS_Queue_Dequeue(queue, &out), 0);
        EXPECT_EQ(out.id, id);
        EXPECT_EQ(out.check, ~id);
        EXPECT_EQ(out.payload, 0x0123456789ABCDEFll + id);
    }
}

TEST_F(QueueTest, OddElementSizesKeepSlotsAligned) {
    Make(4, 3);
    const std::array<unsigned char, 3> in{1, 2, 3};
    for (int index = 0; index < 4; ++index)
        ASSERT_EQ(OS_Queue_Enqueue(queue, in.data()), 0);
    std::array<unsigned char, 3> out{};
    for (int index = 0; index < 4; ++index) {
        ASSERT_EQ(OS_Queue_Dequeue(queue, out.data()), 0);
        EXPECT_EQ(out, in);
    }
    // The handle is a CQueue behind an opaque type. Elements of 3 bytes are stored at a stride
    // that is a multiple of 4, yet exactly 3 bytes must come back.
    EXPECT_EQ(reinterpret_cast<platcore::CQueue*>(queue)->ElementSize() % 4, 0u);
}

TEST(QueueInterface, BadArguments) {
    OS_Queue queue = nullptr;
    EXPECT_EQ(OS_Queue_Allocate(0, 4, &queue), OS_ErrBadArgument);
    EXPECT_EQ(OS_Queue_Allocate(-2, 4, &queue), OS_ErrBadArgument);
    // Two elements of 0xFFFFFFFF bytes would come to 0xFFFFFFFE in 32-bit arithmetic, so the total
    // has to be worked out without wrapping to be refused.
    EXPECT_EQ(OS_Queue_Allocate(2, 0xFFFFFFFFu, &queue), OS_ErrNoMemory);
    EXPECT_EQ(OS_Queue_Allocate(4, 4, nullptr), OS_ErrNullObject);
    // None of the failed calls above may have stored a handle.
    EXPECT_EQ(queue, nullptr);
    int value = 0;
    short empty = 0;
    EXPECT_EQ(OS_Queue_Enqueue(nullptr, &value), OS_ErrNullObject);
    EXPECT_EQ(OS_Queue_Dequeue(nullptr, &value), OS_ErrNullObject);
    EXPECT_EQ(OS_Queue_IsEmpty(nullptr, &empty), OS_ErrNullObject);
    EXPECT_EQ(OS_Queue_Remove(nullptr, 0, MatchValue), OS_ErrNullObject);
    EXPECT_EQ(OS_Queue_Release(nullptr), OS_ErrNullObject);
}

} // namespace
