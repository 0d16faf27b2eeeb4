// Natives of INTEGER: exact 32-bit two's complement arithmetic (overflow wraps),
// comparisons and conversions.

#include <bit>
#include <charconv>
#include <climits>
#include <cstdio>

#include "natives/natives_kernel.h"
#include "natives/natives_kernel_support.h"
#include "qel/text.h"

using namespace qel;
using namespace qel::natives;

namespace {

int32_t selfInteger(Machine* machine) {
    return integerOf(self(machine));
}

// The INTEGER argument; any other class would be read as a meaningless number.
int32_t otherInteger(Machine* machine) {
    return integerOf(argument(machine, 1, kTagInteger));
}

uint32_t bits(int32_t n) {
    return static_cast<uint32_t>(n);
}

// Arithmetic on the unsigned bit patterns wraps without undefined behaviour.
template <typename Operation> void integerResult(Machine* machine, Operation operation) {
    uint32_t a = bits(selfInteger(machine));
    uint32_t b = bits(otherInteger(machine));
    answerInteger(machine, static_cast<int32_t>(operation(a, b)));
}

// The divisor of a division; 0 is refused instead of stopping the program.
int32_t divisor(Machine* machine) {
    int32_t b = otherInteger(machine);
    if (b == 0) fqJump(machine, kRuntimeFailure);
    return b;
}

} // namespace

void IntegerCompare(Machine* machine) {
    answerOrder(machine, selfInteger(machine), otherInteger(machine));
}

void IntegerToBoolean(Machine* machine) {
    answer(machine, selfInteger(machine) != 0 ? gqTrue : gqFalse);
}

void IntegerToCharacter(Machine* machine) {
    answer(machine, makeValue(kTagCharacter, self(machine).payload));
}

void IntegerToRational(Machine* machine) {
    answer(machine, makeValue(kTagRational, bits(selfInteger(machine)) << 16));
}

void IntegerToReal(Machine* machine) {
    float real = static_cast<float>(selfInteger(machine));
    answer(machine, makeValue(kTagReal, std::bit_cast<uint32_t>(real)));
}

// The decimal text; to_chars writes what "%d" would, without the formatting machinery.
void IntegerToString(Machine* machine) {
    char text[16];
    char* end = std::to_chars(text, text + sizeof text, selfInteger(machine)).ptr;
    fqFromString(machine, text, static_cast<int32_t>(end - text));
    answerAccumulator(machine);
}

void Integer_PLUS(Machine* machine) {
    answerInteger(machine, selfInteger(machine));
}

void Integer_MINUS(Machine* machine) {
    answerInteger(machine, static_cast<int32_t>(0u - bits(selfInteger(machine))));
}

void Integer_BIT_NOT(Machine* machine) {
    answerInteger(machine, static_cast<int32_t>(~bits(selfInteger(machine))));
}

void Integer_ADD(Machine* machine) {
    integerResult(machine, [](uint32_t a, uint32_t b) { return a + b; });
}

void Integer_SUBTRACT(Machine* machine) {
    integerResult(machine, [](uint32_t a, uint32_t b) { return a - b; });
}

void Integer_MULTIPLY(Machine* machine) {
    integerResult(machine, [](uint32_t a, uint32_t b) { return a * b; });
}

// Truncates toward zero; INT_MIN / -1 wraps to INT_MIN instead of trapping.
void Integer_DIVIDE(Machine* machine) {
    int32_t a = selfInteger(machine);
    int32_t b = divisor(machine);
    answerInteger(machine, (a == INT_MIN && b == -1) ? INT_MIN : a / b);
}

// Takes the sign of the dividend; INT_MIN % -1 is 0 instead of trapping.
void Integer_MODULO(Machine* machine) {
    int32_t a = selfInteger(machine);
    int32_t b = divisor(machine);
    answerInteger(machine, b == -1 ? 0 : a % b);
}

void Integer_BIT_AND(Machine* machine) {
    integerResult(machine, [](uint32_t a, uint32_t b) { return a & b; });
}

void Integer_BIT_OR(Machine* machine) {
    integerResult(machine, [](uint32_t a, uint32_t b) { return a | b; });
}

void Integer_BIT_XOR(Machine* machine) {
    integerResult(machine, [](uint32_t a, uint32_t b) { return a ^ b; });
}

void Integer_LESS(Machine* machine) {
    answerBoolean(machine, selfInteger(machine) < otherInteger(machine));
}

void Integer_MORE(Machine* machine) {
    answerBoolean(machine, selfInteger(machine) > otherInteger(machine));
}

void Integer_LESS_EQUAL(Machine* machine) {
    answerBoolean(machine, selfInteger(machine) <= otherInteger(machine));
}

void Integer_MORE_EQUAL(Machine* machine) {
    answerBoolean(machine, selfInteger(machine) >= otherInteger(machine));
}
