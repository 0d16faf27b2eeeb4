// UTF-8, UTF-16 and UCS-4: round trips of every scalar value, the encoded forms, invalid
// input decoding as U+FFFD without swallowing what follows, buffer capacities, and the
// raising wrappers of the native interface.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/unicode.h"
#include "text_fixture.h"

using namespace qel;
using namespace qel::text;
using qel::testing::bytes;

namespace {

// Checks the conversions between UTF-8, UTF-16 and UCS-4 at two levels: span functions that report
// a status and the units written, and machine-based fq functions that take byte lengths and raise
// on failure. Table tests convert each case and compare the result with both the expected text and
// the matching count function, so the two must agree on malformed input as well. Decoding replaces
// bad input with U+FFFD and goes on, while encoding a non-scalar code point stops with
// invalidInput. The span returned by asBytes only views the string, which must outlive it.
std::span<const uint8_t> asBytes(const std::string& text) {
    return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Every code point the text decodes to.
std::vector<char32_t> decodeAll(const std::string& text) {
    // One code point per input byte is the worst case: plain ASCII, or a run of bytes that are
    // each replaced. With that much room the status can't be outputFull.
    std::vector<char32_t> out(text.size());
    ConversionResult result = utf8ToUcs4(asBytes(text), out);
    EXPECT_EQ(result.status, ConversionStatus::complete);
    out.resize(result.written);
    // The count must match the conversion for malformed text too, because a caller sizes its
    // buffer from it.
    EXPECT_EQ(countUtf8AsUcs4(asBytes(text)), out.size());
    return out;
}

std::string encodeAll(const std::vector<char32_t>& codePoints) {
    // Four bytes is the longest UTF-8 form of a code point, so the output can't fill up; resize
    // then cuts the unused tail.
    std::string out(codePoints.size() * 4, '\0');
    ConversionResult result =
        ucs4ToUtf8(codePoints, std::span(reinterpret_cast<uint8_t*>(out.data()), out.size()));
    EXPECT_EQ(result.status, ConversionStatus::complete);
    out.resize(result.written);
    return out;
}

// ASSERT ends the test at the first bad value, which is printed in hex; EXPECT could report over a
// million failures.
TEST(UnicodeRoundTrip, EveryScalarValueThroughUtf8AndUtf16) {
    for (char32_t c = 0; c <= kLargestCodePoint; ++c) {
        // Surrogates are skipped because encodeUtf8 returns 0 for them, which the length check
        // below would take for a failure.
        if (!isScalarValue(c)) continue;
        uint8_t utf8[4];
        size_t length = encodeUtf8(c, utf8);
        ASSERT_GT(length, 0u) << std::hex << static_cast<uint32_t>(c);
        DecodedCharacter decoded = decodeUtf8(std::span<const uint8_t>(utf8, length));
        ASSERT_TRUE(decoded.valid) << std::hex << static_cast<uint32_t>(c);
        ASSERT_EQ(decoded.codePoint, c);
        ASSERT_EQ(decoded.length, length);

        uint16_t utf16[2];
        ConversionResult toUtf16 = utf8ToUtf16(std::span<const uint8_t>(utf8, length), utf16);
        ASSERT_EQ(toUtf16.status, ConversionStatus::complete);
        // Code points above 0xFFFF need a surrogate pair, so the two-unit array is an exact fit
        // for the longest result.
        ASSERT_EQ(toUtf16.written, c > 0xFFFF ? 2u : 1u);
        uint8_t back[4];
        // Only the written units go back in: for a code point up to 0xFFFF the second element of
        // utf16 was never set.
        ConversionResult toUtf8 = utf16ToUtf8(std::span<const uint16_t>(utf16, toUtf16.written), back);
        ASSERT_EQ(toUtf8.status, ConversionStatus::complete);
        ASSERT_EQ(toUtf8.written, length) << std::hex << static_cast<uint32_t>(c);
        ASSERT_EQ(std::memcmp(back, utf8, length), 0) << std::hex << static_cast<uint32_t>(c);
    }
}

TEST(UnicodeEncoding, KnownForms) {
    struct Case {
        char32_t codePoint;
        std::string utf8;
        std::vector<uint16_t> utf16;
    };
    // The rows sit on both sides of the points where the encoded length changes: 0x7FF takes two
    // bytes and 0x800 three, 0xFFFF three bytes and 0x10000 four. For a pair, 0x1F600 - 0x10000 =
    // 0xF600; its upper ten bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
    const Case cases[] = {
        {0x41, "A", {0x41}},
        {0xE9, bytes({0xC3, 0xA9}), {0xE9}},
        {0x7FF, bytes({0xDF, 0xBF}), {0x7FF}},
        {0x800, bytes({0xE0, 0xA0, 0x80}), {0x800}},
        {0x2122, bytes({0xE2, 0x84, 0xA2}), {0x2122}},
        {0xFFFF, bytes({0xEF, 0xBF, 0xBF}), {0xFFFF}},
        {0x10000, bytes({0xF0, 0x90, 0x80, 0x80}), {0xD800, 0xDC00}},
        {0x1F600, bytes({0xF0, 0x9F, 0x98, 0x80}), {0xD83D, 0xDE00}},
        {0x10FFFF, bytes({0xF4, 0x8F, 0xBF, 0xBF}), {0xDBFF, 0xDFFF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeAll({c.codePoint}), c.utf8) << std::hex << static_cast<uint32_t>(c.codePoint);
        std::vector<uint16_t> units(4);
        ConversionResult result = utf8ToUtf16(asBytes(c.utf8), units);
        units.resize(result.written);
        EXPECT_EQ(units, c.utf16) << std::hex << static_cast<uint32_t>(c.codePoint);
        // Each count is in units of the output form: for 0x10FFFF the first gives 2 and the second
        // 4.
        EXPECT_EQ(countUtf8AsUtf16(asBytes(c.utf8)), c.utf16.size());
        EXPECT_EQ(countUtf16AsUtf8(c.utf16), c.utf8.size());
    }
}

TEST(UnicodeEncoding, NonScalarCodePointsAreRefused) {
    for (char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0x7FFFFFFF},
                       char32_t{0xFFFFFFFF}}) {
        uint8_t out[8] = {};
        EXPECT_EQ(encodeUtf8(c, out), 0u) << std::hex << static_cast<uint32_t>(c);
        // The valid 'a' in front shows that output before the refused code point is kept: written
        // is 1, not 0.
        const char32_t input[] = {'a', c};
        ConversionResult result = ucs4ToUtf8(input, out);
        EXPECT_EQ(result.status, ConversionStatus::invalidInput);
        EXPECT_EQ(result.written, 1u);
        EXPECT_EQ(countUcs4AsUtf8(input).status, ConversionStatus::invalidInput);
    }
}

TEST(UnicodeDecoding, InvalidUtf8DecodesAsReplacementWithoutSwallowing) {
    constexpr char32_t R = kReplacementCharacter;
    struct Case {
        const char* name;
        std::string text;
        std::vector<char32_t> expected;
    };
    // One U+FFFD stands for the longest run of bytes that could still begin a valid character, and
    // decoding resumes at the byte that broke it. So E2 84 'B' gives one replacement and then 'B'.
    // In E0 80 AF the 80 may not follow E0, so each of the three bytes is replaced alone. ED A0 80
    // breaks in the same way, whereas ED 9F BF is the valid U+D7FF.
    const Case cases[] = {
        {"lone continuation", bytes({0x80, 'A'}), {R, 'A'}},
        {"continuation run", bytes({0x80, 0xBF, 0x80}), {R, R, R}},
        {"two-byte lead then ASCII", bytes({0xC3, 'A'}), {R, 'A'}},
        {"three-byte lead then ASCII", bytes({0xE2, 0x84, 'B'}), {R, 'B'}},
        {"four-byte lead then two-byte character", bytes({0xF0, 0x9F, 0xC3, 0xA9}), {R, 0xE9}},
        {"truncated two-byte at end", bytes({'x', 0xC3}), {'x', R}},
        {"truncated three-byte at end", bytes({0xE2, 0x84}), {R}},
        {"truncated four-byte at end", bytes({0xF0, 0x9F, 0x98}), {R}},
        {"over-long A (0xC1 0x81)", bytes({0xC1, 0x81}), {R, R}},
        {"over-long NUL (0xC0 0x80)", bytes({0xC0, 0x80}), {R, R}},
        {"over-long three-byte slash", bytes({0xE0, 0x80, 0xAF}), {R, R, R}},
        {"over-long four-byte", bytes({0xF0, 0x8F, 0xBF, 0xBF}), {R, R, R, R}},
        {"encoded high surrogate", bytes({0xED, 0xA0, 0x80}), {R, R, R}},
        {"encoded low surrogate", bytes({0xED, 0xBF, 0xBF, 'z'}), {R, R, R, 'z'}},
        {"last before surrogates", bytes({0xED, 0x9F, 0xBF}), {0xD7FF}},
        {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), {R, R, R, R}},
        {"lead 0xF5", bytes({0xF5, 0x80, 0x80, 0x80}), {R, R, R, R}},
        {"lead 0xF8 (five-byte form)", bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), {R, R, R, R, R}},
        {"0xFE and 0xFF", bytes({0xFE, 'a', 0xFF}), {R, 'a', R}},
        {"valid after invalid", bytes({0xE2, 0x28, 0xA1, 0xE2, 0x84, 0xA2}), {R, '(', R, 0x2122}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeAll(c.text), c.expected) << c.name;
        // This shortcut for validity fits the table as it stands: the only fully valid row holds a
        // single character. A row of several valid characters would need an expected flag of its
        // own.
        EXPECT_EQ(isValidUtf8(asBytes(c.text)), c.expected.size() == 1 && c.expected[0] != R) << c.name;
        std::vector<uint16_t> units(c.text.size() * 2);
        ConversionResult result = utf8ToUtf16(asBytes(c.text), units);
        units.resize(result.written);
        // Copying code points into 16-bit units works because no expected value here exceeds
        // 0xFFFF. A row with a higher one would need its surrogate pair spelled out.
        std::vector<uint16_t> expected16(c.expected.begin(), c.expected.end());
        EXPECT_EQ(units, expected16) << c.name;
    }
}

