// UTF-8 and UTF-16 one character at a time: valid forms, and what each invalid prefix
// decodes as and how much of the input it takes.
#include <toolbox/unicode.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using toolbox::text::DecodedCharacter;
using toolbox::text::DecodeUtf16;
using toolbox::text::DecodeUtf8;
using toolbox::text::EncodeUtf8;

constexpr char32_t kFFFD = toolbox::text::kReplacementCharacter;

DecodedCharacter DecodeBytes(const std::string& bytes) {
    return DecodeUtf8({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

TEST(UnicodeForms, Utf8FirstCharacter) {
    struct Case {
        const char* what;
        std::string bytes;
        char32_t codePoint;
        std::size_t length;
        bool valid;
    } cases[] = {
        {"empty", "", 0, 0, false},
        {"ASCII", "Ab", U'A', 1, true},
        {"NUL", std::string(1, '\0'), 0, 1, true},
        {"two bytes", "\xC3\xA9x", U'\u00E9', 2, true},
        {"three bytes", "\xE2\x82\xAC", U'\u20AC', 3, true},
        {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
        {"largest code point", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
        {"last before the surrogates", "\xED\x9F\xBF", U'\uD7FF', 3, true},
        {"stray continuation byte", "\x80z", kFFFD, 1, false},
        {"byte that starts nothing", "\xFFz", kFFFD, 1, false},
        {"overlong two bytes (C0)", "\xC0\xAF", kFFFD, 1, false},
        {"overlong two bytes (C1)", "\xC1\xBF", kFFFD, 1, false},
        {"overlong three bytes", "\xE0\x80\xAF", kFFFD, 1, false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", kFFFD, 1, false},
        {"encoded high surrogate", "\xED\xA0\x80", kFFFD, 1, false},
        {"encoded low surrogate", "\xED\xBF\xBF", kFFFD, 1, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFFFD, 1, false},
        {"lead above F4", "\xF5\x80\x80\x80", kFFFD, 1, false},
        {"missing continuation, next byte kept", "\xC3(", kFFFD, 1, false},
        {"third byte missing, first two taken", "\xE2\x82(", kFFFD, 2, false},
        {"fourth byte missing, first three taken", "\xF0\x9F\x98z", kFFFD, 3, false},
        {"truncated two bytes", "\xC3", kFFFD, 1, false},
        {"truncated three bytes", "\xE2\x82", kFFFD, 2, false},
        {"truncated four bytes", "\xF0\x9F\x98", kFFFD, 3, false},
    };
    for (const Case& c : cases) {
        const DecodedCharacter decoded = DecodeBytes(c.bytes);
        EXPECT_EQ(decoded.codePoint, c.codePoint) << c.what;
        EXPECT_EQ(decoded.length, c.length) << c.what;
        EXPECT_EQ(decoded.valid, c.valid) << c.what;
    }
}

TEST(UnicodeForms, Utf16FirstCharacter) {
    struct Case {
        const char* what;
        std::vector<UInt16> units;
        char32_t codePoint;
        std::size_t length;
        bool valid;
    } cases[] = {
        {"empty", {}, 0, 0, false},
        {"one unit", {0x00E9, 0x0041}, U'\u00E9', 1, true},
        {"last unit", {0xFFFF}, U'\uFFFF', 1, true},
        {"surrogate pair", {0xD83D, 0xDE00}, U'\U0001F600', 2, true},
        {"largest pair", {0xDBFF, 0xDFFF}, U'\U0010FFFF', 2, true},
        {"lone low surrogate", {0xDC00, 0x0041}, kFFFD, 1, false},
        {"high surrogate then a plain unit", {0xD800, 0x0041}, kFFFD, 1, false},
        {"two high surrogates", {0xD800, 0xD800}, kFFFD, 1, false},
        {"truncated pair", {0xD83D}, kFFFD, 1, false},
    };
    for (const Case& c : cases) {
        const DecodedCharacter decoded = DecodeUtf16(c.units);
        EXPECT_EQ(decoded.codePoint, c.codePoint) << c.what;
        EXPECT_EQ(decoded.length, c.length) << c.what;
        EXPECT_EQ(decoded.valid, c.valid) << c.what;
    }
}

TEST(UnicodeForms, Utf8EncodingAndRoundTrip) {
    struct Case {
        char32_t codePoint;
        std::string bytes;
    } cases[] = {
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        // Not scalar values: written as U+FFFD rather than as text no decoder accepts.
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        unsigned char out[toolbox::text::kLongestUtf8Sequence] = {};
        const std::size_t length = EncodeUtf8(c.codePoint, out);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), length), c.bytes)
            << std::hex << unsigned(c.codePoint);
        const DecodedCharacter decoded = DecodeBytes(c.bytes);
        EXPECT_TRUE(decoded.valid) << std::hex << unsigned(c.codePoint);
        EXPECT_EQ(decoded.length, c.bytes.size()) << std::hex << unsigned(c.codePoint);
        if (toolbox::text::IsScalarValue(c.codePoint)) {
            EXPECT_EQ(decoded.codePoint, c.codePoint);
        }
    }
}

} // namespace
