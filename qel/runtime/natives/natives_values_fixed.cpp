// Natives of RATIONAL (signed 16.16 fixed point) and REAL (single precision). Every
// conversion from floating point to a 32-bit number saturates, so no value is ever cast
// out of range.

#include <locale.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "natives/natives_kernel.h"
#include "natives/natives_kernel_support.h"
#include "qel/text.h"

using namespace qel;
using namespace qel::natives;

namespace {

int32_t selfRational(Machine* machine) {
    return integerOf(self(machine));
}
int32_t otherRational(Machine* machine) {
    return integerOf(argument(machine, 1, kTagRational));
}
float realOf(Value value) {
    return std::bit_cast<float>(value.payload);
}
float selfReal(Machine* machine) {
    return realOf(self(machine));
}
float otherReal(Machine* machine) {
    return realOf(argument(machine, 1, kTagReal));
}

void answerRational(Machine* machine, int32_t n) {
    answer(machine, makeValue(kTagRational, static_cast<uint32_t>(n)));
}
void answerReal(Machine* machine, float x) {
    answer(machine, makeValue(kTagReal, std::bit_cast<uint32_t>(x)));
}

// x truncated toward zero into 32 bits: above the range gives INT32_MAX, below it and
// NaN give INT32_MIN.
int32_t saturate(double x) {
    if (std::isnan(x)) return INT32_MIN;
    if (x >= 2147483648.0) return INT32_MAX;
    if (x < -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

uint32_t bits(int32_t n) {
    return static_cast<uint32_t>(n);
}

// Formats with the C locale's decimal point on this thread, whatever locale the host set.
void formatInC(char* text, size_t size, int width, int precision, double x) {
    static locale_t numeric = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    locale_t previous = uselocale(numeric);
    std::snprintf(text, size, "%*.*f", width, precision, x);
    uselocale(previous);
}

} // namespace

void RationalCompare(Machine* machine) {
    answerOrder(machine, selfRational(machine), otherRational(machine));
}

// The integer part rounded toward minus infinity: an arithmetic shift.
void RationalToInteger(Machine* machine) {
    answerInteger(machine, selfRational(machine) >> 16);
}

void RationalToReal(Machine* machine) {
    answerReal(machine, static_cast<float>(selfRational(machine)) * (1.0f / 65536.0f));
}

// The raw payload over 65536, the form the lexer reads back exactly.
void RationalToString(Machine* machine) {
    char text[24];
    std::snprintf(text, sizeof text, "%d:65536", selfRational(machine));
    fqFromCString(machine, text);
    answerAccumulator(machine);
}

void Rational_PLUS(Machine* machine) {
    answerRational(machine, selfRational(machine));
}
void Rational_MINUS(Machine* machine) {
    answerRational(machine, static_cast<int32_t>(0u - bits(selfRational(machine))));
}
void Rational_ADD(Machine* machine) {
    answerRational(machine, static_cast<int32_t>(bits(selfRational(machine)) + bits(otherRational(machine))));
}
void Rational_SUBTRACT(Machine* machine) {
    answerRational(machine, static_cast<int32_t>(bits(selfRational(machine)) - bits(otherRational(machine))));
}
void Rational_MULTIPLY(Machine* machine) {
    double a = selfRational(machine);
    double b = otherRational(machine);
    answerRational(machine, saturate(a * b / 65536.0));
}
// Division by 0 saturates like any other result out of range.
void Rational_DIVIDE(Machine* machine) {
    double a = selfRational(machine);
    double b = otherRational(machine);
    answerRational(machine, saturate(a * 65536.0 / b));
}
void Rational_LESS(Machine* machine) {
    answerBoolean(machine, selfRational(machine) < otherRational(machine));
}
void Rational_MORE(Machine* machine) {
    answerBoolean(machine, selfRational(machine) > otherRational(machine));
}
void Rational_LESS_EQUAL(Machine* machine) {
    answerBoolean(machine, selfRational(machine) <= otherRational(machine));
}
void Rational_MORE_EQUAL(Machine* machine) {
    answerBoolean(machine, selfRational(machine) >= otherRational(machine));
}

// A comparison with NaN is false both ways, which answers 0.
void RealCompare(Machine* machine) {
    answerOrder(machine, selfReal(machine), otherReal(machine));
}
void RealToInteger(Machine* machine) {
    answerInteger(machine, saturate(selfReal(machine)));
}
void RealToRational(Machine* machine) {
    float scaled = selfReal(machine) * 65536.0f;
    answerRational(machine, saturate(scaled));
}

// Seven significant digits: the precision shrinks by the digits of the integer part;
// trailing zeros go but one digit stays after the point, so the text reads back as a REAL.
void RealToString(Machine* machine) {
    float a = selfReal(machine);
    char text[64];
    if (std::isnan(a)) {
        std::strcpy(text, "nan");
    } else if (std::isinf(a)) {
        std::strcpy(text, a > 0 ? "inf" : "-inf");
    } else {
        // Counted in double, so a float near its largest value needs no cast to an integer.
        double whole = std::trunc(std::fabs(static_cast<double>(a)));
        int digits = 1;
        for (double power = 10.0; whole >= power; power *= 10.0)
            ++digits;
        int precision = 7 - digits;
        if (precision < 0) precision = 6;
        formatInC(text, sizeof text, digits, precision, static_cast<double>(a));
        char* point = std::strchr(text, '.');
        if (point == nullptr) {
            std::strcat(text, ".0");
        } else {
            char* last = text + std::strlen(text) - 1;
            while (last > point + 1 && *last == '0')
                *last-- = '\0';
        }
    }
    fqFromCString(machine, text);
    answerAccumulator(machine);
}

void Real_PLUS(Machine* machine) {
    answerReal(machine, selfReal(machine));
}
void Real_MINUS(Machine* machine) {
    answerReal(machine, -selfReal(machine));
}
void Real_ADD(Machine* machine) {
    answerReal(machine, selfReal(machine) + otherReal(machine));
}
void Real_SUBTRACT(Machine* machine) {
    answerReal(machine, selfReal(machine) - otherReal(machine));
}
void Real_MULTIPLY(Machine* machine) {
    answerReal(machine, selfReal(machine) * otherReal(machine));
}
void Real_DIVIDE(Machine* machine) {
    answerReal(machine, selfReal(machine) / otherReal(machine));
}
void Real_LESS(Machine* machine) {
    answerBoolean(machine, selfReal(machine) < otherReal(machine));
}
void Real_MORE(Machine* machine) {
    answerBoolean(machine, selfReal(machine) > otherReal(machine));
}
void Real_LESS_EQUAL(Machine* machine) {
    answerBoolean(machine, selfReal(machine) <= otherReal(machine));
}
void Real_MORE_EQUAL(Machine* machine) {
    answerBoolean(machine, selfReal(machine) >= otherReal(machine));
}