TEST(UnicodeDecoding, Utf16SurrogatesPairUpOrBecomeReplacement) {
    struct Case {
        const char* name;
        std::vector<uint16_t> units;
        std::string utf8;
    };
    // An unpaired surrogate becomes EF BF BD, the UTF-8 form of U+FFFD, and the unit after it is
    // decoded on its own. That is why the reversed pair gives two replacements and the 'b' after a
    // lone high surrogate survives.
    const Case cases[] = {
        {"pair", {0xD83D, 0xDE00}, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"lone high at end", {'a', 0xD83D}, bytes({'a', 0xEF, 0xBF, 0xBD})},
        {"lone high before ASCII", {0xD83D, 'b'}, bytes({0xEF, 0xBF, 0xBD, 'b'})},
        {"lone low", {0xDE00, 'c'}, bytes({0xEF, 0xBF, 0xBD, 'c'})},
        {"reversed pair", {0xDE00, 0xD83D}, bytes({0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD})},
    };
    for (const Case& c : cases) {
        std::string out(16, '\0');
        ConversionResult result =
            utf16ToUtf8(c.units, std::span(reinterpret_cast<uint8_t*>(out.data()), out.size()));
        ASSERT_EQ(result.status, ConversionStatus::complete) << c.name;
        out.resize(result.written);
        EXPECT_EQ(out, c.utf8) << c.name;
        EXPECT_EQ(countUtf16AsUtf8(c.units), c.utf8.size()) << c.name;
    }
}

