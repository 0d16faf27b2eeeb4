// Script and system encodings: Mac Roman and the other script tables through iconv, our
// own byte mappings, fallbacks, capacities, copying when no converter opens, and
// conversions from several threads at once.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "text/encodings.h"
#include "text/encodings_scripts.h"
#include "text_fixture.h"

using namespace qel;
using namespace qel::text;
using qel::testing::bytes;

namespace {

class Encodings : public qel::testing::TextFixture {
  public:
    void TearDown() override {
        fqTerminateUnicode();
        TextFixture::TearDown();
    }

    using Converter = int32_t (*)(Machine*, int16_t, const char*, int32_t, char*, int32_t);

    // text converted by one of the script converters of the native interface.
    std::string convert(Converter converter, int16_t script, const std::string& text) {
        std::string out(text.size() * 4 + 4, '\0');
        int32_t written = converter(machine, script, text.data(), static_cast<int32_t>(text.size()),
                                    out.data(), static_cast<int32_t>(out.size()));
        out.resize(static_cast<size_t>(written));
        return out;
    }
    std::string toUtf8(int16_t script, const std::string& text) {
        return convert(fqScriptToUTF8, script, text);
    }
    std::string fromUtf8(int16_t script, const std::string& text) {
        return convert(fqUTF8ToScript, script, text);
    }
};

const std::string kTradeMark = bytes({0xE2, 0x84, 0xA2});
const std::string kEuro = bytes({0xE2, 0x82, 0xAC});
const std::string kAppleLogo = bytes({0xEF, 0xA3, 0xBF});
const std::string kReplacement = bytes({0xEF, 0xBF, 0xBD});

TEST_F(Encodings, ScriptTablesConvertBothWays) {
    struct Case {
        int16_t script;
        std::string scriptText;
        std::string utf8;
    };
    const Case cases[] = {
        {0, bytes({0xAA}), kTradeMark},
        {0, bytes({0xDB}), kEuro},
        {0, bytes({0xF0}), kAppleLogo},
        {0, bytes({'C', 'a', 'f', 0x8E}), bytes({'C', 'a', 'f', 0xC3, 0xA9})},
        {0, bytes({0xDB, 0xAA, 'x', 0xDB}), kEuro + kTradeMark + "x" + kEuro},
        {1, bytes({0x93, 0xFA, 0x96, 0x7B}), bytes({0xE6, 0x97, 0xA5, 0xE6, 0x9C, 0xAC})}, // Japan
        {2, bytes({0xA4, 0xA4, 0xA4, 0xE5}), bytes({0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87})}, // Chinese
        {3, bytes({0xC7, 0xD1}), bytes({0xED, 0x95, 0x9C})},                               // Korean han
        {7, bytes({0x80}), bytes({0xD0, 0x90})},                                           // Cyrillic A
        {25, bytes({0xD6, 0xD0}), bytes({0xE4, 0xB8, 0xAD})},                              // Chinese zhong
        {29, bytes({0x81}), bytes({0xC4, 0x80})},                                          // A macron
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUtf8(c.script, c.scriptText), c.utf8) << "script " << c.script;
        EXPECT_EQ(fromUtf8(c.script, c.utf8), c.scriptText) << "script " << c.script;
    }
}

TEST_F(Encodings, EveryTableRowOpensAndKeepsAscii) {
    const std::string ascii = "Hello, qel 0123!";
    for (const ScriptEncoding& row : scriptEncodings()) {
        EXPECT_EQ(raised([&] { fqSwitchScript(machine, row.script); }), qel::testing::kNoRaise)
            << row.iconvName;
        EXPECT_EQ(toUtf8(row.script, ascii), ascii) << row.iconvName;
        EXPECT_EQ(fromUtf8(row.script, ascii), ascii) << row.iconvName;
    }
}

TEST_F(Encodings, FallbacksReplaceWhatCannotConvert) {
    // Bytes no Shift-JIS character starts with decode as U+FFFD one at a time.
    EXPECT_EQ(toUtf8(1, bytes({'a', 0xA0, 'b'})), "a" + kReplacement + "b");
    // A lead byte cut off at the end of the text.
    EXPECT_EQ(toUtf8(1, bytes({'a', 0x93})), "a" + kReplacement);
    // Characters Mac Roman lacks become "?", including the old currency sign.
    EXPECT_EQ(fromUtf8(0, "a" + bytes({0xE6, 0x97, 0xA5}) + "b"), "a?b");
    EXPECT_EQ(fromUtf8(0, bytes({0xC2, 0xA4})), "?");
    // Invalid UTF-8 becomes "?" without taking the next character with it.
    EXPECT_EQ(fromUtf8(0, bytes({0xC3, 'A', 0xE2, 0x84})), "?A?");
    EXPECT_EQ(fromUtf8(1, bytes({0xE6, 0x97, 'Z'})), "?Z");
}

