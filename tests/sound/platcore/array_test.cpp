// Arrays: growth, 1-based index checks, element moves and ordered insertion.
#include "array.h"
#include "platcore/os.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using platcore::CArray;

// Tests a growable array of fixed-size elements through the OS_Array functions and, by casting the
// handle, through the CArray and CSortedArray objects behind it. The fixture holds one handle:
// Make fills it, the test works on it and TearDown releases it. Indices run from 1 to the count,
// and refused calls must return an error and leave the contents alone. Ordered insertion relies on
// a compare function returning a negative, zero or positive value; this one uses two comparisons
// because a subtraction could overflow for distant ints.
long CompareInts(const void* a, const void* b) {
    const int left = *static_cast<const int*>(a);
    const int right = *static_cast<const int*>(b);
    return (left > right) - (left < right);
}

// An element whose key orders it and whose tag tells equal keys apart.
struct Tagged {
    int key;
    int tag;
};

// The tag is left out of the comparison, so elements with the same key count as equal and their
// tags reveal the order they were placed in.
long CompareKeys(const void* a, const void* b) {
    return CompareInts(&static_cast<const Tagged*>(a)->key, &static_cast<const Tagged*>(b)->key);
}

// Owns an array made through the interface.
class ArrayTest : public ::testing::Test {
  protected:
    // Call this once per test, since TearDown releases only the handle held in the array field.
    void Make(std::int32_t count, std::uint32_t elementSize, OS_CompareFunction compare = CompareInts) {
        ASSERT_EQ(OS_Array_Allocate(count, elementSize, compare, &array), 0);
    }
    void TearDown() override {
        // The handle stays null if a test never made an array, and releasing null returns
        // OS_ErrNullObject, which would fail the check.
        if (array != nullptr) {
            EXPECT_EQ(OS_Array_Release(array), 0);
        }
    }
    // Use this only on arrays of int: GetAt copies a whole element into the local value, so a
    // larger element would overrun it.
    std::vector<int> Contents() {
        std::int32_t count = 0;
        OS_Array_Count(array, &count);
        std::vector<int> values;
        for (std::int32_t index = 1; index <= count; ++index) {
            int value = 0;
            EXPECT_EQ(OS_Array_GetAt(array, index, &value), 0);
            values.push_back(value);
        }
        return values;
    }
    CArray& Object() { return *reinterpret_cast<CArray*>(array); }

    OS_Array array = nullptr;
};

TEST_F(ArrayTest, FirstGrowthIsExactThenCapacityDoubles) {
    Make(0, sizeof(int));
    EXPECT_EQ(Object().Capacity(), 0);
    // An empty array gets exactly the size requested. Later requests double the capacity only when
    // it is too small: 6 turns 5 into 10, and 10 already fits.
    ASSERT_TRUE(Object().SetMemSize(5));
    EXPECT_EQ(Object().Capacity(), 5);
    ASSERT_TRUE(Object().SetMemSize(6));
    EXPECT_EQ(Object().Capacity(), 10);
    ASSERT_TRUE(Object().SetMemSize(10));
    EXPECT_EQ(Object().Capacity(), 10);
    // Doubling goes 10, 20, 40: reaching exactly 20 does not end it.
    ASSERT_TRUE(Object().SetMemSize(20));
    EXPECT_EQ(Object().Capacity(), 40); // doubled until it exceeds 20
}

