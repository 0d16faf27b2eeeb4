// A hand-moved microsecond clock for tests, and a fixture that starts the library with it.
#pragma once

#include "clock.h"
#include "platcore/os.h"

#include <gtest/gtest.h>

#include <vector>

namespace platcore::testing {

class FakeClock {
  public:
    static std::uint64_t Read() { return fMicroseconds; }
    static void Set(std::uint64_t microseconds) { fMicroseconds = microseconds; }
    static void AdvanceSeconds(double seconds) {
        fMicroseconds += static_cast<std::uint64_t>(seconds * 1e6 + 0.5);
    }

  private:
    static inline std::uint64_t fMicroseconds = 0;
};

// Starts the library on the fake clock and stops it afterwards.
class TimeManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeClock::Set(1000000);
        SetMicrosecondClock(FakeClock::Read);
        ASSERT_EQ(OS_Kernel_Initialize(), 0);
    }
    void TearDown() override {
        for (OS_Time time : fTimes)
            OS_Time_Free(time);
        OS_Kernel_Terminate();
        SetMicrosecondClock(nullptr);
    }
    // A time record at value / scale seconds, freed by the fixture.
    OS_Time MakeTime(double value, std::uint32_t scale = 1) {
        OS_Time time = nullptr;
        EXPECT_EQ(OS_Time_Allocate(&time), 0);
        EXPECT_EQ(OS_Time_SetAsTimeValue(time, scale, value), 0);
        fTimes.push_back(time);
        return time;
    }

  private:
    std::vector<OS_Time> fTimes;
};

} // namespace platcore::testing
