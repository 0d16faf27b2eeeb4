// The mathematical functions of the real operators (EXECUTETYPE of the cSetReal...Op
// classes). The REAL operand x is argument 2 (argument 1 is not read); each function is
// worked out in double precision and its result narrowed to a REAL. Angles are in degrees,
// converted with the constant 3.1415926535898 (not the full-precision pi); the radians of
// the direct functions and the angle of the inverse ones are narrowed to single precision
// before the next step, which shows in the last bits of the results projects rely on.

#include <algorithm>
#include <cmath>

#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"

namespace {

constexpr double kPi = 3.1415926535898;
constexpr double kHalfTurnDegrees = 180.0;

float operand(qel::Machine* machine) {
    return vessa::realArgument(machine, 2);
}

// Radians of x degrees, narrowed to single precision.
float radians(float degrees) {
    return static_cast<float>(degrees * kPi / kHalfTurnDegrees);
}

// Degrees of an angle the inverse functions give, narrowed first to single precision.
float degrees(double radiansOfFunction) {
    return static_cast<float>(static_cast<float>(radiansOfFunction) * kHalfTurnDegrees / kPi);
}

float clampedToUnit(float x) {
    return std::clamp(x, -1.0f, 1.0f);
}

void answer(qel::Machine* machine, double result) {
    vessa::answerReal(machine, static_cast<float>(result));
}

} // namespace

QEL_NATIVE(cSetRealArcCosineOpExecuteType) {
    vessa::answerReal(machine, degrees(std::acos(double{clampedToUnit(operand(machine))})));
}
QEL_NATIVE(cSetRealArcSineOpExecuteType) {
    vessa::answerReal(machine, degrees(std::asin(double{clampedToUnit(operand(machine))})));
}
QEL_NATIVE(cSetRealArcTangentOpExecuteType) {
    vessa::answerReal(machine, degrees(std::atan(double{operand(machine)})));
}
QEL_NATIVE(cSetRealCeilingOpExecuteType) {
    answer(machine, std::ceil(double{operand(machine)}));
}
QEL_NATIVE(cSetRealCosineOpExecuteType) {
    answer(machine, std::cos(double{radians(operand(machine))}));
}
QEL_NATIVE(cSetRealExponentialOpExecuteType) {
    answer(machine, std::exp(double{operand(machine)}));
}
QEL_NATIVE(cSetRealFloorOpExecuteType) {
    answer(machine, std::floor(double{operand(machine)}));
}
// The natural logarithm; x <= 0 raises kRuntimeFailure.
QEL_NATIVE(cSetRealLogarithmOpExecuteType) {
    const float x = operand(machine);
    if (x <= 0.0f) fqJump(machine, qel::kRuntimeFailure);
    answer(machine, std::log(double{x}));
}
// x raised to the exponent y (argument 3).
QEL_NATIVE(cSetRealPowerOpExecuteType) {
    const float x = operand(machine);
    answer(machine, std::pow(double{x}, double{vessa::realArgument(machine, 3)}));
}
// Halves away from zero: floor(x + 0.5) for x >= 0, ceil(x - 0.5) below.
QEL_NATIVE(cSetRealRoundOpExecuteType) {
    const double x = operand(machine);
    answer(machine, x >= 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5));
}
QEL_NATIVE(cSetRealSineOpExecuteType) {
    answer(machine, std::sin(double{radians(operand(machine))}));
}
// The power function with exponent 2.0, not x * x.
QEL_NATIVE(cSetRealSquareOpExecuteType) {
    answer(machine, std::pow(double{operand(machine)}, 2.0));
}
// The square root; x < 0 raises kRuntimeFailure.
QEL_NATIVE(cSetRealSquareRootOpExecuteType) {
    const float x = operand(machine);
    if (x < 0.0f) fqJump(machine, qel::kRuntimeFailure);
    answer(machine, std::sqrt(double{x}));
}
QEL_NATIVE(cSetRealTangentOpExecuteType) {
    answer(machine, std::tan(double{radians(operand(machine))}));
}
