// Random integers (cRandomCommand, cSetIntegerRandomOp) and the seeding natives.
//
// A range low..high holds high - low + 1 numbers, which is 2^32 for the whole INTEGER
// range: ranges and remainders are worked out in 64 bits, so every range has its draw and
// a range that fits 32 bits gives what 32-bit arithmetic would.

#include <toolbox/clock.h>

#include "host_stub.h"
#include "math/random_generator.h"
#include "native_support.h"
#include "qel/native.h"

namespace {

// GETSYSTEMRANDOMINTEGER draws so far; 0 at start, never reset. Main machine only.
uint32_t randomCount = 0;

// Redraws of one GETSYSTEMRANDOMINTEGER before it takes a negative draw's remainder as
// its distance from low. Only a tick count near 2^31 makes a draw negative time after time
// (every draw once it is exactly 2^31), which would otherwise never end.
constexpr int kMostRedraws = 64;

// The numbers from low to high (high >= low): 1 to 2^32.
int64_t rangeSize(int32_t low, int32_t high) {
    return int64_t{high} - low + 1;
}

// The seed of draw c (the count after this draw), from its low three bits and the tick
// count, read once or twice; unsigned 32-bit arithmetic throughout.
uint32_t drawSeed(uint32_t c) {
    switch (c & 7) {
    case 0:
        return 0;
    case 1: {
        const uint32_t t1 = TickCount(), t2 = TickCount();
        return t1 * c + t2;
    }
    case 2:
        return TickCount() / c;
    case 3:
        return TickCount() + c;
    case 4:
        return TickCount() - c;
    case 5: {
        const uint32_t t1 = TickCount(), t2 = TickCount();
        return t1 + t2 * c;
    }
    case 6: {
        const uint32_t t1 = TickCount(), t2 = TickCount();
        return (t1 + t2) / c;
    }
    default: {
        const uint32_t t1 = TickCount(), t2 = TickCount();
        return t1 + t2 + c;
    }
    }
}

// One reseeded draw from low to high (high >= low). The draw plus the tick count, taken
// as a signed 32-bit number, gives the remainder; a negative one lands below low, and the
// draw is made again.
int32_t systemRandomInteger(int32_t low, int32_t high) {
    const int64_t size = rangeSize(low, high);
    for (int redraws = 0;; ++redraws) {
        randomCount += 1;
        vessa::seedRandomGenerator(drawSeed(randomCount));
        const auto draw = static_cast<int32_t>(static_cast<uint32_t>(vessa::nextRandom()) + TickCount());
        int64_t remainder = draw % size;
        if (remainder >= 0) return static_cast<int32_t>(low + remainder);
        if (redraws == kMostRedraws) return static_cast<int32_t>(low + remainder + size);
    }
}

} // namespace

// GETVALUE(low, high): low + the next number modulo the range size; high when high < low.
QEL_NATIVE(cRandomCommandGetValue) {
    const int32_t low = vessa::integerArgument(machine, 1);
    const int32_t high = vessa::integerArgument(machine, 2);
    if (high < low) {
        vessa::answerInteger(machine, high);
        return;
    }
    vessa::answerInteger(machine, static_cast<int32_t>(low + vessa::nextRandom() % rangeSize(low, high)));
}

// SEED(seed): seeds the generator.
QEL_NATIVE(cRandomCommandSeed) {
    vessa::seedRandomGenerator(static_cast<uint32_t>(vessa::integerArgument(machine, 1)));
}

// SETVALUETYPE(seed) of oRandomSeedEnvironmentSetter: seeds the generator.
QEL_NATIVE(oRandomSeedEnvironmentSetterSetValueType) {
    vessa::seedRandomGenerator(static_cast<uint32_t>(vessa::integerArgument(machine, 1)));
}

// GETSYSTEMRANDOMINTEGER(low, high): a reseeded draw from low to high; high, with no draw,
// when high < low.
QEL_NATIVE(cSetIntegerRandomOpGetSystemRandomInteger) {
    const int32_t low = vessa::integerArgument(machine, 1);
    const int32_t high = vessa::integerArgument(machine, 2);
    vessa::answerInteger(machine, high < low ? high : systemRandomInteger(low, high));
}
