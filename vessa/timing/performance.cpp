// The performance probe: oPerformance takes microsecond time stamps, each sample
// (cPerformanceSample) formats its report line.

#include <toolbox/clock.h>

#include <cstdio>

#include "host_stub.h"
#include "named_object_writes.h"
#include "qel/native.h"
#include "timing/wide_fields.h"

namespace {

constexpr int64_t kMicrosecondsPerMinute = 60'000'000;
constexpr int64_t kMicrosecondsPerSecond = 1'000'000;
constexpr int64_t kMicrosecondsPerMillisecond = 1'000;

// A time within its minute: whole seconds and milliseconds, truncated.
struct SecondsAndMilliseconds {
    long seconds;
    long milliseconds;
};

SecondsAndMilliseconds withinMinute(int64_t microseconds) {
    const int64_t rest = microseconds % kMicrosecondsPerMinute;
    return {static_cast<long>(rest / kMicrosecondsPerSecond),
            static_cast<long>(rest % kMicrosecondsPerSecond / kMicrosecondsPerMillisecond)};
}

} // namespace

// STARTTIME: HISTARTTIME/LOSTARTTIME := the clock, then 0 into HITIME, LOTIME, HIDURATION
// and LODURATION, in this order.
QEL_NATIVE(oPerformanceStartTime) {
    const auto now = static_cast<int64_t>(MicrosecondsNow());
    vessa::KernelWriterHold hold(machine, vessa::selfOf(machine));
    vessa::putWideField(machine, Q_HISTARTTIME, Q_LOSTARTTIME, now);
    vessa::putWideField(machine, Q_HITIME, Q_LOTIME, 0);
    vessa::putWideField(machine, Q_HIDURATION, Q_LODURATION, 0);
}

// SAMPLETIME: TIME := the clock less the start; DURATION := that less the previous TIME.
QEL_NATIVE(oPerformanceSampleTime) {
    const auto now = static_cast<int64_t>(MicrosecondsNow());
    const int64_t elapsed =
        vessa::wrappingSubtract(now, vessa::wideField(machine, Q_HISTARTTIME, Q_LOSTARTTIME));
    const int64_t previous = vessa::wideField(machine, Q_HITIME, Q_LOTIME);
    vessa::KernelWriterHold hold(machine, vessa::selfOf(machine));
    vessa::putWideField(machine, Q_HITIME, Q_LOTIME, elapsed);
    vessa::putWideField(machine, Q_HIDURATION, Q_LODURATION, vessa::wrappingSubtract(elapsed, previous));
}

// DOCOMMENT: "[INDEX] ss:mmm - ss:mmm -", the time and the duration without whole minutes.
QEL_NATIVE(cPerformanceDoComment) {
    const SecondsAndMilliseconds time = withinMinute(vessa::wideField(machine, Q_HITIME, Q_LOTIME));
    const SecondsAndMilliseconds duration =
        withinMinute(vessa::wideField(machine, Q_HIDURATION, Q_LODURATION));
    const long index = vessa::integerField(machine, vessa::selfOf(machine), Q_INDEX);
    char line[96];
    const int length =
        std::snprintf(line, sizeof line, "[%03ld] %02ld:%03ld - %02ld:%03ld -", index, time.seconds,
                      time.milliseconds, duration.seconds, duration.milliseconds);
    vessa::answerString(machine, std::string_view(line, static_cast<std::size_t>(length)));
}
