// The toolbox clock: the system source, the manual test source and the readers.
#include <toolbox/clock.h>

#include <chrono>

namespace {

// Monotonic system time counted from the first read.
class SystemClock final : public ClockSource {
  public:
    // Microseconds since this clock was first read.
    UInt64 NowMicroseconds() override {
        auto elapsed = std::chrono::steady_clock::now() - start;
        return static_cast<UInt64>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
    }

  private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

std::atomic<ClockSource*> installedSource{nullptr};

// The source in use: the installed one, else the system clock.
ClockSource& CurrentSource() {
    static SystemClock systemClock;
    ClockSource* source = installedSource.load(std::memory_order_acquire);
    return source != nullptr ? *source : systemClock;
}

constexpr UInt64 kMicrosecondsPerSecond = 1000000;
constexpr UInt64 kTicksPerSecond = 60;

} // namespace

ClockSource::~ClockSource() = default;

// Current manual time.
UInt64 ManualClock::NowMicroseconds() {
    return now.load(std::memory_order_acquire);
}

// Moves the manual time forward.
void ManualClock::AdvanceMicroseconds(UInt64 microseconds) {
    now.fetch_add(microseconds, std::memory_order_acq_rel);
}

// Moves the manual time forward by whole ticks; rounds each tick up so that
// n ticks of advance always read back as n more ticks.
void ManualClock::AdvanceTicks(UInt32 ticks) {
    UInt64 before = NowMicroseconds();
    UInt64 beforeTicks = before * kTicksPerSecond / kMicrosecondsPerSecond;
    UInt64 target = ((beforeTicks + ticks) * kMicrosecondsPerSecond + kTicksPerSecond - 1) / kTicksPerSecond;
    if (target > before) AdvanceMicroseconds(target - before);
}

// Installs a test source, or the system clock again for null.
void SetClockSource(ClockSource* source) {
    installedSource.store(source, std::memory_order_release);
}

// Microseconds since the clock started.
UInt64 MicrosecondsNow() {
    return CurrentSource().NowMicroseconds();
}

// Ticks since the clock started; the count wraps like the 32-bit tick counter it stands for.
UInt32 TickCount() {
    return static_cast<UInt32>(MicrosecondsNow() * kTicksPerSecond / kMicrosecondsPerSecond);
}

// Microseconds since the clock started, split into halves.
void Microseconds(UnsignedWide* result) {
    if (result == nullptr) return;
    UInt64 now = MicrosecondsNow();
    result->hi = static_cast<UInt32>(now >> 32);
    result->lo = static_cast<UInt32>(now);
}

namespace {
std::atomic<UInt32> caretTime{32};
}

// Ticks between caret phases.
UInt32 GetCaretTime() {
    return caretTime.load();
}

// Changes the caret blink interval.
void SetCaretTime(UInt32 ticks) {
    caretTime.store(ticks);
}
