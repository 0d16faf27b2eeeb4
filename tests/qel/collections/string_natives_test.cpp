// STRING natives through call frames: answers, in-place changes, and refused positions,
// counts, sizes and moduli; each table also runs with a collection at every allocation.

#include "natives_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Runs each STRING native through the fixture's call(), which answers a raise code, and then looks
// at `answered` for results or `selfAfter` for changes made in the receiver. Two tables carry most
// cases: one lists calls that must succeed with a given answer, the other calls that must end in
// kRuntimeFailure. The remaining tests cover in-place changes, the conversion between strings and
// character arrays, and permanent strings under the writer lock. The bool parameter sets heap
// stress in SetUp, so every test body runs in both modes.
class StringNatives : public NativesFixture, public ::testing::WithParamInterface<bool> {
  protected:
    // This override hides the base SetUp, so the base must be called by name; stress is set only
    // after it has run.
    void SetUp() override {
        NativesFixture::SetUp();
        setHeapStress(GetParam());
    }
};

// One table type serves both kinds of table. The table of refused calls fills `expected` only
// because the field has no default, and its loop reads just the raise code. `text` defaults to
// empty, so only rows with a string answer give it.
struct Row {
    const char* name;
    NativeFunction native;
    std::string self;
    std::vector<Arg> arguments;
    Value expected; // tag -99: expect the STRING `text`
    std::string text = {};
};

// A marker, not an answer: the loop compares its tag alone, so the payload 0 means nothing.
constexpr Value kText{-99, 0};

// Builds the expected REAL from the float's exact bits. The copy through memcpy avoids reading a
// float through an integer pointer, which the language leaves undefined. Answers are therefore
// compared bit for bit, without a tolerance.
Value real(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return makeValue(kTagReal, bits);
}

