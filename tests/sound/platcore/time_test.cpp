// Time values, the library clock and library start-up.
#include "fake_clock.h"
#include "time_manager.h"
#include "time_value.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

namespace platcore {
namespace {

using testing::FakeClock;

// Checks the time records, the clock that feeds them and the counted start and stop of the
// library. A record holds a value, a scale in units per second and the same time in seconds;
// setters fill all three, while readers convert to the scale asked for. Most tests build records
// with the fixture's MakeTime, and the clock is moved by hand, so results are exact. The start-up
// tests work without the fixture, because they need a start count of zero when they begin.
class TimeValueTest : public testing::TimeManagerTest {};

TEST_F(TimeValueTest, NewRecordIsZeroAtMicrosecondScale) {
    OS_Time time = MakeTime(0, kDefaultTimeScale);
    EXPECT_EQ(OS_Time_GetScale(time), 1000000u);
    EXPECT_EQ(time->fSeconds, 0.0);
    OS_Time fresh = nullptr;
    ASSERT_EQ(OS_Time_Allocate(&fresh), 0);
    EXPECT_EQ(fresh->fScale, 1000000u);
    EXPECT_EQ(fresh->fValue, 0.0);
    EXPECT_EQ(OS_Time_Free(fresh), 0);
}

TEST_F(TimeValueTest, LoHiValueAndRescaledReading) {
    OS_Time time = MakeTime(0);
    // The halves join to a 64-bit count: low 1200 and high 0 at scale 600 give 1200 / 600 = 2
    // seconds, which reads as 2000 at scale 1000.
    ASSERT_EQ(OS_Time_SetAsLoHi(time, 600, 1200, 0), 0);
    EXPECT_EQ(time->fValue, 1200.0);
    EXPECT_EQ(time->fSeconds, 2.0);
    EXPECT_EQ(OS_Time_GetAsTimeValue(time, 1000), 2000.0);
    ASSERT_EQ(OS_Time_SetAsLoHi(time, 1, 0, 1), 0);
    // A scale of 0 is accepted when reading, although the setters refuse it.
    EXPECT_EQ(OS_Time_GetAs64(time, 0), std::int64_t{1} << 32);
    // The low half counts as unsigned and the high half as signed: -1 * 2^32 + 4294967295 = -1.
    ASSERT_EQ(OS_Time_SetAsLoHi(time, 1, 0xFFFFFFFFu, -1), 0);
    EXPECT_EQ(OS_Time_GetAs64(time, 1), -1);
    std::uint32_t low = 0;
    std::int32_t high = 0;
    ASSERT_EQ(OS_Time_SetAs64(time, 10, -(std::int64_t{3} << 32) - 5), 0);
    ASSERT_EQ(OS_Time_GetAsLoHi(time, 10, &low, &high), 0);
    // A negative value splits with the high half rounded down and a low half that is never
    // negative. Here -4 * 2^32 + 4294967291 equals -3 * 2^32 - 5, so the high half is -4 and not
    // -3.
    EXPECT_EQ(high, -4);
    EXPECT_EQ(low, 0xFFFFFFFBu);
}

TEST_F(TimeValueTest, LoHiTruncatesBeforeRescaling) {
    OS_Time time = MakeTime(2.5, 10);
    std::uint32_t low = 0;
    std::int32_t high = -1;
    ASSERT_EQ(OS_Time_GetAsLoHi(time, 10, &low, &high), 0);
    EXPECT_EQ(low, 2u);
    EXPECT_EQ(high, 0);
    ASSERT_EQ(OS_Time_GetAsLoHi(time, 100, &low, &high), 0);
    // The fraction is dropped in the record's own scale first, so 2.5 becomes 2 and then 2 * 10 =
    // 20. The 64-bit reading below rescales before it drops anything and gives 25.
    EXPECT_EQ(low, 20u);
    EXPECT_EQ(OS_Time_GetAs64(time, 100), 25);
}

TEST_F(TimeValueTest, ScaleChangeKeepsValueAndSeconds) {
    OS_Time time = MakeTime(3000, 1000);
    // Only the scale is replaced. Afterwards the value divided by the scale is 3000 / 600 = 5,
    // while the seconds still say 3, so the two no longer describe the same time.
    ASSERT_EQ(OS_Time_SetScale(time, 600), 0);
    EXPECT_EQ(time->fValue, 3000.0);
    EXPECT_EQ(time->fSeconds, 3.0);
    // The scale asked for equals the record's scale, so the stored value is returned as it is and
    // not recomputed from the seconds, which would give 1800.
    EXPECT_EQ(OS_Time_GetAsTimeValue(time, 600), 3000.0);
    // A scale of 0 would mean a division by zero when seconds are derived. Each setter refuses it,
    // and the scale stays at 600.
    EXPECT_EQ(OS_Time_SetScale(time, 0), OS_ErrBadArgument);
    EXPECT_EQ(OS_Time_SetAsTimeValue(time, 0, 1.0), OS_ErrBadArgument);
    EXPECT_EQ(OS_Time_SetAs64(time, 0, 1), OS_ErrBadArgument);
    EXPECT_EQ(time->fScale, 600u);
}

TEST_F(TimeValueTest, ArithmeticAcrossScales) {
    struct Case {
        double aValue;
        std::uint32_t aScale;
        double bValue;
        std::uint32_t bScale;
        int sign;
        double value;
        double seconds;
    };
    // With different scales the seconds are combined and the value is rebuilt in the scale of a: 1
    // s - 300 / 600 s = 0.5 s, which is 500 at scale 1000. Results may go below zero.
    const Case cases[] = {
        {1000, 1000, 600, 600, 1, 2000, 2.0},   // seconds added, a keeps its scale
        {1000, 1000, 300, 600, -1, 500, 0.5},   // seconds subtracted
        {1200, 600, 300, 600, 1, 1500, 2.5},    // same scale: values added
        {1200, 600, 1500, 600, -1, -300, -0.5}, // same scale: values subtracted
    };
    for (const Case& entry : cases) {
        OS_Time a = MakeTime(entry.aValue, entry.aScale);
        OS_Time b = MakeTime(entry.bValue, entry.bScale);
        ASSERT_EQ(entry.sign > 0 ? OS_Time_Add(a, b) : OS_Time_Substract(a, b), 0);
        EXPECT_DOUBLE_EQ(a->fValue, entry.value);
        EXPECT_DOUBLE_EQ(a->fSeconds, entry.seconds);
        EXPECT_EQ(a->fScale, entry.aScale);
    }
}

TEST_F(TimeValueTest, CompareUsesSeconds) {
    OS_Time half = MakeTime(300, 600);
    OS_Time alsoHalf = MakeTime(500, 1000);
    OS_Time one = MakeTime(1, 1);
    // 300 / 600 and 500 / 1000 are both half a second, so differing values and scales still
    // compare as equal.
    EXPECT_EQ(OS_Time_Compare(half, alsoHalf), 0);
    EXPECT_EQ(OS_Time_Compare(half, one), -1);
    EXPECT_EQ(OS_Time_Compare(one, half), 1);
    // A null record sorts before a real one and raises no error, so the result cannot be told from
    // an ordinary "less than".
    EXPECT_EQ(OS_Time_Compare(nullptr, one), -1);
    ASSERT_EQ(OS_Time_SetToZero(one), 0);
    EXPECT_EQ(OS_Time_Compare(one, half), -1);
    OS_Time copy = MakeTime(0);
    ASSERT_EQ(OS_Time_Copy(copy, alsoHalf), 0);
    EXPECT_EQ(copy->fScale, 1000u);
    EXPECT_EQ(copy->fValue, 500.0);
    EXPECT_EQ(OS_Time_Copy(copy, nullptr), OS_ErrNullObject);
}

TEST_F(TimeValueTest, MaximumAndSystemTime) {
    OS_Time time = MakeTime(0, 1000);
    ASSERT_EQ(OS_Time_SetToMaximum(time), 0);
    EXPECT_EQ(time->fValue, DBL_MAX);
    EXPECT_EQ(time->fSeconds, DBL_MAX / 1000);
    EXPECT_EQ(OS_Time_GetAs64(time, 0), std::numeric_limits<std::int64_t>::max()); // saturates
    ASSERT_EQ(OS_Time_SetAsTimeValue(time, 1, -DBL_MAX), 0);
    EXPECT_EQ(OS_Time_GetAs64(time, 1), std::numeric_limits<std::int64_t>::min());
    // Setting the time above changed the scale to 1. It goes back to 1000 so that the value
    // expected below is in milliseconds.
    ASSERT_EQ(OS_Time_SetScale(time, 1000), 0);
    FakeClock::Set(2500000);
    ASSERT_EQ(OS_Time_SetToSystemTime(time), 0);
    EXPECT_DOUBLE_EQ(time->fSeconds, 3.0); // 2.5 s plus the clock's half-second offset
    EXPECT_DOUBLE_EQ(time->fValue, 3000.0);
}

TEST_F(TimeValueTest, TextConversionsAreNotSupportedAndChangeNothing) {
    OS_Time time = MakeTime(7, 1);
    char text[8] = "keep";
    // The calls report success although nothing is converted, so a caller cannot learn from the
    // result that the text was ignored.
    EXPECT_EQ(OS_Time_SetAsString(time, "12"), 0);
    EXPECT_EQ(OS_Time_GetAsString(time, text), 0);
    EXPECT_EQ(time->fValue, 7.0);
    EXPECT_STREQ(text, "keep");
}

TEST_F(TimeValueTest, NullRecordsAreRefused) {
    std::uint32_t low = 0;
    std::int32_t high = 0;
    EXPECT_EQ(OS_Time_Allocate(nullptr), OS_ErrNullObject);
    EXPECT_EQ(OS_Time_Free(nullptr), OS_ErrNullObject);
    EXPECT_EQ(OS_Time_SetScale(nullptr, 1), OS_ErrNullObject);
    EXPECT_EQ(OS_Time_SetAsLoHi(nullptr, 1, 0, 0), OS_ErrNullObject);
    EXPECT_EQ(OS_Time_SetToZero(nullptr), OS_ErrNullObject);
    EXPECT_EQ(OS_Time_SetToSystemTime(nullptr), OS_ErrNullObject);
    EXPECT_EQ(OS_Time_GetAsLoHi(nullptr, 1, &low, &high), OS_ErrNullObject);
    EXPECT_EQ(OS_Time_Add(nullptr, nullptr), OS_ErrNullObject);
    // Functions that return their reading directly have no room for an error code, so a null
    // record reads as 0 there.
    EXPECT_EQ(OS_Time_GetScale(nullptr), 0u);
    EXPECT_EQ(OS_Time_GetAs64(nullptr, 1), 0);
    EXPECT_EQ(OS_Time_GetAsTimeValue(nullptr, 1), 0.0);
    // Plain stack memory did not come from the library's time heap, and Free must notice this
    // before it touches any bookkeeping.
    int foreign[8] = {};
    EXPECT_EQ(OS_Time_Free(reinterpret_cast<OS_Time>(foreign)), OS_ErrBadArgument);
}

TEST(LibraryStartUp, CountedStartAndStop) {
    // Start and stop are counted for the whole process, so this test only works if each earlier
    // start has been matched by a stop.
    ASSERT_EQ(KernelStartCount(), 0);
    EXPECT_EQ(OS_Kernel_Initialize(), 0);
    EXPECT_EQ(OS_Kernel_Initialize(), 0);
    // The count goes from 2 to 1, so nothing is torn down yet. Only the second stop, at 0,
    // releases the heaps, the timer list and the callback queue.
    EXPECT_EQ(OS_Kernel_Terminate(), 0);
    EXPECT_NE(gOS_TimeMemoryHeap, nullptr); // still running for the other client
    EXPECT_NE(gOS_Timer_Zero, nullptr);
    OS_Time time = nullptr;
    EXPECT_EQ(OS_Time_Allocate(&time), 0);
    EXPECT_EQ(OS_Time_Free(time), 0);
    EXPECT_EQ(OS_Kernel_Terminate(), 0);
    EXPECT_EQ(gOS_TimeMemoryHeap, nullptr);
    EXPECT_EQ(gOS_TimerMemoryHeap, nullptr);
    EXPECT_EQ(gOS_Timer_Array, nullptr);
    EXPECT_EQ(gCallBackQueue, nullptr);
    EXPECT_EQ(OS_Time_Allocate(&time), OS_ErrNoCallBackQueue);
    short empty = 0;
    EXPECT_EQ(OS_CallBackQueue_IsEmpty(&empty), OS_ErrNoCallBackQueue);
    EXPECT_EQ(OS_TimeManager_DoIdle(), OS_ErrNoCallBackQueue);
}

TEST(LibraryStartUp, UnmatchedStopDoesNotDisableTheNextStart) {
    ASSERT_EQ(KernelStartCount(), 0);
    // A stop without a start succeeds and leaves the count at 0. If it went to -1, the next start
    // would only bring it back to 0 and the library would stay down.
    EXPECT_EQ(OS_Kernel_Terminate(), 0);
    EXPECT_EQ(KernelStartCount(), 0);
    EXPECT_EQ(OS_Kernel_Initialize(), 0);
    EXPECT_NE(gOS_TimeMemoryHeap, nullptr);
    EXPECT_EQ(OS_Kernel_Terminate(), 0);
}

TEST(LibraryClock, FastMicrosecondsAddsHalfASecond) {
    SetMicrosecondClock(testing::FakeClock::Read);
    testing::FakeClock::Set(0);
    EXPECT_DOUBLE_EQ(FastMicroseconds(), 0.5);
    testing::FakeClock::Set(std::numeric_limits<std::uint64_t>::max());
    // 2^64 - 1 microseconds are about 1.84e13 seconds. Losing the top bit in a signed conversion
    // or a shift would give at most half of that.
    EXPECT_GT(FastMicroseconds(), 1.8e13); // the top bit is not lost
    // Detaches the fake clock, which would otherwise carry over into later tests. Real readings
    // cannot be predicted, so only their order is checked.
    SetMicrosecondClock(nullptr);
    const double first = FastMicroseconds();
    EXPECT_GE(FastMicroseconds(), first);
    // The first result depends on whether the clock was already set up in this process; the second
    // call has to report 1.
    EXPECT_GE(FastInitialize(), 0);
    EXPECT_EQ(FastInitialize(), 1);
}

} // namespace
} // namespace platcore
