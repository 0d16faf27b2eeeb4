// The interface as a client sees it: linked against the shared library, with only the
// exported OS_ functions reachable, on the system clock.
#include "platcore/os.h"

#include <gtest/gtest.h>

#include <new>

namespace {

TEST(SharedLibrary, StartUseAndStop) {
    ASSERT_EQ(OS_Kernel_Initialize(), 0);
    OS_Pointer block = OS_Block_AllocateClear(100, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(block)[99], 0);
    OS_Block_Free(block);

    OS_Array array = nullptr;
    ASSERT_EQ(OS_Array_Allocate(0, sizeof(int), nullptr, &array), 0);
    int value = 5;
    EXPECT_EQ(OS_Array_Push(array, &value), 0);
    EXPECT_EQ(OS_Array_GetAt(array, 0, &value), OS_ErrBadArgument);
    EXPECT_EQ(OS_Array_Release(array), 0);

    OS_Timer timer = nullptr;
    OS_Time duration = nullptr;
    ASSERT_EQ(OS_Timer_Allocate(&timer), 0);
    ASSERT_EQ(OS_Time_Allocate(&duration), 0);
    ASSERT_EQ(OS_Time_SetAsTimeValue(duration, 1, 3600), 0);
    ASSERT_EQ(OS_Timer_SetDuration(timer, duration), 0);
    ASSERT_EQ(OS_Timer_SetRate(timer, 1.0f), 0);
    EXPECT_EQ(OS_Timer_Running(timer), 1);
    EXPECT_EQ(OS_Timer_Finished(timer), 0);
    EXPECT_GE(OS_Timer_GetAsTimeValue(timer, 1000), 0.0);
    EXPECT_EQ(OS_TimeManager_DoIdle(), 0);
    EXPECT_EQ(OS_Timer_Free(timer), 0);
    EXPECT_EQ(OS_Time_Free(duration), 0);
    EXPECT_EQ(OS_Kernel_Terminate(), 0);
}

TEST(SharedLibrary, ProcessAllocatorIsUntouched) {
    // The process's own operator new still answers large requests the block heap refuses.
    const std::size_t size = std::size_t{32} << 20;
    auto* bytes = new (std::nothrow) unsigned char[size];
    ASSERT_NE(bytes, nullptr);
    bytes[size - 1] = 1;
    delete[] bytes;
    EXPECT_EQ(OS_Block_AllocateClear(size, 0), nullptr);
}

} // namespace