TEST_P(StringNatives, AnswerTable) {
    using A = Arg;
    // Positions count from 1: "lo" is found at 4 in "hello", 0 means not found, and a start of
    // length + 1 is still allowed. Rationals are scaled by 65536, so "1:4" gives 65536 / 4 =
    // 16384, and "2:0" gives 131072, as if the denominator were 1. The hash of "ab" is 97 * 2 + 98
    // = 292. The byte 0xFF counts as -1, which without its sign bit is 0x7FFFFFFF, or 647 modulo
    // 1000. Strings holding a NUL give their length, since the plain constructor would stop there.
    const Row rows[] = {
        {"compare empty", StringCompare, "", {A::string("")}, makeInteger(0)},
        {"compare empty first", StringCompare, "", {A::string("a")}, makeInteger(-1)},
        {"compare b a", StringCompare, "b", {A::string("a")}, makeInteger(1)},
        {"compare prefix", StringCompare, "ab", {A::string("abc")}, makeInteger(-1)},
        {"compare unsigned", StringCompare, "\xC3", {A::string("a")}, makeInteger(1)},
        {"count", StringCount, std::string("a\0b", 3), {}, makeInteger(3)},
        {"count characters", StringCountCharacters, "h\xC3\xA9\xF0\x9F\x98\x80", {}, makeInteger(3)},
        {"find", StringFind, "hello", {A::string("lo"), 1}, makeInteger(4)},
        {"find none after", StringFind, "hello", {A::string("lo"), 5}, makeInteger(0)},
        {"find past nul", StringFind, std::string("a\0bc", 4), {A::string("c"), 1}, makeInteger(4)},
        {"find at end", StringFind, "abc", {A::string("x"), 4}, makeInteger(0)},
        {"hash empty", StringHash, "", {7}, makeInteger(0)},
        {"hash", StringHash, "ab", {1000}, makeInteger((97 * 2 + 98) % 1000)},
        {"hash signed bytes",
         StringHash,
         "\xFF",
         {1000},
         makeInteger(static_cast<int32_t>(0x7FFFFFFFu % 1000))},
        {"merge", StringMerge, "ab", {A::string(std::string("c\0", 2))}, kText, std::string("abc\0", 4)},
        {"resize longer", StringResize, "abc", {5}, kText, std::string("abc\0\0", 5)},
        {"resize shorter", StringResize, "abc", {1}, kText, "a"},
        {"take", StringTake, "abcdef", {2, 3}, kText, "bcd"},
        {"take empty at end", StringTake, "abc", {4, 0}, kText, ""},
        {"to boolean", StringToBoolean, "TRUE", {}, gqTrue},
        {"to boolean false", StringToBoolean, "faLse", {}, gqFalse},
        {"to boolean other", StringToBoolean, "yes", {}, gqVoid},
        {"to character", StringToCharacter, "\xC3\xA9", {}, makeValue(kTagCharacter, 0xE9)},
        {"to character two", StringToCharacter, "ab", {}, gqVoid},
        {"to character empty", StringToCharacter, "", {}, gqVoid},
        {"to integer", StringToInteger, " 42abc", {}, makeInteger(42)},
        {"to integer negative", StringToInteger, "-7", {}, makeInteger(-7)},
        {"to integer saturates", StringToInteger, "99999999999", {}, makeInteger(INT32_MAX)},
        {"to integer none", StringToInteger, "x1", {}, gqVoid},
        {"to rational", StringToRational, "3", {}, makeValue(kTagRational, 196608)},
        {"to rational quarter", StringToRational, "1:4", {}, makeValue(kTagRational, 16384)},
        {"to rational zero denominator", StringToRational, "2:0", {}, makeValue(kTagRational, 131072)},
        {"to rational negative",
         StringToRational,
         "-3:4",
         {},
         makeValue(kTagRational, static_cast<uint32_t>(-49152))},
        {"to rational none", StringToRational, "abc", {}, gqVoid},
        {"to real", StringToReal, " 2.5x", {}, real(2.5f)},
        {"to real exponent", StringToReal, "-1e3", {}, real(-1000.0f)},
        {"to real none", StringToReal, ".", {}, gqVoid},
        {"to none", StringToNone, "abc", {}, gqVoid},
        {"to type", StringToType, "integer", {}, makeValue(kTagType, kernelOffset(basic(kTagInteger)))},
        {"to type none", StringToType, "NoSuchClass", {}, gqVoid},
        {"to message",
         StringToMessage,
         "Compare",
         {},
         makeValue(kTagMessage, kernelOffset(gqKernel->kernelMessages[23]))},
        {"to message none", StringToMessage, "NoSuchMessage", {}, gqVoid},
        {"to machine none", StringToMachine, "NoSuchProgram", {}, gqVoid},
    };
    for (const Row& row : rows) {
        // A raise ends the whole test here, because `answered` would then say nothing about the
        // row.
        ASSERT_EQ(call(row.native, Arg::string(row.self), row.arguments), kNoRaise) << row.name;
        // A string answer is an object whose payload is its place in memory, so its bytes are
        // compared instead of the value.
        if (row.expected.tag == kText.tag)
            EXPECT_EQ(textOf(answered), row.text) << row.name;
        else
            EXPECT_EQ(answered, row.expected)
                << row.name << " answered " << answered.tag << "/" << answered.payload;
    }
}

TEST_P(StringNatives, InPlaceChangesAndCharacters) {
    // Copies 3 bytes from position 1 to position 3, and the ranges overlap. The answer "ababcf"
    // needs the old bytes: a plain forward copy would read back the `a` it had just written and
    // give "ababaf".
    ASSERT_EQ(call(StringMunger, Arg::string("abcdef"), {1, 3, 3}), kNoRaise);
    EXPECT_EQ(textOf(selfAfter), "ababcf");
    // Two bytes at position 5 end exactly at the sixth and last byte, the furthest this
    // replacement can go without growing the string.
    ASSERT_EQ(call(StringReplace, Arg::string("abcdef"), {Arg::string("XY"), 5}), kNoRaise);
    EXPECT_EQ(textOf(selfAfter), "abcdXY");
    // Seven bytes hold three characters of 1, 2 and 4 bytes, so the array has one element for each
    // code point and not for each byte.
    ASSERT_EQ(call(StringToCharacters, Arg::string("a\xC3\xA9\xF0\x9F\x98\x80"), {}), kNoRaise);
    EXPECT_EQ(elementsOf(answered), (std::vector<uint32_t>{'a', 0xE9, 0x1F600}));
    // The elements alone would look the same in another integer array, so the class is checked as
    // well.
    EXPECT_EQ(headerOf(answered)->objectClass, basic(kClassCharacters));
    ASSERT_EQ(call(CharactersToString, Arg::integers({'a', 0xE9, 0x1F600}, kClassCharacters), {}), kNoRaise);
    EXPECT_EQ(textOf(answered), "a\xC3\xA9\xF0\x9F\x98\x80");
    // An empty array is valid input and gives an empty string, neither void nor a raise.
    ASSERT_EQ(call(CharactersToString, Arg::integers({}, kClassCharacters), {}), kNoRaise);
    EXPECT_EQ(textOf(answered), "");
}

