// The scheduler's clock: milliseconds since a process-wide tick base, and conversions
// between media times and scheduler ticks in 64-bit arithmetic.

#include <toolbox/clock.h>

#include "host_stub.h"
#include "math/random_generator.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "timing/wide_fields.h"

namespace {

// The microsecond clock at the last INITIALIZETICK; 0 (the clock's start) before the
// first. Shared by every scheduler; main machine only.
uint64_t tickBase = 0;

// Ticks per second of self's scheduler (GETTICKSCALE, sent to self).
int64_t tickScale(qel::Machine* machine) {
    return qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_GETTICKSCALE, vessa::selfOf(machine)));
}

// Raises kRuntimeFailure for a divisor of 0.
void requireDivisor(qel::Machine* machine, int64_t divisor) {
    if (divisor == 0) fqJump(machine, qel::kRuntimeFailure);
}

} // namespace

// INITIALIZETICK: the tick base := the clock; the random generator seeded with the tick
// count; CURRENTTICK := 0.
QEL_NATIVE(cSchedulerInitializeTick) {
    tickBase = MicrosecondsNow();
    vessa::seedRandomGenerator(TickCount());
    qel::fqPutField(machine, vessa::selfOf(machine), Q_CURRENTTICK, qel::makeInteger(0));
}

// COUNTTICK: INTEGER, milliseconds since the tick base (the low 32 bits once they no
// longer fit).
QEL_NATIVE(cSchedulerCountTick) {
    const auto elapsed = static_cast<int64_t>(MicrosecondsNow() - tickBase);
    vessa::answerInteger(machine, static_cast<int32_t>(elapsed / 1000));
}

// COMPUTETICK(fromTime, fromScale, toTime, toScale, rate): the tick at which toTime is
// reached, CURRENTTICK + (toTime - fromTime in ticks) * 100 / rate. A zero fromScale,
// toScale or rate raises kRuntimeFailure.
QEL_NATIVE(cSchedulerComputeTick) {
    const int64_t fromTime = vessa::integerArgument(machine, 1);
    const int64_t fromScale = vessa::integerArgument(machine, 2);
    const int64_t toTime = vessa::integerArgument(machine, 3);
    const int64_t toScale = vessa::integerArgument(machine, 4);
    const int64_t rate = vessa::integerArgument(machine, 5);
    const int64_t scale = tickScale(machine);
    for (int64_t divisor : {fromScale, toScale, rate})
        requireDivisor(machine, divisor);
    using namespace vessa;
    const int64_t from = wrappingDivide(wrappingMultiply(fromTime, scale), fromScale);
    const int64_t to = wrappingDivide(wrappingMultiply(toTime, scale), toScale);
    const int64_t ticks = wrappingDivide(wrappingMultiply(wrappingSubtract(to, from), 100), rate);
    const int64_t current = integerField(machine, selfOf(machine), Q_CURRENTTICK);
    answerInteger(machine, static_cast<int32_t>(static_cast<uint64_t>(wrappingAdd(ticks, current))));
}

// COMPUTETIME(time, scale, rate, startTick): the media time reached at CURRENTTICK, less
// one unit: time + (CURRENTTICK - startTick) * rate / 100 * scale / GETTICKSCALE - 1.
// A tick scale of 0 raises kRuntimeFailure.
QEL_NATIVE(cSchedulerComputeTime) {
    const int64_t time = vessa::integerArgument(machine, 1);
    const int64_t scale = vessa::integerArgument(machine, 2);
    const int64_t rate = vessa::integerArgument(machine, 3);
    const int64_t startTick = vessa::integerArgument(machine, 4);
    using namespace vessa;
    int64_t elapsed = integerField(machine, selfOf(machine), Q_CURRENTTICK) - startTick;
    elapsed = wrappingMultiply(wrappingDivide(wrappingMultiply(elapsed, rate), 100), scale);
    const int64_t ticksPerSecond = tickScale(machine);
    requireDivisor(machine, ticksPerSecond);
    const int64_t reached = wrappingDivide(elapsed, ticksPerSecond);
    answerInteger(machine, static_cast<int32_t>(static_cast<uint64_t>(wrappingAdd(reached, time - 1))));
}
