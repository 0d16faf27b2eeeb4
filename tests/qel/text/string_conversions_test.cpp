// Conversions between qel STRING and CHARACTER values and a native's text: buffer-fit
// tables, length-prefixed limits, long text through both scratch paths, characters,
// wrong accumulator kinds and the string and vector locks.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "text_fixture.h"

using namespace qel;
using qel::testing::bytes;
using qel::testing::kNoRaise;

namespace {

// Checks text going from a native's buffers into the machine's accumulator and back out again. The
// fqFrom calls leave a STRING or CHARACTER in the accumulator, and the fqTo calls read it and
// answer how much they wrote. A wrong size, kind or script raises kRuntimeFailure, which raised
// turns into a plain code to compare. The lock tests at the end also use the machine's stack and
// collectCount, which is 1 at rest and drops while a string or vector is pinned.
class StringConversions : public qel::testing::TextFixture {
  public:
    // The converters are shut down while the fixture's machine and memory still exist; the base
    // class takes those down afterwards.
    void TearDown() override {
        fqTerminateUnicode();
        TextFixture::TearDown();
    }
};

const std::string kTradeMark = bytes({0xE2, 0x84, 0xA2});

// One row of a buffer-fit table: a writer of the accumulator's text, the text, the
// buffer size, and the answer expected (or kRuntimeFailure).
struct FitCase {
    const char* name;
    std::function<int32_t(Machine*, char*, int32_t)> write;
    std::string text;
    int32_t size;
    int32_t expected;        // answer, or -1 when the call must raise
    // Its length also tells the test where the untouched part of the buffer must begin.
    std::string expectedOut; // the bytes at the front of the buffer
};

TEST_F(StringConversions, BufferFitTable) {
    // These lambdas give nine native calls one signature, so a single loop can run them all. The
    // script forms are fixed to script 0, and the Pascal forms cast to unsigned bytes.
    auto cString = [](Machine* m, char* b, int32_t s) { return fqToCString(m, b, s); };
    auto pascal = [](Machine* m, char* b, int32_t s) {
        return fqToPascalString(m, reinterpret_cast<unsigned char*>(b), s);
    };
    auto plain = [](Machine* m, char* b, int32_t s) { return fqToString(m, b, s); };
    auto romanC = [](Machine* m, char* b, int32_t s) { return fqToScriptCString(m, 0, b, s); };
    auto romanPascal = [](Machine* m, char* b, int32_t s) {
        return fqToScriptPascalString(m, 0, reinterpret_cast<unsigned char*>(b), s);
    };
    auto roman = [](Machine* m, char* b, int32_t s) { return fqToScriptString(m, 0, b, s); };
    auto systemC = [](Machine* m, char* b, int32_t s) { return fqToSystemCString(m, b, s); };
    auto systemPascal = [](Machine* m, char* b, int32_t s) {
        return fqToSystemPascalString(m, reinterpret_cast<unsigned char*>(b), s);
    };
    auto system = [](Machine* m, char* b, int32_t s) { return fqToSystemString(m, b, s); };
    const std::string tm = "a" + kTradeMark; // 4 UTF-8 bytes, 2 Mac Roman bytes
    // A C string needs one byte more than its text for the closing zero, a Pascal string one more
    // for its length, and a plain string none. So "abc" needs 4, 4 and 3 bytes, while tm needs 3,
    // 3 and 2 in Mac Roman and 5, 5 and 4 in the system encoding. The "one short" rows take one
    // byte away and must raise rather than cut the text.
    const FitCase cases[] = {
        {"C empty into 1", cString, "", 1, 1, bytes({0})},
        {"C empty into 0", cString, "", 0, -1, ""},
        {"C exact", cString, "abc", 4, 4, bytes({'a', 'b', 'c', 0})},
        {"C one short", cString, "abc", 3, -1, ""},
        {"Pascal three bytes", pascal, "abc", 4, 4, bytes({3, 'a', 'b', 'c'})},
        {"Pascal one short", pascal, "abc", 3, -1, ""},
        {"Pascal empty", pascal, "", 1, 1, bytes({0})},
        {"plain exact", plain, "abc", 3, 3, "abc"},
        {"plain one short", plain, "abc", 2, -1, ""},
        {"plain empty into 0", plain, "", 0, 0, ""},
        {"script C exact", romanC, tm, 3, 3, bytes({'a', 0xAA, 0})},
        {"script C one short", romanC, tm, 2, -1, ""},
        {"script Pascal", romanPascal, tm, 3, 3, bytes({2, 'a', 0xAA})},
        {"script Pascal one short", romanPascal, tm, 2, -1, ""},
        {"script exact", roman, tm, 2, 2, bytes({'a', 0xAA})},
        {"script one short", roman, tm, 1, -1, ""},
        {"system C exact", systemC, tm, 5, 5, tm + bytes({0})},
        {"system C one short", systemC, tm, 4, -1, ""},
        {"system Pascal", systemPascal, tm, 5, 5, bytes({4}) + tm},
        {"system exact", system, tm, 4, 4, tm},
        {"system one short", system, tm, 3, -1, ""},
        {"negative size", plain, "", -1, -1, ""},
    };
    for (const FitCase& c : cases) {
        setString(c.text);
        // The filler 0x55 shows which bytes were left alone. The buffer is far larger than the
        // size passed in, so a write beyond that size lands in memory the test owns.
        std::string buffer(300, '\x55');
        // -2 matches no row's expected value, so an answer that was never assigned cannot pass.
        int32_t answer = -2;
        int32_t code = raised([&] { answer = c.write(machine, buffer.data(), c.size); });
        // After a raise the contents of the buffer are not checked, only the code.
        if (c.expected < 0) {
            EXPECT_EQ(code, kRuntimeFailure) << c.name;
            continue;
        }
        ASSERT_EQ(code, kNoRaise) << c.name;
        EXPECT_EQ(answer, c.expected) << c.name;
        EXPECT_EQ(buffer.substr(0, c.expectedOut.size()), c.expectedOut) << c.name;
        // In "C exact" the answer covers bytes 0 to 3, so byte 4 must still hold the filler.
        EXPECT_EQ(buffer[c.expectedOut.size()], '\x55') << c.name << ": wrote past its answer";
    }
}

// The length byte holds at most 255, so the largest result is 1 + 255 = 256 bytes. One more byte
// of text must raise even when the buffer has room for it.
TEST_F(StringConversions, PascalResultsStopAt255Bytes) {
    unsigned char buffer[300];
    setString(std::string(255, 'x'));
    EXPECT_EQ(fqToPascalString(machine, buffer, 256), 256);
    EXPECT_EQ(buffer[0], 255);
    EXPECT_EQ(fqToSystemPascalString(machine, buffer, 300), 256);
    EXPECT_EQ(fqToScriptPascalString(machine, 0, buffer, 256), 256);
    EXPECT_EQ(buffer[255], 'x');

    setString(std::string(256, 'x'));
    EXPECT_EQ(raised([&] { fqToPascalString(machine, buffer, 256); }), kRuntimeFailure);
    EXPECT_EQ(raised([&] { fqToPascalString(machine, buffer, 300); }), kRuntimeFailure);
    EXPECT_EQ(raised([&] { fqToSystemPascalString(machine, buffer, 300); }), kRuntimeFailure);
    EXPECT_EQ(raised([&] { fqToScriptPascalString(machine, 0, buffer, 300); }), kRuntimeFailure);
    // The C form has no length byte, so the same 256 bytes fit with their closing zero in 257.
    EXPECT_EQ(fqToCString(machine, reinterpret_cast<char*>(buffer), 257), 257);

    // 255 Mac Roman bytes made from 765 UTF-8 bytes still fit a length byte.
    std::string marks;
    for (int i = 0; i < 255; ++i)
        marks += kTradeMark;
    // The limit applies to the converted text, not to the UTF-8 held in the accumulator.
    setString(marks);
    EXPECT_EQ(fqToScriptPascalString(machine, 0, buffer, 300), 256);
    EXPECT_EQ(buffer[255], 0xAA);
    // One more mark makes 256 Mac Roman bytes, which the length byte cannot express.
    setString(marks + kTradeMark);
    EXPECT_EQ(raised([&] { fqToScriptPascalString(machine, 0, buffer, 300); }), kRuntimeFailure);
}

TEST_F(StringConversions, PlainBytesIntoQel) {
    // A length of 0 gives an empty string whatever the pointer refers to.
    fqFromString(machine, "ignored", 0);
    EXPECT_EQ(accumulatorText(), "");
    // The length decides where the text ends, so the zero in the middle is kept as an ordinary
    // byte.
    fqFromString(machine, "ab\0c", 4);
    EXPECT_EQ(accumulatorText(), std::string("ab\0c", 4));
    fqFromCString(machine, "hello");
    EXPECT_EQ(accumulatorText(), "hello");
    // The leading 3 takes x, y and z; the w after them must not appear in the result.
    const unsigned char pascal[] = {3, 'x', 'y', 'z', 'w'};
    fqFromPascalString(machine, pascal);
    EXPECT_EQ(accumulatorText(), "xyz");
    // A negative length and a null pointer raise instead of being read as empty text.
    EXPECT_EQ(raised([&] { fqFromString(machine, "a", -1); }), kRuntimeFailure);
    EXPECT_EQ(raised([&] { fqFromString(machine, nullptr, 2); }), kRuntimeFailure);
    EXPECT_EQ(raised([&] { fqFromCString(machine, nullptr); }), kRuntimeFailure);
    EXPECT_EQ(raised([&] { fqFromPascalString(machine, nullptr); }), kRuntimeFailure);
}

TEST_F(StringConversions, EncodedTextIntoQel) {
    fqFromScriptCString(machine, 0, "\xAA\xDB");
    EXPECT_EQ(accumulatorText(), kTradeMark + bytes({0xE2, 0x82, 0xAC}));
    const unsigned char pascal[] = {2, 'a', 0xAA};
    fqFromScriptPascalString(machine, 0, pascal);
    EXPECT_EQ(accumulatorText(), "a" + kTradeMark);
    // In script 1 these two bytes form one character, which becomes three bytes of UTF-8.
    fqFromScriptString(machine, 1, "\x93\xFA", 2);
    EXPECT_EQ(accumulatorText(), bytes({0xE6, 0x97, 0xA5}));
    fqFromSystemCString(machine, "caf\xC3\xA9");
    EXPECT_EQ(accumulatorText(), "caf\xC3\xA9");
    const unsigned char systemPascal[] = {2, 0xC3, 0xA9};
    fqFromSystemPascalString(machine, systemPascal);
    EXPECT_EQ(accumulatorText(), "\xC3\xA9");
    fqFromSystemString(machine, "xyz", 2);
    EXPECT_EQ(accumulatorText(), "xy");
    // 0xD83D and 0xDE00 pair up to U+1F600, which takes four UTF-8 bytes. The final 0xDC00 has no
    // partner and becomes U+FFFD.
    const uint16_t units[] = {'A', 0xE9, 0xD83D, 0xDE00, 0xDC00};
    fqFromUnicodeString(machine, units, 5);
    EXPECT_EQ(accumulatorText(), bytes({'A', 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 0xEF, 0xBF, 0xBD}));
    EXPECT_EQ(raised([&] { fqFromUnicodeString(machine, units, -1); }), kRuntimeFailure);
    EXPECT_EQ(raised([&] { fqFromScriptString(machine, 99, "a", 1); }), kRuntimeFailure);
}

// Mac Roman text whose UTF-8 form is three times as long converts whole, both when it
// fits the free stack and when it needs a system buffer.
TEST_F(StringConversions, LongScriptTextTakesBothScratchPaths) {
    // The stack grows down towards stackLimit, so the slots between the two are free; the product
    // turns them into bytes.
    size_t freeStack = static_cast<size_t>(machine->stack - machine->stackLimit) * sizeof(Value);
    // Every 0xAA grows to three bytes, so a quarter of the free stack needs about three quarters
    // of it and fits. A third lands right at the edge, a half needs one and a half times the
    // space, and the last length exceeds the stack even before conversion.
    for (size_t length : {freeStack / 4, freeStack / 3, freeStack / 2, freeStack + 1000}) {
        std::string roman(length, static_cast<char>(0xAA));
        // One different character in the middle breaks the repeating pattern, so text that was
        // shifted or joined wrongly does not compare equal.
        roman[length / 2] = 'm';
        fqFromScriptString(machine, 0, roman.data(), static_cast<int32_t>(length));
        std::string expected;
        for (size_t i = 0; i < length; ++i)
            expected += i == length / 2 ? std::string("m") : kTradeMark;
        EXPECT_EQ(accumulatorText(), expected) << length;
        // Converting back gives one byte per character again, which is the length started with.
        EXPECT_EQ(fqToScriptStringSize(machine, 0), static_cast<int32_t>(length));
    }
    // Each unit 0x2122 becomes three UTF-8 bytes, so this text is three times the free stack. The
    // Unicode size below counts 16-bit units, not bytes, and so equals the number of units passed
    // in.
    std::vector<uint16_t> units(freeStack, 0x2122);
    fqFromUnicodeString(machine, units.data(), static_cast<int32_t>(units.size()));
    EXPECT_EQ(fqToStringSize(machine), static_cast<int32_t>(freeStack * 3));
    EXPECT_EQ(fqToUnicodeStringSize(machine), static_cast<int32_t>(freeStack));
}

TEST_F(StringConversions, SizesOfEachForm) {
    // The text takes 1 + 3 + 4 + 1 = 9 bytes, the last being a lead byte with nothing after it.
    setString("a" + kTradeMark + bytes({0xF0, 0x9F, 0x98, 0x80, 0xC3}));
    EXPECT_EQ(fqToStringSize(machine), 9);
    EXPECT_EQ(fqToSystemStringSize(machine), 9);
    EXPECT_EQ(fqToScriptStringSize(machine, 0), 4); // a, trade mark, "?" for the emoji and the bad byte
    EXPECT_EQ(fqToUnicodeStringSize(machine), 5);   // the emoji takes a surrogate pair
    uint16_t units[5];
    EXPECT_EQ(fqToUnicodeString(machine, units, 5), 5);
    // Units 0 and 1 are the letter and the trade mark, so the surrogate pair fills 2 and 3, and
    // the bad byte becomes U+FFFD in unit 4.
    EXPECT_EQ(units[2], 0xD83D);
    EXPECT_EQ(units[4], 0xFFFD);
    // The capacity is counted in units, so 4 is one short of the 5 needed.
    EXPECT_EQ(raised([&] { fqToUnicodeString(machine, units, 4); }), kRuntimeFailure);
    char roman[4];
    EXPECT_EQ(fqToScriptString(machine, 0, roman, 4), 4);
    EXPECT_EQ(std::string(roman, 4), bytes({'a', 0xAA, '?', '?'}));
}

TEST_F(StringConversions, CharactersBothWays) {
    // The accumulator receives the character's code point, not its encoded bytes: 0xAA in Mac
    // Roman arrives as 0x2122.
    fqFromScriptCharacter(machine, 0, "\xAA", 1);
    EXPECT_EQ(machine->accumulator, makeValue(kTagCharacter, 0x2122));
    fqFromScriptCharacter(machine, 1, "\x93\xFA", 2);
    EXPECT_EQ(machine->accumulator, makeValue(kTagCharacter, 0x65E5));
    fqFromSystemCharacter(machine, "\xC3\xA9", 2);
    EXPECT_EQ(machine->accumulator, makeValue(kTagCharacter, 0xE9));
    // An invalid byte still counts as one character and is replaced by U+FFFD instead of raising.
    fqFromSystemCharacter(machine, "\xFF", 1);
    EXPECT_EQ(machine->accumulator, makeValue(kTagCharacter, 0xFFFD));
    // The bytes must make exactly one character, so two letters, two Mac Roman marks and an empty
    // text all raise.
    EXPECT_EQ(raised([&] { fqFromSystemCharacter(machine, "ab", 2); }), kRuntimeFailure);
    EXPECT_EQ(raised([&] { fqFromScriptCharacter(machine, 0, "\xAA\xAA", 2); }), kRuntimeFailure);
    EXPECT_EQ(raised([&] { fqFromSystemCharacter(machine, "", 0); }), kRuntimeFailure);

    char out[4] = {};
    machine->accumulator = makeValue(kTagCharacter, 0x20AC);
    EXPECT_EQ(fqToScriptCharacter(machine, 0, out, 1), 1);
    EXPECT_EQ(out[0], '\xDB');
    EXPECT_EQ(fqToSystemCharacter(machine, out, 3), 3);
    EXPECT_EQ(std::string(out, 3), bytes({0xE2, 0x82, 0xAC}));
    // The euro sign needs three bytes in the system encoding, so a buffer of two raises even
    // though Mac Roman needs only one.
    EXPECT_EQ(raised([&] { fqToSystemCharacter(machine, out, 2); }), kRuntimeFailure);
    machine->accumulator = makeValue(kTagCharacter, 0x65E5);
    EXPECT_EQ(fqToScriptCharacter(machine, 1, out, 2), 2);
    EXPECT_EQ(std::string(out, 2), "\x93\xFA");
    EXPECT_EQ(raised([&] { fqToScriptCharacter(machine, 1, out, 1); }), kRuntimeFailure);
    // 0xD800 is half of a surrogate pair and has no valid UTF-8 form, so it raises although its
    // tag is right.
    machine->accumulator = makeValue(kTagCharacter, 0xD800);
    EXPECT_EQ(raised([&] { fqToSystemCharacter(machine, out, 4); }), kRuntimeFailure);
    // 65 is also the code of the letter A, but the tag decides and an INTEGER is not accepted as a
    // CHARACTER.
    machine->accumulator = makeInteger(65);
    EXPECT_EQ(raised([&] { fqToSystemCharacter(machine, out, 4); }), kRuntimeFailure);
}

TEST_F(StringConversions, WrongAccumulatorKindsRaise) {
    char out[16];
    // Even a subclass of STRING is refused, so the calls look for the STRING class itself and not
    // for what it inherits.
    ClassRecord* subclass = makeClass("TEXTSUB");
    fqCreateParent(subclass, basic(kClassString));
    // Stored as functions so that each value is made just before its checks, leaving the
    // accumulator set to the kind under test.
    const std::pair<const char*, std::function<void()>> makers[] = {
        {"INTEGER", [&] { machine->accumulator = makeInteger(3); }},
        {"NONE", [&] { machine->accumulator = gqVoid; }},
        {"VECTOR", [&] { fqCreateVector(machine, basic(kClassVector), 8, nullptr); }},
        {"ARRAY", [&] { fqCreateArray(machine, 2, nullptr); }},
        {"STRING subclass", [&] { fqCreateVector(machine, subclass, 4, "abc"); }},
    };
    for (const auto& [name, make] : makers) {
        make();
        EXPECT_EQ(raised([&] { fqToCString(machine, out, 16); }), kRuntimeFailure) << name;
        EXPECT_EQ(raised([&] { fqToStringSize(machine); }), kRuntimeFailure) << name;
        EXPECT_EQ(raised([&] { fqToUnicodeStringSize(machine); }), kRuntimeFailure) << name;
        EXPECT_EQ(raised([&] { fqToScriptString(machine, 0, out, 16); }), kRuntimeFailure) << name;
        EXPECT_EQ(raised([&] { fqLockString(machine); }), kRuntimeFailure) << name;
        // A refused lock must leave the count as it was. If it stayed lowered, collections would
        // remain blocked with no unlock to match.
        EXPECT_EQ(machine->collectCount, 1) << name;
    }
    // The vector lock is as strict as the string lock: it takes neither an ARRAY nor a STRING.
    fqCreateArray(machine, 2, nullptr);
    EXPECT_EQ(raised([&] { fqLockVector(machine); }), kRuntimeFailure);
    setString("abc");
    EXPECT_EQ(raised([&] { fqLockVector(machine); }), kRuntimeFailure);
    EXPECT_EQ(machine->collectCount, 1);
}

TEST_F(StringConversions, LockedStringsStayInPlaceUntilEveryUnlock) {
    // The next call replaces this string in the accumulator, so nothing refers to it any more. It
    // leaves a gap in front of "kept" for a later collection to close.
    fqFromCString(machine, "garbage in front");
    fqFromCString(machine, "kept");
    // The stack slot keeps the string alive and is updated when it moves, so top() tells where the
    // string is now.
    push(machine->accumulator);
    char* first = fqLockString(machine);
    EXPECT_STREQ(first, "kept");
    // Locks are counted: a second lock answers the same address and needs its own unlock.
    char* second = fqLockString(machine);
    EXPECT_EQ(first, second);
    fqCollectMachineHeaps(machine);
    EXPECT_EQ(kernelPointer<char>(top().payload), first);
    fqUnlockString(machine);
    fqCollectMachineHeaps(machine);
    EXPECT_EQ(kernelPointer<char>(top().payload), first) << "one unlock of two must not allow a collection";
    fqUnlockString(machine);
    fqCollectMachineHeaps(machine);
    EXPECT_NE(kernelPointer<char>(top().payload), first) << "the string should slide over the garbage";
    EXPECT_STREQ(kernelPointer<char>(top().payload), "kept");
    // Both locks have been given back, so a third unlock has no partner and raises.
    EXPECT_EQ(raised([&] { fqUnlockString(machine); }), kRuntimeFailure);
}

TEST_F(StringConversions, VectorLocksAcceptTheVectorClasses) {
    // Runs through the class numbers from kClassVector to kClassReals, so each class in that range
    // must be accepted by the lock.
    for (int number = kClassVector; number <= kClassReals; ++number) {
        const int32_t elements[] = {7, 8};
        // The size is given in bytes: two int32_t elements make 8, and data[1] reads the second of
        // them back through the locked address.
        fqCreateVector(machine, basic(number), sizeof elements, elements);
        auto* data = static_cast<int32_t*>(fqLockVector(machine));
        EXPECT_EQ(data[1], 8) << number;
        // The lock lowers the count from 1 to 0 and the unlock restores it, so every pass starts
        // from the same state.
        EXPECT_EQ(machine->collectCount, 0);
        fqUnlockVector(machine);
        EXPECT_EQ(machine->collectCount, 1);
    }
}

} // namespace
