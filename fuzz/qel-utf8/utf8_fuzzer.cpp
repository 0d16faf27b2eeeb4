// Feeds arbitrary bytes to the Unicode decoders as UTF-8 and as UTF-16, and to the script
// converters. Beyond not crashing, the converters must agree with their counting
// functions, produce only scalar values and valid UTF-8, and give valid input back
// unchanged after a round trip.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "text/encodings.h"
#include "text/encodings_scripts.h"
#include "text/unicode.h"

using namespace qel::text;

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

// UTF-8 input: decode to code points and to UTF-16, encode back, compare.
void checkUtf8(std::span<const uint8_t> text) {
    std::vector<char32_t> codePoints(text.size());
    ConversionResult decoded = utf8ToUcs4(text, codePoints);
    require(decoded.status == ConversionStatus::complete);
    require(decoded.written == countUtf8AsUcs4(text));
    codePoints.resize(decoded.written);
    for (char32_t c : codePoints)
        require(isScalarValue(c));

    CountResult needed = countUcs4AsUtf8(codePoints);
    require(needed.status == ConversionStatus::complete);
    std::vector<uint8_t> encoded(needed.units);
    ConversionResult reencoded = ucs4ToUtf8(codePoints, encoded);
    require(reencoded.status == ConversionStatus::complete && reencoded.written == needed.units);
    require(isValidUtf8(encoded));
    bool valid = isValidUtf8(text);
    if (valid) require(std::equal(encoded.begin(), encoded.end(), text.begin(), text.end()));

    std::vector<uint16_t> units(countUtf8AsUtf16(text));
    ConversionResult toUtf16 = utf8ToUtf16(text, units);
    require(toUtf16.status == ConversionStatus::complete && toUtf16.written == units.size());
    if (!units.empty()) {
        ConversionResult tooSmall = utf8ToUtf16(text, std::span(units).first(units.size() - 1));
        require(tooSmall.status == ConversionStatus::outputFull);
    }
    std::vector<uint8_t> back(countUtf16AsUtf8(units));
    ConversionResult fromUtf16 = utf16ToUtf8(units, back);
    require(fromUtf16.status == ConversionStatus::complete && fromUtf16.written == back.size());
    require(back == encoded);
}

// UTF-16 input: decode to UTF-8 and back; valid input survives unchanged.
void checkUtf16(std::span<const uint8_t> data) {
    std::vector<uint16_t> units(data.size() / 2);
    if (!units.empty()) std::memcpy(units.data(), data.data(), units.size() * 2);
    std::vector<uint8_t> utf8(countUtf16AsUtf8(units));
    ConversionResult encoded = utf16ToUtf8(units, utf8);
    require(encoded.status == ConversionStatus::complete && encoded.written == utf8.size());
    require(isValidUtf8(utf8));
    std::vector<uint16_t> back(countUtf8AsUtf16(utf8));
    require(utf8ToUtf16(utf8, back).status == ConversionStatus::complete);
    bool valid = true;
    for (std::span<const uint16_t> rest(units); !rest.empty();) {
        DecodedCharacter decoded = decodeUtf16(rest);
        valid = valid && decoded.valid;
        rest = rest.subspan(decoded.length);
    }
    if (valid) require(back == units);
}

// Script text of the script the first byte picks: to UTF-8, which must be valid and as
// long as counted, then back into the script.
void checkScript(std::span<const uint8_t> data) {
    if (data.empty()) return;
    auto rows = scriptEncodings();
    int16_t script = rows[data[0] % rows.size()].script;
    std::span<const uint8_t> text = data.subspan(1);
    ByteSink counter;
    require(convertScript(script, Direction::toUtf8, text, counter).code == 0);
    std::vector<uint8_t> utf8(counter.total());
    ByteSink sink{std::span(utf8)};
    require(convertScript(script, Direction::toUtf8, text, sink).code == 0 && sink.total() == utf8.size());
    require(isValidUtf8(utf8));
    ByteSink scriptCounter;
    require(convertScript(script, Direction::fromUtf8, text, scriptCounter).code == 0);
    std::vector<uint8_t> scriptText(scriptCounter.total());
    ByteSink scriptSink{std::span(scriptText)};
    require(convertScript(script, Direction::fromUtf8, text, scriptSink).code == 0);
    require(scriptSink.total() == scriptText.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> input(data, size);
    checkUtf8(input);
    checkUtf16(input);
    checkScript(input);
    return 0;
}
