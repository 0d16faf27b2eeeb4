// cMW_Main and cMW_Math: the platform queries and the number utilities.
#include <toolbox/clock.h>
#include <toolbox/quickdraw.h>

#include <cmath>
#include <cstdlib>

#include "native/native_frame.h"
#include "plugin_stub.h"
#include "strings/byte_text.h"

using namespace merrow;

// ISDEBUG, ISMACOS9, ISMACOSX: what qel code written for the original system asks; this
// system answers as the desktop release it stands in for.
MERROW_NATIVE(Main_IsDebugAUX) {
    answerBoolean(machine, false);
}

MERROW_NATIVE(Main_IsMacOS9) {
    answerBoolean(machine, false);
}

MERROW_NATIVE(Main_IsMacOSX) {
    answerBoolean(machine, true);
}

// BASETODECIMALAUX(digits, base): the digits' value (a text of 33 bytes or more raises).
MERROW_NATIVE(Math_BaseToDecimalAUX) {
    std::string digits = boundedStringArgument(machine, 1, 33);
    int32_t base = integerArgument(machine, 2);
    answerInteger(machine, baseToDecimal(digits, base));
}

// DECIMALTOBASEAUX(number, base): the digits, least significant first; a base outside 2
// to 36 has no digits to write and raises.
MERROW_NATIVE(Math_DecimalToBaseAUX) {
    int32_t number = integerArgument(machine, 1);
    int32_t base = integerArgument(machine, 2);
    if (base < 2 || base > 36) fqJump(machine, qel::kRuntimeFailure);
    std::string digits = decimalToBase(number, base);
    answerBytes(machine, std::span(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()));
}

// GETRANDOMINTEGERAUX(low, high): low + r mod (high - low + 1), r drawn after seeding the
// generator with the tick count (one tick, one value). The range is worked out in 64 bits;
// an empty one (high = low - 1) raises.
MERROW_NATIVE(Math_GetRandomIntegerAUX) {
    int64_t low = integerArgument(machine, 1);
    int64_t high = integerArgument(machine, 2);
    int64_t range = high - low + 1;
    if (range == 0) fqJump(machine, qel::kRuntimeFailure);
    std::srand(TickCount());
    int64_t value = low + std::rand() % range;
    answerInteger(machine, static_cast<int32_t>(static_cast<uint32_t>(value))); // wraps as 32-bit sums did
}

// INTERSECT(x1, y1, w1, h1, x2, y2, w2, h2): true with the overlap in the INTERSECT_
// fields; false (fields untouched) when the rectangles share no area.
MERROW_NATIVE(Math_IntersectAUX) {
    Rect first = rectangleArguments(machine, 1);
    Rect second = rectangleArguments(machine, 5);
    Rect overlap;
    if (!SectRect(&first, &second, &overlap)) return answerBoolean(machine, false);
    putIntegerField(machine, Q_INTERSECT_X, overlap.left);
    putIntegerField(machine, Q_INTERSECT_Y, overlap.top);
    putIntegerField(machine, Q_INTERSECT_W, overlap.right - overlap.left);
    putIntegerField(machine, Q_INTERSECT_H, overlap.bottom - overlap.top);
    answerBoolean(machine, true);
}

// SQRT(value): the square root in double precision, as a REAL (NaN below 0).
MERROW_NATIVE(Math_SQRTAUX) {
    answerReal(machine, static_cast<float>(std::sqrt(static_cast<double>(realArgument(machine, 1)))));
}