TEST_F(Encodings, OutputCapacityIsExact) {
    std::string roman = bytes({'a', 0xAA});
    char out[4];
    EXPECT_EQ(fqScriptToUTF8(machine, 0, roman.data(), 2, out, 4), 4);
    EXPECT_EQ(std::string(out, 4), "a" + kTradeMark);
    EXPECT_EQ(raised([&] { fqScriptToUTF8(machine, 0, roman.data(), 2, out, 3); }), kRuntimeFailure);
    std::string utf8 = "a" + kTradeMark;
    EXPECT_EQ(fqUTF8ToScript(machine, 0, utf8.data(), 4, out, 2), 2);
    EXPECT_EQ(raised([&] { fqUTF8ToScript(machine, 0, utf8.data(), 4, out, 1); }), kRuntimeFailure);
    EXPECT_EQ(fqSystemToUTF8(machine, utf8.data(), 4, out, 4), 4);
    EXPECT_EQ(raised([&] { fqUTF8ToSystem(machine, utf8.data(), 4, out, 3); }), kRuntimeFailure);
}

TEST_F(Encodings, CountingSinkMeasuresLongText) {
    std::string roman(10000, static_cast<char>(0xAA));
    ByteSink counter;
    ASSERT_EQ(convertScript(0, Direction::toUtf8,
                            std::span(reinterpret_cast<const uint8_t*>(roman.data()), roman.size()), counter)
                  .code,
              0);
    EXPECT_EQ(counter.total(), 30000u);
}

TEST_F(Encodings, UnsupportedScriptsRaise) {
    char out[8];
    for (int16_t script : {int16_t{8}, int16_t{32}, int16_t{-1}, int16_t{1000}}) {
        EXPECT_EQ(raised([&] { fqSwitchScript(machine, script); }), kRuntimeFailure) << script;
        EXPECT_EQ(raised([&] { fqScriptToUTF8(machine, script, "a", 1, out, 8); }), kRuntimeFailure)
            << script;
    }
}

TEST_F(Encodings, SystemTextIsCopiedByteForByte) {
    std::string text = "caf" + bytes({0xC3, 0xA9, 0xFF});
    char out[8];
    ASSERT_EQ(fqSystemToUTF8(machine, text.data(), 6, out, 8), 6);
    EXPECT_EQ(std::string(out, 6), text);
    ASSERT_EQ(fqUTF8ToSystem(machine, text.data(), 6, out, 6), 6);
    EXPECT_EQ(std::string(out, 6), text);
}

TEST_F(Encodings, WithoutConvertersScriptTextIsCopied) {
    copyScriptText();
    EXPECT_EQ(toUtf8(0, bytes({0xAA, 'b'})), bytes({0xAA, 'b'}));
    char out[1];
    EXPECT_EQ(raised([&] { fqScriptToUTF8(machine, 0, "ab", 2, out, 1); }), kRuntimeFailure);
    fqTerminateUnicode();
    EXPECT_EQ(toUtf8(0, bytes({0xAA})), kTradeMark);
    fqInitializeUnicode();
    EXPECT_EQ(toUtf8(0, bytes({0xAA})), kTradeMark);
    // Initialisation forgets that text was copied, even before its check is made.
    copyScriptText();
    fqInitializeUnicode();
    EXPECT_EQ(toUtf8(0, bytes({0xAA})), kTradeMark);
}

// Each thread converts its own script back and forth on its own machine-free path; the
// converters of a script are shared, so the threads of the same script contend, and the
// first conversions race to make the check initialisation puts off.
TEST(EncodingThreads, ConvertConcurrently) {
    terminateEncodings();
    initializeEncodings();
    const std::vector<std::pair<int16_t, std::string>> samples = {
        {0, bytes({'a', 0xAA, 0xDB, 0x8E})},
        {1, bytes({0x93, 0xFA, 0x96, 0x7B, 'x'})},
        {3, bytes({0xC7, 0xD1, 'y'})},
    };
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            const auto& [script, text] = samples[static_cast<size_t>(t) % samples.size()];
            auto input = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
            for (int round = 0; round < 2000; ++round) {
                uint8_t utf8[64];
                ByteSink toSink{std::span(utf8)};
                if (convertScript(script, Direction::toUtf8, input, toSink).code != 0) ++failures;
                uint8_t back[64];
                ByteSink backSink{std::span(back)};
                if (convertScript(script, Direction::fromUtf8, std::span<const uint8_t>(utf8, toSink.total()),
                                  backSink)
                            .code != 0 ||
                    std::string(reinterpret_cast<char*>(back), backSink.total()) != text)
                    ++failures;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    terminateEncodings();
}

} // namespace
