// The wall clock: its sources and the local date and time made from them.
#include <toolbox/date_time.h>

#include <ctime>

namespace {

// The system's real-time clock.
class SystemWallClock final : public WallClockSource {
  public:
    SInt64 NowUnixSeconds() override { return static_cast<SInt64>(std::time(nullptr)); }
};

std::atomic<WallClockSource*> installedSource{nullptr};

// Seconds from 1904-01-01 to 1970-01-01: 66 years, 17 of them leap years.
constexpr SInt64 kSecondsFrom1904To1970 = (66LL * 365 + 17) * 86400;

// The installed source's instant, or the system clock's.
SInt64 UnixNow() {
    static SystemWallClock systemClock;
    WallClockSource* source = installedSource.load(std::memory_order_acquire);
    return (source != nullptr ? source : &systemClock)->NowUnixSeconds();
}

// The local calendar fields of now, with TZ read afresh.
std::tm LocalNow() {
    std::time_t now = static_cast<std::time_t>(UnixNow());
    tzset(); // localtime_r does not look at TZ again by itself
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

} // namespace

WallClockSource::~WallClockSource() = default;

SInt64 ManualWallClock::NowUnixSeconds() {
    return now.load(std::memory_order_acquire);
}

void ManualWallClock::Set(SInt64 unixSeconds) {
    now.store(unixSeconds, std::memory_order_release);
}

void ManualWallClock::Advance(SInt64 seconds) {
    now.fetch_add(seconds, std::memory_order_acq_rel);
}

// Installs a test source, or the system's clock again for null.
void SetWallClockSource(WallClockSource* source) {
    installedSource.store(source, std::memory_order_release);
}

SInt64 GetUnixTime() {
    return UnixNow();
}

// The local date and time.
void GetTime(DateTimeRec* date) {
    if (date == nullptr) return;
    std::tm local = LocalNow();
    date->year = static_cast<SInt16>(local.tm_year + 1900);
    date->month = static_cast<SInt16>(local.tm_mon + 1);
    date->day = static_cast<SInt16>(local.tm_mday);
    date->hour = static_cast<SInt16>(local.tm_hour);
    date->minute = static_cast<SInt16>(local.tm_min);
    date->second = static_cast<SInt16>(local.tm_sec);
    date->dayOfWeek = static_cast<SInt16>(local.tm_wday + 1);
}

// Local seconds since 1904.
void GetDateTime(UInt32* seconds) {
    if (seconds == nullptr) return;
    std::tm local = LocalNow();
    // timegm reads the local fields as if they were UTC: their count from 1970, local.
    SInt64 localUnix = static_cast<SInt64>(timegm(&local));
    *seconds = static_cast<UInt32>(localUnix + kSecondsFrom1904To1970);
}