TEST_P(StringNatives, BadArgumentsRaiseRuntimeFailure) {
    using A = Arg;
    // A range may end at the last byte at most: taking 3 from position 2 of "abc" would end at 4.
    // With a count of INT32_MAX, position plus count no longer fits 32 bits, so a bounds check
    // must not rely on that sum. The bytes C1 81 would decode to 65, `A`, which has a one-byte
    // form, so they are refused as over-long.
    const Row rows[] = {
        {"find start 0", StringFind, "abc", {A::string("a"), 0}, gqVoid},
        {"find start past end", StringFind, "abc", {A::string("a"), 5}, gqVoid},
        {"find pattern not a string", StringFind, "abc", {7, 1}, gqVoid},
        {"hash zero modulus", StringHash, "abc", {0}, gqVoid},
        {"hash negative modulus", StringHash, "abc", {-3}, gqVoid},
        {"munger source out", StringMunger, "abc", {2, 1, 3}, gqVoid},
        {"munger target out", StringMunger, "abc", {1, 2, 3}, gqVoid},
        {"munger negative count", StringMunger, "abc", {1, 1, -1}, gqVoid},
        {"replace past end", StringReplace, "abc", {A::string("xy"), 3}, gqVoid},
        {"replace position 0", StringReplace, "abc", {A::string("x"), 0}, gqVoid},
        {"resize negative", StringResize, "abc", {-1}, gqVoid},
        {"take past end", StringTake, "abc", {2, 3}, gqVoid},
        {"take negative count", StringTake, "abc", {1, -1}, gqVoid},
        {"take huge count", StringTake, "abc", {2, INT32_MAX}, gqVoid},
        {"take missing argument", StringTake, "abc", {1}, gqVoid},
        {"merge with an array", StringMerge, "abc", {A::array({1})}, gqVoid},
        {"count bad utf-8", StringCountCharacters, "a\xC3", {}, gqVoid},
        {"count over-long", StringCountCharacters, "\xC1\x81", {}, gqVoid},
        {"to character bad utf-8", StringToCharacter, "\xFF", {}, gqVoid},
        {"to characters bad utf-8", StringToCharacters, "ab\x80", {}, gqVoid},
    };
    for (const Row& row : rows)
        EXPECT_EQ(call(row.native, Arg::string(row.self), row.arguments), kRuntimeFailure) << row.name;
    // 0xD800 is a surrogate, which has no UTF-8 form. The next value, 0x80000000, is negative when
    // read as signed, so a signed test against the upper limit alone would let it through.
    EXPECT_EQ(call(CharactersToString, Arg::integers({0xD800}, kClassCharacters), {}), kRuntimeFailure);
    EXPECT_EQ(call(CharactersToString, Arg::integers({0x80000000u}, kClassCharacters), {}), kRuntimeFailure);
}

TEST_P(StringNatives, PermanentStringsChangeOnlyUnderTheWriterLock) {
    // Four bytes hold "abc" and its closing NUL; the string lives in the kernel heap and is passed
    // to the natives as an object value.
    void* data = fqAllocateKernelHeap(4, basic(kClassString));
    std::memcpy(data, "abc", 4);
    Value permanent = makeValue(kTagObject, kernelOffset(data));
    EXPECT_EQ(call(StringReplace, permanent, {Arg::string("x"), 1}), kNoRaise);
    EXPECT_EQ(std::string(static_cast<char*>(data)), "xbc");
    // The first replacement succeeded while the fixture's holder was in place. Without a holder
    // the same kind of call must fail, although its position and size are in range.
    clearKernelWriterHolder();
    EXPECT_EQ(call(StringReplace, permanent, {Arg::string("y"), 1}), kRuntimeFailure);
    EXPECT_EQ(call(StringMunger, permanent, {1, 2, 1}), kRuntimeFailure);
    // Both refusals must come before any byte is written, so the text is still that of the first
    // replacement.
    EXPECT_EQ(std::string(static_cast<char*>(data)), "xbc");
    // Undoes the clear above before the test leaves.
    setKernelWriterHolder(machine);
}

// The generator turns the parameter into a readable suffix, so a failure shows whether it needed
// the stress mode.
INSTANTIATE_TEST_SUITE_P(Collector, StringNatives, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Stress" : "Plain"; });

} // namespace
