// The natives of NONE, BOOLEAN, CHARACTER, INTEGER, RATIONAL, REAL, TYPE and MESSAGE,
// called through call frames as byte code calls them.

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>

#include "natives_fixture.h"

namespace qel::testing {
namespace {

using Values = NativesFixture;

// Calls the value natives with a self and arguments and compares each answer with one worked out
// by hand. Most weight lies on the edges of the number ranges, where a native has to wrap,
// saturate or raise as its type demands. Cases of one shape sit in tables run by a loop, and the
// failure message names the row; in the integer table a is self and b the argument.
struct IntegerCase {
    const char* name;
    NativeFunction native;
    int32_t a;
    int32_t b;
    Value expected;
};

TEST_F(Values, IntegerArithmeticWrapsAndNeverTraps) {
    // 65536 * 65536 is 2^32, whose low 32 bits are 0. -7 / 2 is cut to -3, which leaves -7 + 6 =
    // -1, so the remainder takes the sign of the left operand. INT_MIN / -1 would be 2^31, beyond
    // int32_t and undefined in C++, so the native has to handle that pair before dividing. For the
    // bits, 1100 and 1010 give 1000, 1110 and 0110.
    const IntegerCase cases[] = {
        {"add", Integer_ADD, 2, 3, makeInteger(5)},
        {"add wraps", Integer_ADD, INT_MAX, 1, makeInteger(INT_MIN)},
        {"subtract wraps", Integer_SUBTRACT, INT_MIN, 1, makeInteger(INT_MAX)},
        {"multiply low bits", Integer_MULTIPLY, 65536, 65536, makeInteger(0)},
        {"multiply sign", Integer_MULTIPLY, -7, 6, makeInteger(-42)},
        {"divide toward zero", Integer_DIVIDE, -7, 2, makeInteger(-3)},
        {"modulo sign of a", Integer_MODULO, -7, 2, makeInteger(-1)},
        {"modulo positive", Integer_MODULO, 7, -2, makeInteger(1)},
        {"INT_MIN / -1", Integer_DIVIDE, INT_MIN, -1, makeInteger(INT_MIN)},
        {"INT_MIN % -1", Integer_MODULO, INT_MIN, -1, makeInteger(0)},
        {"and", Integer_BIT_AND, 12, 10, makeInteger(8)},
        {"or", Integer_BIT_OR, 12, 10, makeInteger(14)},
        {"xor", Integer_BIT_XOR, 12, 10, makeInteger(6)},
        {"less", Integer_LESS, -1, 0, gqTrue},
        {"more", Integer_MORE, -1, 0, gqFalse},
        {"less equal", Integer_LESS_EQUAL, 4, 4, gqTrue},
        {"more equal", Integer_MORE_EQUAL, 3, 4, gqFalse},
        {"compare less", IntegerCompare, INT_MIN, INT_MAX, makeInteger(-1)},
        {"compare equal", IntegerCompare, 9, 9, makeInteger(0)},
        {"compare more", IntegerCompare, 1, -1, makeInteger(1)},
    };
    // Comparing INT_MIN with INT_MAX rules out subtraction as a method: the wrapped difference is
    // 1, which would say more and not less.
    for (const IntegerCase& c : cases)
        EXPECT_EQ(call(c.native, makeInteger(c.a), {makeInteger(c.b)}), c.expected) << c.name;
}

TEST_F(Values, IntegerUnaryAndConversions) {
    // The positive counterpart does not fit, so negation wraps back to INT_MIN.
    EXPECT_EQ(call(Integer_MINUS, makeInteger(INT_MIN)), makeInteger(INT_MIN));
    EXPECT_EQ(call(Integer_MINUS, makeInteger(5)), makeInteger(-5));
    EXPECT_EQ(call(Integer_PLUS, makeInteger(-5)), makeInteger(-5));
    EXPECT_EQ(call(Integer_BIT_NOT, makeInteger(0)), makeInteger(-1));
    EXPECT_EQ(call(IntegerToBoolean, makeInteger(-3)), gqTrue);
    EXPECT_EQ(call(IntegerToBoolean, makeInteger(0)), gqFalse);
    EXPECT_EQ(call(IntegerToCharacter, makeInteger(65)), character(65));
    // A rational holds its value times 65536, so 3 becomes 196608.
    EXPECT_EQ(call(IntegerToRational, makeInteger(3)), rational(196608));
    EXPECT_EQ(call(IntegerToRational, makeInteger(-1)), rational(-65536));
    // 16777217 is 2^24 + 1, one more than a float's 24 significant bits can hold, so it rounds to
    // the even neighbour 16777216.
    EXPECT_EQ(call(IntegerToReal, makeInteger(16777217)), real(16777216.0f));
    EXPECT_EQ(textOf(call(IntegerToString, makeInteger(-42))), "-42");
    // Text cannot be made by negating first and printing the digits, since INT_MIN has no positive
    // counterpart.
    EXPECT_EQ(textOf(call(IntegerToString, makeInteger(INT_MIN))), "-2147483648");
}

TEST_F(Values, WrongOperandsAndZeroDivisorsRaise) {
    EXPECT_EQ(callRaises(Integer_DIVIDE, makeInteger(5), {makeInteger(0)}), kRuntimeFailure);
    EXPECT_EQ(callRaises(Integer_MODULO, makeInteger(5), {makeInteger(0)}), kRuntimeFailure);
    // Operands of another type are not converted, not even a real of whole value or a string of
    // digits.
    EXPECT_EQ(callRaises(Integer_ADD, makeInteger(5), {real(1.0f)}), kRuntimeFailure);
    EXPECT_EQ(callRaises(Integer_ADD, makeInteger(5), {string("1")}), kRuntimeFailure);
    // With no argument the count in the frame is 0, and the native has to notice that before
    // reading an operand.
    EXPECT_EQ(callRaises(Integer_ADD, makeInteger(5)), kRuntimeFailure);
    EXPECT_EQ(callRaises(Rational_ADD, rational(1), {makeInteger(1)}), kRuntimeFailure);
    EXPECT_EQ(callRaises(Real_ADD, real(1), {rational(1)}), kRuntimeFailure);
    EXPECT_EQ(callRaises(Boolean_AND, gqTrue, {makeInteger(1)}), kRuntimeFailure);
    EXPECT_EQ(callRaises(Character_LESS, character(65), {makeInteger(66)}), kRuntimeFailure);
}

TEST_F(Values, RationalsAreSixteenSixteen) {
    // -98304 / 65536 is -1.5, and the answer -2 shows rounding down, not toward zero; 1.5 gives 1
    // by the same rule.
    EXPECT_EQ(call(RationalToInteger, rational(-98304)), makeInteger(-2));
    EXPECT_EQ(call(RationalToInteger, rational(98304)), makeInteger(1));
    // 1.5 * 2 = 3. The raw product 98304 * 131072 is over 2^33, so it needs more than 32 bits
    // before it is divided by 65536.
    EXPECT_EQ(call(Rational_MULTIPLY, rational(98304), {rational(131072)}), rational(196608));
    EXPECT_EQ(call(Rational_MULTIPLY, rational(-1), {rational(32768)}), rational(0)); // truncated toward zero
    // A product too large saturates, whereas the sum further down wraps to INT_MIN.
    EXPECT_EQ(call(Rational_MULTIPLY, rational(INT_MAX), {rational(INT_MAX)}), rational(INT_MAX));
    EXPECT_EQ(call(Rational_DIVIDE, rational(196608), {rational(131072)}), rational(98304));
    // Division by zero does not raise for rationals, as it does for integers. A dividend above
    // zero gives INT_MAX; a negative one, and zero itself, give INT_MIN.
    EXPECT_EQ(call(Rational_DIVIDE, rational(5), {rational(0)}), rational(INT_MAX));
    EXPECT_EQ(call(Rational_DIVIDE, rational(-5), {rational(0)}), rational(INT_MIN));
    EXPECT_EQ(call(Rational_DIVIDE, rational(0), {rational(0)}), rational(INT_MIN));
    EXPECT_EQ(call(Rational_ADD, rational(INT_MAX), {rational(1)}), rational(INT_MIN));
    EXPECT_EQ(call(Rational_MINUS, rational(65536)), rational(-65536));
    EXPECT_EQ(call(RationalCompare, rational(-1), {rational(1)}), makeInteger(-1));
    EXPECT_EQ(call(Rational_LESS_EQUAL, rational(1), {rational(1)}), gqTrue);
    EXPECT_EQ(call(RationalToReal, rational(98304)), real(1.5f));
    // The text is the raw number over 65536, not reduced to -3:2.
    EXPECT_EQ(textOf(call(RationalToString, rational(-98304))), "-98304:65536");
}

TEST_F(Values, RealsConvertWithSaturation) {
    const float nan = std::nanf("");
    // The fraction is cut off toward zero, so -2.7 gives -2; rounding down would give -3.
    EXPECT_EQ(call(RealToInteger, real(-2.7f)), makeInteger(-2));
    // A plain C++ cast is undefined for a float outside the integer's range, so these inputs need
    // a check first. Large values stop at the nearer limit, and NaN is given INT_MIN.
    EXPECT_EQ(call(RealToInteger, real(3e9f)), makeInteger(INT_MAX));
    EXPECT_EQ(call(RealToInteger, real(-3e9f)), makeInteger(INT_MIN));
    EXPECT_EQ(call(RealToInteger, real(nan)), makeInteger(INT_MIN));
    EXPECT_EQ(call(RealToInteger, real(INFINITY)), makeInteger(INT_MAX));
    EXPECT_EQ(call(RealToRational, real(1.5f)), rational(98304));
    EXPECT_EQ(call(RealToRational, real(-0.5f)), rational(-32768));
    // 40000 * 65536 is 2621440000, past INT_MAX, so the rational saturates too.
    EXPECT_EQ(call(RealToRational, real(40000.0f)), rational(INT_MAX));
    // NaN is neither less nor more than 1, which leaves 0. An answer of 0 from RealCompare
    // therefore does not prove two reals equal.
    EXPECT_EQ(call(RealCompare, real(nan), {real(1.0f)}), makeInteger(0));
    EXPECT_EQ(call(RealCompare, real(1.0f), {real(2.0f)}), makeInteger(-1));
    EXPECT_EQ(call(Real_LESS, real(nan), {real(1.0f)}), gqFalse);
    EXPECT_EQ(call(Real_DIVIDE, real(1.0f), {real(4.0f)}), real(0.25f));
    EXPECT_EQ(call(Real_MULTIPLY, real(1.5f), {real(-2.0f)}), real(-3.0f));
    EXPECT_EQ(call(Real_SUBTRACT, real(1.0f), {real(0.25f)}), real(0.75f));
    EXPECT_EQ(call(Real_MINUS, real(2.0f)), real(-2.0f));
}

TEST_F(Values, RealTextKeepsSevenDigitsAndOnePlace) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {1.5f, "1.5"},
        {2.0f, "2.0"},
        {1234.5678f, "1234.568"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {0.0f, "0.0"},
        {1234567.0f, "1234567.0"},
        {1e7f, "10000000.0"},
        {FLT_MAX, "340282346638528859811704183484516925440.0"},
        {-FLT_MAX, "-340282346638528859811704183484516925440.0"},
        {std::nanf(""), "nan"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textOf(call(RealToString, real(c.value))), c.text) << c.value;
}

TEST_F(Values, NoneAndBooleans) {
    Value object = string("x");
    EXPECT_EQ(call(None_EQUAL, gqVoid, {object}), gqFalse);
    EXPECT_EQ(call(None_NOT_EQUAL, gqVoid, {object}), gqTrue);
    EXPECT_EQ(call(None_EQUAL, gqVoid, {gqVoid}), gqTrue);
    // An integer zero is not none, although IntegerToBoolean takes it for false.
    EXPECT_EQ(call(None_EQUAL, gqVoid, {makeInteger(0)}), gqFalse);
    EXPECT_EQ(call(Boolean_NOT, gqTrue), gqFalse);
    EXPECT_EQ(call(Boolean_AND, gqTrue, {gqFalse}), gqFalse);
    EXPECT_EQ(call(Boolean_OR, gqFalse, {gqTrue}), gqTrue);
    EXPECT_EQ(call(Boolean_XOR, gqTrue, {gqTrue}), gqFalse);
    // False sorts before true.
    EXPECT_EQ(call(BooleanCompare, gqFalse, {gqTrue}), makeInteger(-1));
}

TEST_F(Values, CharacterTestsAndCase) {
    // The second argument asks for case to count. With gqFalse the letters match; with gqTrue 65
    // comes before 97 and gives -1, and leaving it out acts like gqTrue.
    EXPECT_EQ(call(CharacterCompare, character('A'), {character('a'), gqFalse}), makeInteger(0));
    EXPECT_EQ(call(CharacterCompare, character('A'), {character('a'), gqTrue}), makeInteger(-1));
    EXPECT_EQ(call(CharacterCompare, character('A'), {character('a')}), makeInteger(-1));
    // 0x660 is the Arabic-Indic zero, a digit in Unicode but not for this native.
    EXPECT_EQ(call(CharacterIsDigit, character(0x660)), gqFalse);
    EXPECT_EQ(call(CharacterIsDigit, character('7')), gqTrue);
    EXPECT_EQ(call(CharacterIsXDigit, character('f')), gqTrue);
    EXPECT_EQ(call(CharacterIsXDigit, character('g')), gqFalse);
    EXPECT_EQ(call(CharacterIsLetter, character('q')), gqTrue);
    EXPECT_EQ(call(CharacterIsLetter, character('1')), gqFalse);
    EXPECT_EQ(call(CharacterIsUpper, character('Q')), gqTrue);
    EXPECT_EQ(call(CharacterIsLower, character('Q')), gqFalse);
    EXPECT_EQ(call(CharacterLower, character('Q')), character('q'));
    EXPECT_EQ(call(CharacterUpper, character('q')), character('Q'));
    // 0x110000 is one past the last Unicode code point, and it comes back unchanged without
    // raising.
    EXPECT_EQ(call(CharacterLower, character(0x110000)), character(0x110000));
    EXPECT_EQ(call(CharacterToInteger, character(0x20AC)), makeInteger(0x20AC));
    // 0x20AC needs three UTF-8 bytes: its bits 0010, 000010 and 101100 go behind the prefixes E0,
    // 80 and 80, giving E2 82 AC.
    EXPECT_EQ(textOf(call(CharacterToString, character(0x20AC))), "\xE2\x82\xAC");
    EXPECT_EQ(textOf(call(CharacterToString, character('z'))), "z");
    // 0xD800 is a surrogate, which has no valid UTF-8 form, so making text of it raises.
    EXPECT_EQ(callRaises(CharacterToString, character(0xD800)), kRuntimeFailure);
    EXPECT_EQ(call(Character_MORE_EQUAL, character('b'), {character('a')}), gqTrue);

    const struct {
        NativeFunction native;
        uint32_t key;
    } keys[] = {{CharacterIsBegin, 1},   {CharacterIsEnter, 3},     {CharacterIsEnd, 4},
                {CharacterIsHelp, 5},    {CharacterIsBackspace, 8}, {CharacterIsTab, 9},
                {CharacterIsPageUp, 11}, {CharacterIsPageDown, 12}, {CharacterIsReturn, 13},
                {CharacterIsEscape, 27}, {CharacterIsLeft, 28},     {CharacterIsRight, 29},
                {CharacterIsUp, 30},     {CharacterIsDown, 31},     {CharacterIsSpace, 32},
                {CharacterIsDelete, 127}};
    for (const auto& k : keys) {
        EXPECT_EQ(call(k.native, character(k.key)), gqTrue) << k.key;
        // The same code raised by 1000 must not match, for example 1032 for the space test.
        EXPECT_EQ(call(k.native, character(k.key + 1000)), gqFalse) << k.key;
    }
}

TEST_F(Values, TypesAndMessagesByName) {
    EXPECT_EQ(textOf(call(TypeToString, type(basic(kTagInteger)))), "INTEGER");
    MessageRecord* plus = fqGetMessage("binary +", nullptr);
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(textOf(call(MessageToString, messageValue(plus))), "binary +");
    // An offset of 0 names no class, so there is no name to answer.
    EXPECT_EQ(callRaises(TypeToString, makeValue(kTagType, 0)), kRuntimeFailure);

    // A class with a FromInteger method answers that message for the message Integer.
    ClassRecord* owner = makeClass("cConvert", kernelModule);
    MessageRecord* from = message("FromInteger");
    fqCreateMethod(owner, from, -1, -1, nullptr);
    // Inheritance is worked out after the method is added and before the natives look it up.
    fqInherit();
    Value integerMessage = messageValue(message("Integer"));
    // The name asked for is "From" joined to the message's own name, here FromInteger. The class
    // has no ToInteger, so the opposite query answers gqVoid.
    EXPECT_EQ(call(TypeMakeFromMessage, type(owner), {integerMessage}), messageValue(from));
    EXPECT_EQ(call(TypeMakeToMessage, type(owner), {integerMessage}), gqVoid);
    EXPECT_EQ(call(TypeMakeFromMessage, type(basic(kTagReal)), {integerMessage}), gqVoid);
    // A self that is not a type, or an argument that is not a message, also answers gqVoid, where
    // the arithmetic natives would raise.
    EXPECT_EQ(call(TypeMakeFromMessage, makeInteger(1), {integerMessage}), gqVoid);
    EXPECT_EQ(call(TypeMakeFromMessage, type(owner), {makeInteger(1)}), gqVoid);

    // Here the message is self and the class is the argument: cConvert has a method for
    // FromInteger, REAL has none.
    EXPECT_EQ(call(MessageSupplyingClass, messageValue(from), {type(owner)}), gqTrue);
    EXPECT_EQ(call(MessageSupplyingClass, messageValue(from), {type(basic(kTagReal))}), gqFalse);
}

} // namespace
} // namespace qel::testing
