// Time bases on a ManualClock: rates, values, scales and exact 64-bit times; disposed time
// bases refused; MoviesTask's hook.
#include <toolbox/clock.h>
#include <toolbox/matrices.h>
#include <toolbox/time_bases.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Both conversions in one file: they agree on whole numbers that fit 16 bits and part
// beyond them, where WrappingLong2Fix keeps the low bits and Long2Fix saturates.
TEST(FixedConversions, WrapOrSaturateBeyondSixteenBits) {
    struct Case {
        SInt32 whole;
        Fixed wrapped, saturated;
    };
    const Case cases[] = {
        {1, 0x10000, 0x10000},           {-1, -0x10000, -0x10000},
        {32767, 0x7FFF0000, 0x7FFF0000}, {70000, static_cast<Fixed>(0x11700000), INT32_MAX},
        {-70000, static_cast<Fixed>(0xEE900000), INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrappingLong2Fix(c.whole), c.wrapped) << c.whole;
        EXPECT_EQ(Long2Fix(c.whole), c.saturated) << c.whole;
    }
    static_assert(WrappingLong2Fix(2) == 0x20000);
}

constexpr Fixed kNormalSpeed = 0x00010000;

class TimeBases : public ::testing::Test {
  protected:
    void SetUp() override {
        SetClockSource(&clock);
        base = NewTimeBase();
        ASSERT_NE(base, nullptr);
    }
    void TearDown() override {
        DisposeTimeBase(base);
        SetClockSource(nullptr);
    }
    void advanceSeconds(double seconds) { clock.AdvanceMicroseconds(UInt64(seconds * 1e6)); }

    ManualClock clock;
    TimeBase base = nullptr;
};

} // namespace

