// Unicode forms: decoding and encoding of UTF-8, UTF-16 and UCS-4.

#include "text/unicode.h"

namespace qel::text {

namespace {

// One row per UTF-8 sequence length, RFC 3629. A lead byte's range fixes the length; the
// first continuation byte's range is narrower after some leads, which is what rules out
// over-long forms, encoded surrogates and values above U+10FFFF.
struct LeadRange {
    uint8_t firstLead;   // lowest lead byte of the row
    uint8_t lastLead;    // highest lead byte of the row
    uint8_t length;      // bytes in the sequence
    uint8_t payloadMask; // bits of the lead byte that carry the value
    // The one-byte row leaves both bounds at zero, which is harmless because decodeUtf8 reads them
    // only when a second byte is due.
    uint8_t secondLow;   // lowest byte allowed right after the lead
    uint8_t secondHigh;  // highest byte allowed right after the lead
};

// The rows don't overlap, so at most one matches a lead byte. The narrowed bounds sit exactly at
// the limits: 0xED 0x9F 0xBF is U+D7FF, the last value before the surrogates, and 0xF4 0x8F 0xBF
// 0xBF is U+10FFFF.
constexpr LeadRange kLeadRanges[] = {
    {0x00, 0x7F, 1, 0x7F, 0x00, 0x00}, {0xC2, 0xDF, 2, 0x1F, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0x0F, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x0F, 0x80, 0xBF}, {0xED, 0xED, 3, 0x0F, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x0F, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x07, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x07, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x07, 0x80, 0x8F},
};

// The row of a lead byte, or null for a byte that never starts a sequence (0x80 to 0xC1,
// 0xF5 to 0xFF).
const LeadRange* leadRangeOf(uint8_t lead) {
    for (const LeadRange& range : kLeadRanges)
        if (lead >= range.firstLead && lead <= range.lastLead) return &range;
    return nullptr;
}

// length must be at least 1, because the conversion and counting loops advance by it and would
// otherwise never end.
constexpr DecodedCharacter invalidPrefix(size_t length) {
    return DecodedCharacter{kReplacementCharacter, length, false};
}

constexpr bool isHighSurrogate(uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool isLowSurrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// 16-bit units the UTF-16 form of a scalar value takes.
constexpr size_t utf16Length(char32_t c) {
    return c > 0xFFFF ? 2 : 1;
}

} // namespace

size_t utf8Length(char32_t c) {
    // This test has to come first: a surrogate would otherwise pass as a three-byte value and
    // anything above U+10FFFF as a four-byte one.
    if (!isScalarValue(c)) return 0;
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

size_t encodeUtf8(char32_t c, uint8_t* out) {
    size_t length = utf8Length(c);
    switch (length) {
    case 1:
        out[0] = static_cast<uint8_t>(c);
        break;
    case 2:
        out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        break;
    // U+20AC, for example, splits into 0x2, 0x02 and 0x2C and becomes 0xE2 0x82 0xAC.
    case 3:
        out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        break;
    case 4:
        out[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
        out[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        break;
    default:
        break;
    }
    return length;
}

DecodedCharacter decodeUtf8(std::span<const uint8_t> text) {
    // Length 0 occurs only here, so loops over decodeUtf8 must test for empty text before they
    // call it.
    if (text.empty()) return DecodedCharacter{0, 0, false};
    const LeadRange* range = leadRangeOf(text[0]);
    if (range == nullptr) return invalidPrefix(1);
    char32_t value = text[0] & range->payloadMask;
    for (size_t at = 1; at < range->length; ++at) {
        // The input ends inside the sequence, so the at bytes accepted so far become a single
        // replacement.
        if (at >= text.size()) return invalidPrefix(at);
        // Only the second byte has bounds that depend on the lead; later ones take the full
        // continuation range.
        uint8_t low = at == 1 ? range->secondLow : 0x80;
        uint8_t high = at == 1 ? range->secondHigh : 0xBF;
        // The offending byte is left out of the length and decoded afresh. In 0xE2 0x82 0x41 the
        // first two bytes give one U+FFFD and 0x41 is then read as a letter, while 0xE0 0x80 0x80
        // fails at its second byte and gives three.
        if (text[at] < low || text[at] > high) return invalidPrefix(at);
        value = (value << 6) | (text[at] & 0x3F);
    }
    return DecodedCharacter{value, range->length, true};
}

DecodedCharacter decodeUtf16(std::span<const uint16_t> units) {
    if (units.empty()) return DecodedCharacter{0, 0, false};
    uint16_t first = units[0];
    if (isLowSurrogate(first)) return invalidPrefix(1);
    if (!isHighSurrogate(first)) return DecodedCharacter{first, 1, true};
    // Only the high surrogate is consumed, so the unit behind it is still decoded on its own.
    if (units.size() < 2 || !isLowSurrogate(units[1])) return invalidPrefix(1);
    // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
    char32_t value = 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) + (units[1] - 0xDC00);
    return DecodedCharacter{value, 2, true};
}

ConversionResult utf8ToUcs4(std::span<const uint8_t> text, std::span<char32_t> out) {
    size_t written = 0;
    while (!text.empty()) {
        DecodedCharacter decoded = decodeUtf8(text);
        // Checked only while input remains, so output that fits exactly ends as complete.
        if (written == out.size()) return {ConversionStatus::outputFull, written};
        out[written++] = decoded.codePoint;
        text = text.subspan(decoded.length);
    }
    return {ConversionStatus::complete, written};
}

ConversionResult utf8ToUtf16(std::span<const uint8_t> text, std::span<uint16_t> out) {
    size_t written = 0;
    while (!text.empty()) {
        DecodedCharacter decoded = decodeUtf8(text);
        char32_t c = decoded.codePoint;
        // written never exceeds out.size(), so the subtraction cannot wrap. Testing the whole
        // length first keeps a surrogate pair from being split at the end of the output.
        if (out.size() - written < utf16Length(c)) return {ConversionStatus::outputFull, written};
        if (c > 0xFFFF) {
            // Reverses decodeUtf16: U+1F600 leaves 0xF600, whose upper ten bits 0x3D give 0xD83D
            // and lower ten 0x200 give 0xDE00.
            out[written++] = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
            out[written++] = static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[written++] = static_cast<uint16_t>(c);
        }
        text = text.subspan(decoded.length);
    }
    return {ConversionStatus::complete, written};
}

ConversionResult utf16ToUtf8(std::span<const uint16_t> units, std::span<uint8_t> out) {
    size_t written = 0;
    while (!units.empty()) {
        DecodedCharacter decoded = decodeUtf16(units);
        uint8_t bytes[kLongestUtf8Sequence];
        // Never 0 here, since decodeUtf16 yields only scalar values, with U+FFFD in place of a
        // lone surrogate.
        size_t length = encodeUtf8(decoded.codePoint, bytes);
        if (out.size() - written < length) return {ConversionStatus::outputFull, written};
        for (size_t i = 0; i < length; ++i)
            out[written++] = bytes[i];
        units = units.subspan(decoded.length);
    }
    return {ConversionStatus::complete, written};
}

ConversionResult ucs4ToUtf8(std::span<const char32_t> codePoints, std::span<uint8_t> out) {
    size_t written = 0;
    for (char32_t c : codePoints) {
        uint8_t bytes[kLongestUtf8Sequence];
        size_t length = encodeUtf8(c, bytes);
        // Tested before the space check, so a bad value is reported as invalidInput even when the
        // output is already full.
        if (length == 0) return {ConversionStatus::invalidInput, written};
        if (out.size() - written < length) return {ConversionStatus::outputFull, written};
        for (size_t i = 0; i < length; ++i)
            out[written++] = bytes[i];
    }
    return {ConversionStatus::complete, written};
}

bool isValidUtf8(std::span<const uint8_t> text) {
    while (!text.empty()) {
        DecodedCharacter decoded = decodeUtf8(text);
        // The flag decides, not the code point, because well-formed text may itself contain
        // U+FFFD.
        if (!decoded.valid) return false;
        text = text.subspan(decoded.length);
    }
    return true;
}

size_t countUtf8AsUcs4(std::span<const uint8_t> text) {
    size_t count = 0;
    for (; !text.empty(); ++count)
        text = text.subspan(decodeUtf8(text).length);
    return count;
}

size_t countUtf8AsUtf16(std::span<const uint8_t> text) {
    size_t count = 0;
    while (!text.empty()) {
        DecodedCharacter decoded = decodeUtf8(text);
        // Has to agree with what utf8ToUtf16 writes, replacements included; each U+FFFD counts as
        // one unit.
        count += utf16Length(decoded.codePoint);
        text = text.subspan(decoded.length);
    }
    return count;
}

size_t countUtf16AsUtf8(std::span<const uint16_t> units) {
    size_t count = 0;
    while (!units.empty()) {
        DecodedCharacter decoded = decodeUtf16(units);
        // A lone surrogate counts three bytes, the size of U+FFFD in UTF-8. fqFromUnicodeString
        // sizes its scratch space by this total, so a count below what utf16ToUtf8 writes would
        // make that conversion end as outputFull.
        count += utf8Length(decoded.codePoint);
        units = units.subspan(decoded.length);
    }
    return count;
}

CountResult countUcs4AsUtf8(std::span<const char32_t> codePoints) {
    size_t count = 0;
    for (char32_t c : codePoints) {
        size_t length = utf8Length(c);
        // The count returned here covers only the values ahead of the refused one.
        if (length == 0) return {ConversionStatus::invalidInput, count};
        count += length;
    }
    return {ConversionStatus::complete, count};
}

} // namespace qel::text
