// REALFORMAT: a REAL as fixed-point text with a given number of decimals.

#include <algorithm>
#include <cstdio>
#include <string>

#include "host_stub.h"
#include "native_support.h"
#include "qel/native.h"

namespace {

// Decimals beyond this add only zeros or noise to a single-precision value.
constexpr int32_t kMostDecimals = 64;

// value, widened to double precision, with decimals digits after the point ("%.Nf"),
// whole however long it is.
std::string fixedPoint(double value, int32_t decimals) {
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    text.pop_back();
    return text;
}

} // namespace

// REALFORMAT(value, precision): STRING, value with precision decimals; a negative
// precision counts as 0, one above 64 as 64.
QEL_NATIVE(cGetFormatRealOpRealFormat) {
    const float value = vessa::realArgument(machine, 1);
    const int32_t precision = std::clamp(vessa::integerArgument(machine, 2), 0, kMostDecimals);
    vessa::answerString(machine, fixedPoint(value, precision));
}