// Each case sets a rate and a value, lets the clock run, then reads the time in a scale.
TEST_F(TimeBases, TimeRunsFromTheValueAtTheRate) {
    struct Case {
        const char* name;
        Fixed rate;
        TimeValue value;
        TimeScale valueScale;
        double seconds;
        TimeScale readScale;
        TimeValue expected;
    };
    const Case cases[] = {
        {"stands still at rate 0", 0, 7, 600, 5, 600, 7},
        {"one second at 600", kNormalSpeed, 0, 600, 1, 600, 600},
        {"read in another scale", kNormalSpeed, 300, 600, 1.5, 1000, 2000},
        {"a value of 1/600 s reads back exactly", kNormalSpeed, 1, 600, 0, 600, 1},
        {"1/3 s in thirds", kNormalSpeed, 1, 3, 0, 3, 1},
        {"partial units truncate", kNormalSpeed, 0, 1000, 0.0015, 1000, 1},
        {"double speed", 2 * kNormalSpeed, 0, 30, 2, 30, 120},
        {"WrappingLong2Fix(3) runs three times as fast", WrappingLong2Fix(3), 0, 30, 2, 30, 180},
        {"WrappingLong2Fix(-1) runs backwards", WrappingLong2Fix(-1), 60, 30, 1, 30, 30},
        {"half speed", kNormalSpeed / 2, 10, 10, 3, 10, 25},
        {"backwards", -kNormalSpeed, 600, 600, 0.5, 600, 300},
        {"backwards below 0 floors", -kNormalSpeed, 0, 600, 0.0001, 600, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTimeBaseRate(base, c.rate);
        SetTimeBaseValue(base, c.value, c.valueScale);
        advanceSeconds(c.seconds);
        EXPECT_EQ(GetTimeBaseTime(base, c.readScale, nullptr), c.expected);
        EXPECT_EQ(GetMoviesError(), noErr);
    }
}

TEST_F(TimeBases, ANewTimeBaseStandsAtZero) {
    advanceSeconds(3);
    EXPECT_EQ(GetTimeBaseRate(base), 0);
    EXPECT_EQ(GetTimeBaseTime(base, 600, nullptr), 0);
}

// A rate change goes on from the time reached, not from the last value set.
TEST_F(TimeBases, ARateChangeKeepsTheTimeReached) {
    SetTimeBaseRate(base, kNormalSpeed);
    SetTimeBaseValue(base, 0, 600);
    advanceSeconds(1);
    SetTimeBaseRate(base, 2 * kNormalSpeed);
    EXPECT_EQ(GetTimeBaseRate(base), 2 * kNormalSpeed);
    advanceSeconds(1);
    EXPECT_EQ(GetTimeBaseTime(base, 600, nullptr), 1800);
    SetTimeBaseRate(base, 0);
    advanceSeconds(10);
    EXPECT_EQ(GetTimeBaseTime(base, 1, nullptr), 3);
}

// Times past 32 bits: the answer saturates instead of wrapping negative, the record holds
// all 64 bits, and nothing overflows at the largest scales.
TEST_F(TimeBases, LongRunsAtLargeScalesKeepEveryBit) {
    SetTimeBaseRate(base, kNormalSpeed);
    SetTimeBaseValue(base, 0, 1000000);
    advanceSeconds(3 * 3600);
    TimeRecord record;
    EXPECT_EQ(GetTimeBaseTime(base, 1000000, &record), std::numeric_limits<TimeValue>::max());
    EXPECT_EQ(record.value, INT64_C(10800000000));
    EXPECT_EQ(record.scale, 1000000);
    EXPECT_EQ(record.base, base);

    constexpr TimeScale kLargest = std::numeric_limits<TimeScale>::max();
    SetTimeBaseRate(base, std::numeric_limits<Fixed>::max());
    SetTimeBaseValue(base, std::numeric_limits<TimeValue>::max(), kLargest);
    advanceSeconds(24 * 3600);
    GetTimeBaseTime(base, kLargest, &record);
    // One second plus a day at 32767.99998 times speed, in units of 1 / (2^31 - 1) s: just
    // below 2^63, from products near 2^100.
    const __int128 expected =
        __int128{kLargest} + __int128{24 * 3600} * kLargest * std::numeric_limits<Fixed>::max() / 65536;
    EXPECT_EQ(record.value, static_cast<SInt64>(expected));
}

TEST_F(TimeBases, BadScalesAndDeadTimeBasesAreRefused) {
    SetTimeBaseRate(base, kNormalSpeed);
    SetTimeBaseValue(base, 60, 60);
    SetTimeBaseValue(base, 5, 0);
    EXPECT_EQ(GetMoviesError(), paramErr);
    EXPECT_EQ(GetTimeBaseTime(base, 1, nullptr), 1) << "the refused value changed nothing";
    EXPECT_EQ(GetTimeBaseTime(base, -5, nullptr), 0);
    EXPECT_EQ(GetMoviesError(), paramErr);

    TimeBase dead = NewTimeBase();
    DisposeTimeBase(dead);
    SetTimeBaseRate(dead, kNormalSpeed);
    EXPECT_EQ(GetMoviesError(), paramErr);
    EXPECT_EQ(GetTimeBaseTime(dead, 600, nullptr), 0);
    EXPECT_EQ(GetMoviesError(), paramErr);
    DisposeTimeBase(dead); // a second dispose is ignored
    DisposeTimeBase(nullptr);
}

// MoviesTask does nothing until a hook is installed, then calls it with its arguments.
TEST(MoviesTaskHook, RunsTheInstalledHook) {
    MoviesTask(nullptr, 0);
    std::vector<SInt32> calls;
    auto previous = toolbox::quicktime::SetMoviesTaskHook([&](Movie movie, SInt32 limit) {
        EXPECT_EQ(movie, nullptr);
        calls.push_back(limit);
    });
    EXPECT_FALSE(previous);
    MoviesTask(nullptr, 0);
    MoviesTask(nullptr, 25);
    EXPECT_EQ(calls, (std::vector<SInt32>{0, 25}));
    auto removed = toolbox::quicktime::SetMoviesTaskHook({});
    EXPECT_TRUE(removed);
    MoviesTask(nullptr, 0);
    EXPECT_EQ(calls.size(), 2u);
}