TEST(UnicodeCapacity, ExactFitSucceedsOneShortStops) {
    // The four characters take 1 + 2 + 3 + 4 = 10 bytes in UTF-8, 1 + 1 + 1 + 2 = 5 units in
    // UTF-16 and 4 code points in UCS-4; the buffers below are exactly these sizes.
    std::string text = bytes({'a', 0xC3, 0xA9, 0xE2, 0x84, 0xA2, 0xF0, 0x9F, 0x98, 0x80});
    std::vector<char32_t> codePoints = decodeAll(text);
    std::vector<uint8_t> out(text.size());
    EXPECT_EQ(ucs4ToUtf8(codePoints, out).status, ConversionStatus::complete);
    // Nine bytes leave three after the first six, and a four-byte character is not split to use
    // them.
    ConversionResult shortBy1 = ucs4ToUtf8(codePoints, std::span(out).first(text.size() - 1));
    EXPECT_EQ(shortBy1.status, ConversionStatus::outputFull);
    EXPECT_EQ(shortBy1.written, 6u); // a, e-acute and the trade mark sign fit, the emoji does not

    std::vector<uint16_t> units(5);
    EXPECT_EQ(utf8ToUtf16(asBytes(text), units).status, ConversionStatus::complete);
    ConversionResult utf16Short = utf8ToUtf16(asBytes(text), std::span(units).first(4));
    EXPECT_EQ(utf16Short.status, ConversionStatus::outputFull); // half a surrogate pair is never written
    EXPECT_EQ(utf16Short.written, 3u);

    std::vector<char32_t> points(4);
    EXPECT_EQ(utf8ToUcs4(asBytes(text), points).status, ConversionStatus::complete);
    EXPECT_EQ(utf8ToUcs4(asBytes(text), std::span(points).first(3)).status, ConversionStatus::outputFull);
}

