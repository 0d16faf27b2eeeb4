// cMW_Main, cMW_Math and cMW_String through their messages: the platform answers, number
// conversions, random integers, intersection, square roots, the hash, case changes, code
// pages, UTF-16 and the tokenizer, with the guards on the cases that used to divide by zero
// or overflow (the harness runs under UBSan).
#include <climits>
#include <cmath>
#include <cstdlib>

#include <toolbox/clock.h>

#include "merrow_test.h"

namespace {

using namespace merrow_test;

class StringsTest : public MerrowTest {
  protected:
    Value math() { return object(M::Q_OMW_MATH); }
    Value strings() { return object(M::Q_OMW_STRING); }
};

TEST_F(StringsTest, ThePlatformAnswers) {
    Value main = object(M::Q_OMW_MAIN);
    EXPECT_EQ(answer(main, M::Q_ISDEBUG), gqFalse);
    EXPECT_EQ(answer(main, M::Q_ISMACOS9), gqFalse);
    EXPECT_EQ(answer(main, M::Q_ISMACOSX), gqTrue);
}

// Digits 0-9, a-z and A-Z whatever the base, up to the first other byte; no sign; wrapping.
TEST_F(StringsTest, BaseToDecimal) {
    struct Case {
        std::string digits;
        int32_t base;
        int32_t value;
    };
    const Case cases[] = {
        {"ff", 16, 255},
        {"FF", 16, 255},
        {"12-3", 10, 12},
        {"1z", 10, 45},
        {"", 10, 0},
        {"-5", 10, 0},
        {"2147483648", 10, INT32_MIN},    // wraps
        {"zzzzzzzzzzzz", 36, -520093697}, // 36^12 - 1 mod 2^32, as signed
        {std::string(32, '1'), 2, -1},    // the longest text the buffer takes
    };
    for (const Case& test : cases)
        EXPECT_EQ(answer(math(), M::Q_BASETODECIMALAUX, {text(test.digits), integer(test.base)}),
                  qel::makeInteger(test.value))
            << test.digits;
    EXPECT_EQ(send(math(), M::Q_BASETODECIMALAUX, {text(std::string(33, '1')), integer(2)}).code,
              qel::kRuntimeFailure);
    EXPECT_EQ(send(math(), M::Q_BASETODECIMALAUX, {text("1"), none()}).code, qel::kRuntimeFailure);
}

// Least significant digit first, a minus sign last; bases outside 2-36 raise; the most
// negative number gives its true digits.
TEST_F(StringsTest, DecimalToBase) {
    struct Case {
        int32_t number, base;
        const char* digits;
    };
    const Case cases[] = {
        {10, 2, "0101"},
        {-255, 16, "ff-"},
        {0, 10, "0"},
        {35, 36, "z"},
        {36, 36, "01"},
        {INT32_MIN, 10, "8463847412-"},
        {INT32_MIN, 2, "00000000000000000000000000000001-"},
        {INT32_MAX, 16, "fffffff7"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(textAnswer(math(), M::Q_DECIMALTOBASEAUX, {integer(test.number), integer(test.base)}),
                  test.digits)
            << test.number << " in base " << test.base;
    for (int32_t base : {1, 0, -2, 37, INT32_MIN})
        EXPECT_EQ(send(math(), M::Q_DECIMALTOBASEAUX, {integer(5), integer(base)}).code, qel::kRuntimeFailure)
            << base;
}

// The generator is seeded with the tick count before each draw: one tick, one value. The
// range is worked out in 64 bits; an empty one raises.
TEST_F(StringsTest, RandomIntegers) {
    auto draw = [&](int32_t low, int32_t high) {
        return answer(math(), M::Q_GETRANDOMINTEGERAUX, {integer(low), integer(high)});
    };
    clock.AdvanceTicks(100);
    auto expected = [&](int64_t low, int64_t high) {
        std::srand(static_cast<unsigned>(TickCount()));
        return qel::makeInteger(static_cast<int32_t>(low + std::rand() % (high - low + 1)));
    };
    EXPECT_EQ(draw(7, 7), qel::makeInteger(7));
    EXPECT_EQ(draw(0, 1000000), expected(0, 1000000));
    EXPECT_EQ(draw(0, 1000000), draw(0, 1000000)) << "same tick, same value";
    EXPECT_EQ(draw(-50, 50), expected(-50, 50));
    EXPECT_EQ(draw(INT32_MIN, INT32_MAX), expected(INT32_MIN, INT32_MAX)) << "the full range";
    clock.AdvanceTicks(1);
    EXPECT_EQ(draw(0, 1000000), expected(0, 1000000));
    EXPECT_EQ(send(math(), M::Q_GETRANDOMINTEGERAUX, {integer(5), integer(4)}).code, qel::kRuntimeFailure);
}

// Rectangles as x, y, width, height in 16 bits; touching edges share no area.
// (Named objects are fixed: the module's qel code works on instances of cMW_Math.)
TEST_F(StringsTest, Intersection) {
    roots[0] = make(M::Q_CMW_MATH);
    for (uint16_t field : {M::Q_INTERSECT_X, M::Q_INTERSECT_Y, M::Q_INTERSECT_W, M::Q_INTERSECT_H})
        setFieldOf(roots[0], field, integer(-1));
    auto intersect = [&](std::initializer_list<int32_t> numbers) {
        std::vector<Arg> arguments;
        for (int32_t number : numbers)
            arguments.push_back(integer(number));
        return answer(roots[0], M::Q_INTERSECT, arguments);
    };
    auto fields = [&] {
        std::vector<Value> values;
        for (uint16_t field : {M::Q_INTERSECT_X, M::Q_INTERSECT_Y, M::Q_INTERSECT_W, M::Q_INTERSECT_H})
            values.push_back(fieldOf(roots[0], field));
        return values;
    };
    auto integers = [](std::initializer_list<int32_t> numbers) {
        std::vector<Value> values;
        for (int32_t number : numbers)
            values.push_back(qel::makeInteger(number));
        return values;
    };
    EXPECT_EQ(intersect({0, 0, 10, 10, 10, 0, 10, 10}), gqFalse);
    EXPECT_EQ(fields(), integers({-1, -1, -1, -1}));
    EXPECT_EQ(intersect({32767, 0, 1, 10, 0, 0, 10, 10}), gqFalse) << "a right edge wrapped in 16 bits";
    EXPECT_EQ(intersect({0, 0, 10, 10, 5, 5, 10, 10}), gqTrue);
    EXPECT_EQ(fields(), integers({5, 5, 5, 5}));
    EXPECT_EQ(intersect({65536 + 2, 3, 4, 4, 0, 0, 100, 100}), gqTrue) << "coordinates taken as 16 bits";
    EXPECT_EQ(fields(), integers({2, 3, 4, 4}));
}

TEST_F(StringsTest, SquareRoots) {
    auto root = [&](float value) {
        Value answer = this->answer(math(), M::Q_SQRT, {real(value)});
        EXPECT_EQ(answer.tag, qel::kTagReal);
        return std::bit_cast<float>(answer.payload);
    };
    EXPECT_EQ(root(6.25f), 2.5f);
    EXPECT_EQ(root(0.0f), 0.0f);
    EXPECT_TRUE(std::isnan(root(-1.0f)));
    EXPECT_EQ(send(math(), M::Q_SQRT, {integer(4)}).code, qel::kRuntimeFailure);
}

// h = b0 rem m, then (32 h + c) rem m in wrapping 32-bit arithmetic; |h|. A modulus of 0
// raises.
TEST_F(StringsTest, HashValues) {
    struct Case {
        std::string text;
        int32_t modulus, hash;
    };
    const Case cases[] = {
        {"abc", 1000, 563},
        {"", 1000, 0},
        {"a", -7, 6},                                      // 97 rem -7 is 6
        {std::string(7, '\xFF'), INT32_MAX, 831284001},    // wraps twice on the way
        {std::string("ab\0cd", 5), 1000000, 97 * 32 + 98}, // stops at the first zero byte
        {"z", INT32_MIN, 122},
    };
    for (const Case& test : cases)
        EXPECT_EQ(answer(strings(), M::Q_GETHASHVALUEAUX, {text(test.text), integer(test.modulus)}),
                  qel::makeInteger(test.hash))
            << test.text;
    EXPECT_EQ(send(strings(), M::Q_GETHASHVALUEAUX, {text("abc"), integer(0)}).code, qel::kRuntimeFailure);
}

// Case changes and code pages over the bytes, each answer up to the first zero byte.
TEST_F(StringsTest, ByteConversions) {
    struct Case {
        uint16_t message;
        std::string in, out;
    };
    const Case cases[] = {
        {M::Q_LOWERCASEAUX, "\xC0\x42\xD7", "\xE0\x62\xD7"},
        {M::Q_LOWERCASEAUX, "\xDE\xDF\x5B", "\xFE\xDF\x5B"},
        {M::Q_UPPERCASEAUX, "\xE0\xF7\xFF", "\xC0\xF7\xFF"},
        {M::Q_UPPERCASEAUX, std::string("ab\0cd", 5), "AB"},
        {M::Q_MACTOWIN, "\x80\xDB\x8E\xA5", "\xC4\x80\xE9\x95"}, // Ä € é •
        {M::Q_WINTOMAC, "\xC4\x80\xE9\x95", "\x80\xDB\x8E\xA5"},
        {M::Q_MACTOWIN, "\xDE", "\xA4"}, // the fi ligature pairs with the currency sign
        {M::Q_MACTOWIN, "plain", "plain"},
        {M::Q_WINTOUTF, "\xE9", "\xC3\xA9"},
        {M::Q_WINTOUTF, "a\x80\xFF", "a\xC2\x80\xC3\xBF"},
        {M::Q_WINTOUTF, "", ""},
        {M::Q_UTFTOWIN, "\xC3\xA9", "\xE9"},
        {M::Q_UTFTOWIN, "\xE2\x82\xAC", "\xAC"}, // U+20AC keeps its low byte
        {M::Q_UTFTOWIN, "a\xC4\x80z", "a"},      // U+0100's low byte is zero: the end
        {M::Q_UTFTOWIN, "", ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(textAnswer(strings(), test.message, {text(test.in)}), test.out) << test.in;
    EXPECT_EQ(send(strings(), M::Q_LOWERCASEAUX, {integer(1)}).code, qel::kRuntimeFailure);
}

// Runs of delimiter bytes separate tokens; none is empty. A tokenization started from inside
// TOKENLISTAPPENDAUX runs to its end without disturbing the one that sent it.
TEST_F(StringsTest, Tokenizer) {
    struct Case {
        std::string text, delimiters;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {",a,,b,", ",", {"a", "b"}},
        {"one two;three", " ;", {"one", "two", "three"}},
        {",,,", ",", {}},
        {"", ",", {}},
        {"abc", "", {"abc"}},
    };
    for (const Case& test : cases) {
        roots[0] = make(M::Q_CMW_STRING);
        EXPECT_EQ(answer(roots[0], M::Q_TOKENIZEAUX, {text(test.text), text(test.delimiters)}), gqVoid);
        EXPECT_EQ(textsOf(fieldOf(roots[0], M::Q_TOKENLIST)), test.tokens) << test.text;
    }
    roots[0] = makeScripted("cNestedTokens");
    answer(roots[0], M::Q_TOKENIZEAUX, {text("x-y,z,p-q-r"), text(",")});
    EXPECT_EQ(textsOf(fieldOf(roots[0], M::Q_TOKENLIST)),
              (std::vector<std::string>{"x-y", "x", "y", "z", "p-q-r", "p", "q", "r"}));
}

} // namespace
