// Memory Manager: handles, pointers and their error results.
#include <toolbox/memory.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Handles, NewHandleClearHasZeroBytesOfTheAskedSize) {
    Handle handle = NewHandleClear(100);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(handle), 100);
    for (int index = 0; index < 100; ++index)
        EXPECT_EQ((*handle)[index], 0) << index;
    DisposeHandle(handle);
    EXPECT_EQ(MemError(), noErr);
}

TEST(Handles, EmptyHandleStillHasAnAddress) {
    Handle handle = NewHandle(0);
    ASSERT_NE(handle, nullptr);
    // An empty block must still have an address, so that a null master pointer is never mistaken
    // for a valid handle of size zero.
    EXPECT_NE(*handle, nullptr);
    EXPECT_EQ(GetHandleSize(handle), 0);
    DisposeHandle(handle);
}

TEST(Handles, GrowingKeepsContentsAndShrinkingKeepsPrefix) {
    Handle handle = NewHandle(4);
    std::memcpy(*handle, "abcd", 4);
    SetHandleSize(handle, 100000);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(handle), 100000);
    // The block may have moved while growing, so *handle is read again after each resize and no
    // earlier pointer is used. Only the first four bytes are compared, as the added ones have no
    // promised value.
    EXPECT_EQ(std::memcmp(*handle, "abcd", 4), 0);
    SetHandleSize(handle, 2);
    EXPECT_EQ(GetHandleSize(handle), 2);
    EXPECT_EQ(std::memcmp(*handle, "ab", 2), 0);
    DisposeHandle(handle);
}

TEST(Handles, LockedBlockDoesNotMoveAndCannotGrowBeyondCapacity) {
    Handle handle = NewHandle(16);
    HLock(handle);
    EXPECT_TRUE(HIsLocked(handle));
    char* before = *handle;
    SetHandleSize(handle, 8);
    EXPECT_EQ(MemError(), noErr);
    // Growing back to 16 works although the handle is locked, because shrinking to 8 did not give
    // up the room; the address stays the same.
    SetHandleSize(handle, 16);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(*handle, before);
    // One megabyte does not fit in place and a locked block may not move, so the call fails and
    // must leave size, address and lock as they were. After HUnlock the same request succeeds.
    SetHandleSize(handle, 1 << 20);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(handle), 16);
    EXPECT_EQ(*handle, before);
    HUnlock(handle);
    EXPECT_FALSE(HIsLocked(handle));
    SetHandleSize(handle, 1 << 20);
    EXPECT_EQ(MemError(), noErr);
    DisposeHandle(handle);
}

TEST(Handles, InvalidHandlesAreRefusedWithAnError) {
    char* fake = nullptr;
    // It has the type of a handle, a pointer to a pointer, but the Memory Manager did not make it.
    Handle foreign = &fake;
    struct Case {
        const char* name;
        Handle handle;
    } cases[] = {{"null", nullptr}, {"foreign", foreign}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Size 0 is also the right answer for an empty handle, so MemError is what tells the two
        // apart.
        EXPECT_EQ(GetHandleSize(test.handle), 0);
        EXPECT_EQ(MemError(), nilHandleErr);
        SetHandleSize(test.handle, 10);
        EXPECT_EQ(MemError(), nilHandleErr);
        HLock(test.handle);
        EXPECT_EQ(MemError(), nilHandleErr);
    }
    DisposeHandle(foreign);
    EXPECT_EQ(MemError(), nilHandleErr);
    Handle disposed = NewHandle(1);
    DisposeHandle(disposed);
    // The variable still holds the old value after the first call; disposing it again must report
    // an error and do nothing else.
    DisposeHandle(disposed);
    EXPECT_EQ(MemError(), nilHandleErr);
}

TEST(Handles, BadSizesAreRefused) {
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), paramErr);
    // Size{1} makes the shift happen in Size and not in int. The request is 2 to the power of 40
    // bytes: a valid number, so the error is lack of memory and not a bad parameter.
    EXPECT_EQ(NewHandle(Size{1} << 40), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    Handle handle = NewHandle(4);
    SetHandleSize(handle, -5);
    EXPECT_EQ(MemError(), paramErr);
    EXPECT_EQ(GetHandleSize(handle), 4);
    DisposeHandle(handle);
}

