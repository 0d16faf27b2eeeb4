// UTF-8 and UTF-16 decoding and UTF-8 encoding, one character at a time.
#include <toolbox/unicode.h>

namespace toolbox::text {

namespace {

// One row per run of lead bytes, RFC 3629. A lead byte fixes the sequence's length; the
// byte after it has a narrower range after some leads, which is what rules out over-long
// forms, encoded surrogates and values above U+10FFFF.
struct LeadRange {
    unsigned char firstLead;   // lowest lead byte of the row
    unsigned char lastLead;    // highest lead byte of the row
    unsigned char length;      // bytes in the sequence
    unsigned char payloadMask; // bits of the lead byte that carry the value
    unsigned char secondLow;   // lowest byte allowed right after the lead
    unsigned char secondHigh;  // highest byte allowed right after the lead
};

constexpr LeadRange kLeadRanges[] = {
    {0x00, 0x7F, 1, 0x7F, 0x00, 0x00}, {0xC2, 0xDF, 2, 0x1F, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0x0F, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x0F, 0x80, 0xBF}, {0xED, 0xED, 3, 0x0F, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x0F, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x07, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x07, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x07, 0x80, 0x8F},
};

// The row of a lead byte, or null for a byte that never starts a sequence (0x80 to 0xC1,
// 0xF5 to 0xFF).
const LeadRange* LeadRangeOf(unsigned char lead) {
    for (const LeadRange& range : kLeadRanges)
        if (lead >= range.firstLead && lead <= range.lastLead) return &range;
    return nullptr;
}

constexpr DecodedCharacter InvalidPrefix(std::size_t length) {
    return DecodedCharacter{kReplacementCharacter, length, false};
}

constexpr bool IsHighSurrogate(UInt16 unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(UInt16 unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

DecodedCharacter DecodeUtf8(std::span<const unsigned char> bytes) {
    if (bytes.empty()) return DecodedCharacter{0, 0, false};
    const LeadRange* range = LeadRangeOf(bytes[0]);
    if (range == nullptr) return InvalidPrefix(1);
    char32_t value = bytes[0] & range->payloadMask;
    for (std::size_t at = 1; at < range->length; ++at) {
        if (at >= bytes.size()) return InvalidPrefix(at);
        const unsigned char low = at == 1 ? range->secondLow : 0x80;
        const unsigned char high = at == 1 ? range->secondHigh : 0xBF;
        if (bytes[at] < low || bytes[at] > high) return InvalidPrefix(at);
        value = value << 6 | (bytes[at] & 0x3F);
    }
    return DecodedCharacter{value, range->length, true};
}

DecodedCharacter DecodeUtf16(std::span<const UInt16> units) {
    if (units.empty()) return DecodedCharacter{0, 0, false};
    const UInt16 first = units[0];
    if (IsLowSurrogate(first)) return InvalidPrefix(1);
    if (!IsHighSurrogate(first)) return DecodedCharacter{first, 1, true};
    if (units.size() < 2 || !IsLowSurrogate(units[1])) return InvalidPrefix(1);
    const char32_t value = 0x10000 + ((char32_t(first) - 0xD800) << 10) + (units[1] - 0xDC00);
    return DecodedCharacter{value, 2, true};
}

std::size_t EncodeUtf8(char32_t c, unsigned char* out) {
    if (!IsScalarValue(c)) c = kReplacementCharacter;
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | c >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | c >> 12);
        out[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | c >> 18);
    out[1] = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

} // namespace toolbox::text