using UnicodeInterface = qel::testing::TextFixture;

TEST_F(UnicodeInterface, ConvertsAndCountsInBytes) {
    const uint32_t points[] = {'A', 0xE9, 0x10000};
    char utf8[16];
    // The lengths passed in are bytes, not elements: sizeof points is 12 for three code points,
    // and the result is 1 + 2 + 4 = 7.
    ASSERT_EQ(fqUCS4ToUTF8ByteCount(machine, points, sizeof points), 7);
    // A capacity of exactly 7 must be enough, so no room is asked for a terminating NUL; the
    // comparison below therefore passes the length explicitly.
    ASSERT_EQ(fqUCS4ToUTF8(machine, points, sizeof points, utf8, 7), 7);
    EXPECT_EQ(std::string(utf8, 7), bytes({'A', 0xC3, 0xA9, 0xF0, 0x90, 0x80, 0x80}));
    EXPECT_EQ(fqUTF8ToUCS4CharacterCount(machine, utf8, 7), 3);
    // U+10000 counts as two here because the result is in 16-bit units: 1 + 1 + 2 = 4. The
    // conversion below returns bytes, hence 8.
    EXPECT_EQ(fqUTF8ToUCS2CharacterCount(machine, utf8, 7), 4);

    uint32_t back[3];
    EXPECT_EQ(fqUTF8ToUCS4(machine, utf8, 7, back, sizeof back), 12);
    EXPECT_EQ(back[2], 0x10000u);
    uint16_t units[4];
    EXPECT_EQ(fqUTF8ToUCS2(machine, utf8, 7, units, sizeof units), 8);
    EXPECT_EQ(units[2], 0xD800);
    EXPECT_EQ(units[3], 0xDC00);
    EXPECT_EQ(fqUCS2ToUTF8ByteCount(machine, units, sizeof units), 7);
    char again[7];
    EXPECT_EQ(fqUCS2ToUTF8(machine, units, sizeof units, again, sizeof again), 7);
    EXPECT_EQ(std::string(again, 7), std::string(utf8, 7));
    // Empty text with zero capacity is a valid call that returns 0 and does not raise.
    EXPECT_EQ(fqUTF8ToUCS4(machine, "", 0, back, 0), 0);
}

TEST_F(UnicodeInterface, RaisesForBadArgumentsAndFullBuffers) {
    const uint32_t points[] = {'A', 0xD800};
    const uint16_t units[] = {'a', 'b'};
    char out[16];
    uint16_t units16[1];
    // Each body breaks the one rule its name states, so a failure points at a single check. The
    // lambdas capture the local buffers by reference and run before this test returns.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"surrogate code point", [&] { fqUCS4ToUTF8(machine, points, sizeof points, out, sizeof out); }},
        {"surrogate count", [&] { fqUCS4ToUTF8ByteCount(machine, points, sizeof points); }},
        {"beyond U+10FFFF",
         [&] {
             const uint32_t big[] = {0x110000};
             fqUCS4ToUTF8(machine, big, sizeof big, out, sizeof out);
         }},
        {"odd UTF-16 byte length", [&] { fqUCS2ToUTF8(machine, units, 3, out, sizeof out); }},
        {"UCS-4 length not a multiple of 4", [&] { fqUCS4ToUTF8(machine, points, 6, out, sizeof out); }},
        {"negative length", [&] { fqUTF8ToUCS4CharacterCount(machine, "a", -1); }},
        {"negative capacity", [&] { fqUCS2ToUTF8(machine, units, 4, out, -1); }},
        {"null text", [&] { fqUTF8ToUCS2CharacterCount(machine, nullptr, 3); }},
        {"null buffer", [&] { fqUCS2ToUTF8(machine, units, 4, nullptr, 4); }},
        {"one byte short", [&] { fqUCS2ToUTF8(machine, units, 4, out, 1); }},
        {"surrogate pair into one unit",
         [&] {
             // Length 4 leaves out the literal's NUL. The character needs two units, 4 bytes, and
             // units16 has room for 2.
             const char emoji[] = "\xF0\x9F\x98\x80";
             fqUTF8ToUCS2(machine, emoji, 4, units16, sizeof units16);
         }},
    };
    for (const auto& [name, body] : cases)
        EXPECT_EQ(raised(body), kRuntimeFailure) << name;
}

} // namespace