TEST_F(ArrayTest, PushPopAndPut) {
    // The 2 asks for room, not elements: the count starts at 0. Five pushes go past that room, so
    // growth has to keep the elements already stored.
    Make(2, sizeof(int));
    for (int value = 1; value <= 5; ++value)
        ASSERT_EQ(OS_Array_Push(array, &value), 0);
    EXPECT_EQ(Contents(), (std::vector<int>{1, 2, 3, 4, 5}));
    // Overwriting the last element first shows that Pop returns what is stored at the end, 7, and
    // not the 5 that was pushed.
    int seven = 7;
    EXPECT_EQ(OS_Array_PutAt(array, 5, &seven), 0);
    int popped = 0;
    EXPECT_EQ(OS_Array_Pop(array, &popped), 0);
    EXPECT_EQ(popped, 7);
    EXPECT_EQ(Contents(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_GE(Object().Capacity(), 5); // storage never shrinks
}

TEST_F(ArrayTest, InsertAtChecksTheIndex) {
    Make(4, sizeof(int));
    for (int value : {10, 20, 30})
        OS_Array_Push(array, &value);
    int value = 99;
    struct Case {
        std::int32_t index;
        long result;
    };
    // With three elements the valid insert positions are 1 to 4, so 5 is the first one too high.
    for (const Case& entry :
         {Case{0, OS_ErrBadArgument}, Case{5, OS_ErrBadArgument}, Case{-1, OS_ErrBadArgument}})
        EXPECT_EQ(OS_Array_InsertAt(array, entry.index, &value), entry.result) << entry.index;
    EXPECT_EQ(Contents(), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(OS_Array_InsertAt(array, 4, &value), 0); // count + 1 appends
    int first = 5;
    EXPECT_EQ(OS_Array_InsertAt(array, 1, &first), 0);
    // The array is now 5, 10, 20, 30, 99, so inserting at 3 puts 15 in front of 20.
    int middle = 15;
    EXPECT_EQ(OS_Array_InsertAt(array, 3, &middle), 0);
    EXPECT_EQ(Contents(), (std::vector<int>{5, 10, 15, 20, 30, 99}));
}

TEST_F(ArrayTest, IndexChecksOfGetPutPopAndDelete) {
    Make(4, sizeof(int));
    int value = 0;
    EXPECT_EQ(OS_Array_Pop(array, &value), OS_ErrBadArgument);
    for (int element : {1, 2, 3})
        OS_Array_Push(array, &element);
    struct Case {
        std::int32_t index;
        std::int32_t count;
        long result;
    };
    // A delete must have a count of at least 1 and end within the three elements: index 3 with
    // count 2 would reach 4. For index 2 with INT32_MAX, a plain 32-bit sum of the two would
    // overflow, and the call must still be refused.
    const Case deletes[] = {{0, 1, OS_ErrBadArgument},
                            {1, 0, OS_ErrBadArgument},
                            {3, 2, OS_ErrBadArgument},
                            {2, INT32_MAX, OS_ErrBadArgument},
                            {4, 1, OS_ErrBadArgument}};
    for (const Case& entry : deletes)
        EXPECT_EQ(OS_Array_DeleteAt(array, entry.index, entry.count), entry.result)
            << entry.index << "," << entry.count;
    // Index 4 lies within the room asked for but past the count of 3, so the count is the limit
    // for reading and writing.
    for (std::int32_t index : {0, 4, -3}) {
        EXPECT_EQ(OS_Array_GetAt(array, index, &value), OS_ErrBadArgument);
        EXPECT_EQ(OS_Array_PutAt(array, index, &value), OS_ErrBadArgument);
    }
    EXPECT_EQ(Contents(), (std::vector<int>{1, 2, 3}));
}

TEST_F(ArrayTest, DeleteMovesTheTailDown) {
    Make(8, sizeof(int));
    for (int value = 1; value <= 6; ++value)
        OS_Array_Push(array, &value);
    // Removes the elements at 2 and 3; the three behind them move down two places in order.
    EXPECT_EQ(OS_Array_DeleteAt(array, 2, 2), 0);
    EXPECT_EQ(Contents(), (std::vector<int>{1, 4, 5, 6}));
    EXPECT_EQ(OS_Array_DeleteAt(array, 3, 2), 0); // the last elements: nothing moves
    EXPECT_EQ(Contents(), (std::vector<int>{1, 4}));
}

TEST_F(ArrayTest, OrderedInsertPutsNewEqualsFirst) {
    Make(0, sizeof(Tagged), CompareKeys);
    for (Tagged element :
         {Tagged{5, 1}, Tagged{1, 2}, Tagged{9, 3}, Tagged{5, 4}, Tagged{5, 5}, Tagged{3, 6}})
        ASSERT_EQ(OS_Array_InsertInOrder(array, &element), 0);
    std::vector<int> keys, tags;
    for (std::int32_t index = 1; index <= 6; ++index) {
        Tagged element{};
        OS_Array_GetAt(array, index, &element);
        keys.push_back(element.key);
        tags.push_back(element.tag);
    }
    EXPECT_EQ(keys, (std::vector<int>{1, 3, 5, 5, 5, 9}));
    // A new element goes in front of its equals: key 5 arrived with tags 1, 4, 5 and is stored as
    // 5, 4, 1.
    EXPECT_EQ(tags, (std::vector<int>{2, 6, 5, 4, 1, 3}));
    auto& sorted = *reinterpret_cast<platcore::CSortedArray*>(array);
    const Tagged five{5, 0};
    EXPECT_EQ(sorted.CountMatched(&five), 3);
    std::int32_t position = 0;
    // On a match, the position is that of the first equal element.
    EXPECT_TRUE(sorted.FindPositionFor(&five, position));
    EXPECT_EQ(position, 3);
    const Tagged four{4, 0};
    // Without a match, the position is where the key would be inserted: 4 belongs before the first
    // 5, again position 3. Only the return value tells the two cases apart.
    EXPECT_FALSE(sorted.FindPositionFor(&four, position));
    EXPECT_EQ(position, 3);
    EXPECT_EQ(sorted.CountMatched(&four), 0);
    const Tagged ten{10, 0};
    EXPECT_FALSE(sorted.FindPositionFor(&ten, position));
    // A key above all others gets count + 1, the position at which InsertAt appends.
    EXPECT_EQ(position, 7);
}

TEST_F(ArrayTest, SearchInAnEmptyArray) {
    Make(0, sizeof(int));
    auto& sorted = *reinterpret_cast<platcore::CSortedArray*>(array);
    int value = 3;
    std::int32_t position = 0;
    EXPECT_FALSE(sorted.FindPositionFor(&value, position));
    // With no elements the insert position is 1, which is count + 1 again.
    EXPECT_EQ(position, 1);
}

TEST_F(ArrayTest, StorageThatCannotGrowKeepsTheArray) {
    // Elements of 1 MiB: the block heap cannot hold 17 of them in one block.
    Make(0, 1 << 20, nullptr);
    std::vector<unsigned char> element(1 << 20, 0x42);
    std::int32_t count = 0;
    long result = 0;
    // The loop ends only when a push fails, and count then holds the number of pushes that
    // succeeded.
    while ((result = OS_Array_Push(array, element.data())) == 0)
        ++count;
    EXPECT_EQ(result, OS_ErrNoMemory);
    std::int32_t stored = 0;
    OS_Array_Count(array, &stored);
    // The refused push must not be counted, and the last element stored before it must still read
    // back whole.
    EXPECT_EQ(stored, count);
    EXPECT_GT(count, 0);
    // The buffer starts as zeros, so matching the 0x42 bytes proves that GetAt copied the full
    // element.
    std::vector<unsigned char> last(1 << 20);
    EXPECT_EQ(OS_Array_GetAt(array, count, last.data()), 0);
    EXPECT_EQ(last, element);
    EXPECT_EQ(OS_Array_InsertInOrder(array, element.data()), OS_ErrNullObject); // no compare function
}

TEST(ArrayInterface, BadAllocationArguments) {
    OS_Array array = nullptr;
    EXPECT_EQ(OS_Array_Allocate(-1, 4, nullptr, &array), OS_ErrBadArgument);
    EXPECT_EQ(OS_Array_Allocate(4, 0, nullptr, &array), OS_ErrBadArgument);
    EXPECT_EQ(OS_Array_Allocate(4, 4, nullptr, nullptr), OS_ErrNullObject);
    // The arguments are each valid, but their product is close to 2 to the power 51 bytes, far
    // beyond 32 bits, so it must be reported as lack of memory and not wrap to a small size.
    EXPECT_EQ(OS_Array_Allocate(INT32_MAX, 1 << 20, nullptr, &array), OS_ErrNoMemory);
    // None of the refused allocations may store a handle, so there is nothing to release here.
    EXPECT_EQ(array, nullptr);
    int value = 0;
    std::int32_t count = 0;
    EXPECT_EQ(OS_Array_Release(nullptr), OS_ErrNullObject);
    EXPECT_EQ(OS_Array_Count(nullptr, &count), OS_ErrNullObject);
    EXPECT_EQ(OS_Array_Push(nullptr, &value), OS_ErrNullObject);
    EXPECT_EQ(OS_Array_GetAt(nullptr, 1, &value), OS_ErrNullObject);
    EXPECT_EQ(OS_Array_DeleteAt(nullptr, 1, 1), OS_ErrNullObject);
}

} // namespace
