// The wall clock: local date and time of a fixed instant under fixed time zones.
#include <toolbox/date_time.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Sets TZ for a scope and puts the old value back.
class ZoneScope {
  public:
    explicit ZoneScope(const char* zone) {
        // The value is copied into a string because the pointer from getenv may not survive the
        // setenv below.
        if (const char* old = std::getenv("TZ")) {
            saved = old;
            // Kept apart from the string so that a TZ set to empty is restored as empty, not
            // removed.
            hadZone = true;
        }
        setenv("TZ", zone, 1);
    }
    ~ZoneScope() {
        if (hadZone)
            setenv("TZ", saved.c_str(), 1);
        else
            unsetenv("TZ");
        // Makes the C library read TZ again, so its zone data matches the restored value.
        tzset();
    }

  private:
    std::string saved;
    bool hadZone = false;
};

TEST(WallClock, LocalDateAndTimeFollowTZ) {
    // POSIX zone rules, so no time zone database is needed.
    struct Case {
        SInt64 unixSeconds;
        const char* zone;
        DateTimeRec expected;
        // Seconds since the start of 1904 in local time, so it shifts with the zone while
        // unixSeconds does not.
        UInt32 since1904;
    };
    // 2082844800 is the 24107 days from 1904 to 1970 times 86400. POSIX offsets count westwards,
    // so JST-9 is nine hours ahead of UTC and EST5 five behind, which puts instant 0 at 19:00 on
    // the day before. Weekdays start at Sunday = 1, so Thursday 1 January 1970 is 5. With 3:30
    // west, 12:34:56 becomes 9:04:56, which is 12600 seconds less.
    const Case cases[] = {
        {0, "UTC0", {1970, 1, 1, 0, 0, 0, 5}, 2082844800u},
        {0, "JST-9", {1970, 1, 1, 9, 0, 0, 5}, 2082844800u + 9 * 3600},
        {0, "EST5", {1969, 12, 31, 19, 0, 0, 4}, 2082844800u - 5 * 3600},
        {1709210096, "UTC0", {2024, 2, 29, 12, 34, 56, 5}, 2082844800u + 1709210096u},
        {1709210096, "<-0330>3:30", {2024, 2, 29, 9, 4, 56, 5}, 2082844800u + 1709210096u - 12600},
        // Summer time by rule: 2024-07-01 12:00 UTC is 08:00 EDT, a Monday.
        {1719835200,
         "EST5EDT,M3.2.0,M11.1.0",
         {2024, 7, 1, 8, 0, 0, 2},
         2082844800u + 1719835200u - 4 * 3600},
    };
    ManualWallClock clock;
    SetWallClockSource(&clock);
    for (const Case& test : cases) {
        // The zone must be in place before the clock is read; it is put back at the end of each
        // pass.
        ZoneScope zone(test.zone);
        clock.Set(test.unixSeconds);
        DateTimeRec date;
        GetTime(&date);
        const DateTimeRec& want = test.expected;
        std::string where = std::string(test.zone) + " at " + std::to_string(test.unixSeconds);
        EXPECT_EQ(date.year, want.year) << where;
        EXPECT_EQ(date.month, want.month) << where;
        EXPECT_EQ(date.day, want.day) << where;
        EXPECT_EQ(date.hour, want.hour) << where;
        EXPECT_EQ(date.minute, want.minute) << where;
        EXPECT_EQ(date.second, want.second) << where;
        EXPECT_EQ(date.dayOfWeek, want.dayOfWeek) << where;
        UInt32 seconds = 0;
        GetDateTime(&seconds);
        EXPECT_EQ(seconds, test.since1904) << where;
        EXPECT_EQ(GetUnixTime(), test.unixSeconds) << where; // the same in every zone
    }
    // The last row left the clock at 12:00:00 UTC, so one second back is 11:59:59.
    clock.Advance(-1);
    {
        ZoneScope zone("UTC0");
        DateTimeRec date;
        GetTime(&date);
        EXPECT_EQ(date.second, 59);
    }
    // The clock is a local, so the source must let go of it before the test returns.
    SetWallClockSource(nullptr);
}

TEST(WallClock, SystemSourceReadsTheRealTimeClock) {
    // With a zero offset, local seconds since 1904 are just Unix time plus 2082844800.
    ZoneScope zone("UTC0");
    // The real clock may move on between calls, so the readings are held between two bounds
    // instead of compared for equality.
    std::time_t before = std::time(nullptr);
    UInt32 seconds = 0;
    GetDateTime(&seconds);
    SInt64 unixNow = GetUnixTime();
    std::time_t after = std::time(nullptr);
    EXPECT_GE(seconds, static_cast<UInt32>(before + 2082844800u));
    EXPECT_LE(seconds, static_cast<UInt32>(after + 2082844800u));
    EXPECT_GE(unixNow, before);
    EXPECT_LE(unixNow, after);
}

} // namespace