TEST(Handles, CopyingHelpers) {
    Handle handle = nullptr;
    ASSERT_EQ(PtrToHand("xyz", &handle, 3), noErr);
    // Appends to the existing block: 3 + 2 = 5 bytes.
    ASSERT_EQ(PtrAndHand("12", handle, 2), noErr);
    ASSERT_EQ(GetHandleSize(handle), 5);
    EXPECT_EQ(std::memcmp(*handle, "xyz12", 5), 0);
    // HandToHand replaces the handle in the variable it is given with a duplicate, so copy starts
    // out as the original. Afterwards both are separate blocks, and each needs its own
    // DisposeHandle.
    Handle copy = handle;
    ASSERT_EQ(HandToHand(&copy), noErr);
    EXPECT_NE(copy, handle);
    (*handle)[0] = 'Q';
    EXPECT_EQ((*copy)[0], 'x');
    DisposeHandle(copy);
    DisposeHandle(handle);
}

TEST(Pointers, AllocateSizeAndDispose) {
    Ptr pointer = NewPtrClear(33);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(GetPtrSize(pointer), 33);
    EXPECT_EQ(pointer[32], 0);
    DisposePtr(pointer);
    EXPECT_EQ(MemError(), noErr);
    DisposePtr(pointer);
    EXPECT_EQ(MemError(), memWZErr);
    char local[4];
    EXPECT_EQ(GetPtrSize(local), 0);
    EXPECT_EQ(MemError(), memWZErr);
    EXPECT_EQ(NewPtr(-3), nullptr);
    EXPECT_EQ(MemError(), paramErr);
}

// The failure switch fails exactly the next pointer allocation, of either kind.
TEST(Pointers, FailureSwitchFailsOnlyTheNextAllocation) {
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        toolbox::memory::FailNextNewPtr();
        EXPECT_EQ(clear ? NewPtrClear(8) : NewPtr(8), nullptr);
        EXPECT_EQ(MemError(), memFullErr);
        // The failure above used up the switch, so the same call now has to succeed.
        Ptr pointer = clear ? NewPtrClear(8) : NewPtr(8);
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(MemError(), noErr);
        DisposePtr(pointer);
    }
    // The handle allocation in between must not use up the switch, which the failing NewPtr at the
    // end proves. That last call also clears the switch for the tests that follow.
    toolbox::memory::FailNextNewPtr();
    Handle handle = NewHandle(4); // handles are not affected
    EXPECT_NE(handle, nullptr);
    DisposeHandle(handle);
    EXPECT_EQ(NewPtr(1), nullptr);
}

} // namespace

namespace {

// The test switch: with it on, every resize of an unlocked block moves it, whatever the
// size; locked blocks stay put; the contents always survive.
TEST(Handles, MovingSwitchMovesUnlockedBlocksOnEveryResize) {
    // The switch is global and outlives this test, so it has to be turned off again below.
    toolbox::memory::SetMoveUnlockedBlocksOnResize(true);
    Handle handle = NewHandle(8);
    std::memcpy(*handle, "abcdefgh", 8);
    // The first step keeps the size at 8 and still has to move. The locked steps come after 4000
    // on purpose: 16 and 8 then fit into the room already there, so they succeed without moving.
    struct Step {
        Size size;
        bool locked;
        bool moves;
    } steps[] = {
        {8, false, true}, {4, false, true}, {4000, false, true}, {16, true, false}, {8, true, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.size);
        if (step.locked) HLock(handle);
        char* before = *handle;
        SetHandleSize(handle, step.size);
        EXPECT_EQ(MemError(), noErr);
        EXPECT_EQ(GetHandleSize(handle), step.size);
        // The old address is only compared, not read through, since the block behind it may be
        // gone.
        EXPECT_EQ(*handle != before, step.moves);
        // Four bytes are all that is sure to survive, because the second step cuts the block down
        // to 4.
        EXPECT_EQ(std::memcmp(*handle, "abcd", 4), 0);
        HUnlock(handle);
    }
    toolbox::memory::SetMoveUnlockedBlocksOnResize(false);
    char* before = *handle;
    SetHandleSize(handle, 2);
    EXPECT_EQ(*handle, before);
    DisposeHandle(handle);
}

} // namespace
