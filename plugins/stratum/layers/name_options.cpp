// Layer name options: the option part after the last "[", its tokens, and what each does.
#include "layers/name_options.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace stratum {

namespace {

// What a recognised code or long name does to a record.
enum class Effect { AddFlags, NoRegion, Region, Ignore };

// One code: its two letters, its long name, the token lengths at which the long name is
// recognised and how many of its characters are compared then.
struct OptionCode {
    const char* code;
    const char* longName;
    SInt32 shortestLong;
    SInt32 longestLong;
    SInt32 comparedLength;
    Effect effect;
    UInt32 flags;
};

constexpr SInt32 kAnyLength = 0x7FFFFFFF;

constexpr std::array<OptionCode, 13> kOptionCodes{{
    {"TD", "TOGGLE_DISABLED", 15, kAnyLength, 15, Effect::AddFlags, 0x2210000},
    {"TR", "TOGGLE_ROLLOVER", 15, kAnyLength, 15, Effect::AddFlags, 0xA10000},
    {"TP", "TOGGLE_PRESSED", 14, 14, 14, Effect::AddFlags, 0x1210000},
    {"TE", "TOGGLE_ENABLED", 14, 14, 14, Effect::AddFlags, 0x610000},
    {"NR", "NO_REGION", 9, 13, 9, Effect::NoRegion, kLayerNoRegion},
    {"EN", "ENABLED", 7, 7, 7, Effect::AddFlags, 0x50000},
    {"DI", "DISABLED", 8, 8, 8, Effect::AddFlags, 0x30000},
    {"NI", "NO_IMAGE", 8, 8, 8, Effect::AddFlags, kLayerNoImage},
    {"RO", "ROLLOVER", 8, 8, 8, Effect::AddFlags, 0x90000},
    {"PR", "PRESSED", 7, 7, 7, Effect::AddFlags, 0x110000},
    {"RE", "REGION", 6, 6, 6, Effect::Region, 0},
    {"IG", "IGNORE", 6, 6, 6, Effect::Ignore, 0},
    {"LO", "LOCK", 4, 5, 4, Effect::AddFlags, kLayerLocked},
}};

// The "PNG" suffixes in format order: "PNG32" is format 1.
constexpr std::array<const char*, 9> kPNGSuffixes{"32", "24", "8C", "8G", "4C", "4G", "2C", "2G", "BW"};

const unsigned char* Bytes(const char* text) {
    return reinterpret_cast<const unsigned char*>(text);
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

void Apply(const OptionCode& option, LayerRecord& record) {
    switch (option.effect) {
    case Effect::AddFlags:
        record.flags |= option.flags;
        break;
    case Effect::NoRegion:
        record.flags |= kLayerNoRegion;
        record.regionWanted = 0;
        record.regionExplicit = 1;
        break;
    case Effect::Region:
        record.flags &= ~UInt32{kLayerNoRegion};
        record.regionWanted = 1;
        record.regionExplicit = 1;
        break;
    case Effect::Ignore:
        record.ignore = 1;
        break;
    }
}

// "PNG" followed by a suffix of the table; characters after the fifth are not read.
void ResolvePNG(const unsigned char* token, SInt32 length, LayerRecord& record) {
    if (length < 5) return;
    for (std::size_t index = 0; index < kPNGSuffixes.size(); ++index) {
        if (OS_StringEqual(token + 3, Bytes(kPNGSuffixes[index]), 2)) {
            record.format = static_cast<SInt32>(index) + kFormatPNG32;
            return;
        }
    }
}

// "JPG", then up to two quality digits; a fifth character that is no digit keeps the format.
void ResolveJPG(const unsigned char* token, SInt32 length, LayerRecord& record) {
    if (length == 3) {
        record.format = kFormatJPEG;
        record.jpegQuality = 100;
        return;
    }
    SInt32 quality = record.jpegQuality;
    if (IsDigit(token[3])) quality = token[3] - '0';
    if (length >= 5) {
        if (!IsDigit(token[4])) {
            record.jpegQuality = static_cast<UInt8>(quality);
            return;
        }
        // Two digits make at most 99; a non-digit fourth character keeps the quality held
        // so far as the tens, which is kept within the codec's 0 to 100.
        quality = std::min<SInt32>(quality * 10 + (token[4] - '0'), 100);
    }
    record.jpegQuality = static_cast<UInt8>(quality);
    record.format = kFormatJPEG;
}

bool IsSeparator(unsigned char c) {
    return c == ' ' || c == ',' || c == ']';
}

} // namespace

int OS_StringEqual(const unsigned char* a, const unsigned char* b, SInt32 n) {
    for (SInt32 index = 0; index < n; ++index) {
        unsigned char left = a[index], right = b[index];
        if (left >= 'a' && left <= 'z') left = static_cast<unsigned char>(left - 'a' + 'A');
        if (right >= 'a' && right <= 'z') right = static_cast<unsigned char>(right - 'a' + 'A');
        if (left != right) return 0;
    }
    return 1;
}

SInt32 OS_Int16PCTranslate(SInt32 value) {
    const auto bits = static_cast<UInt16>(value);
    return static_cast<SInt16>(static_cast<UInt16>(bits << 8 | bits >> 8));
}

SInt32 OS_Int32PCTranslate(SInt32 value) {
    const auto bits = static_cast<UInt32>(value);
    return static_cast<SInt32>(bits << 24 | (bits & 0xFF00) << 8 | (bits >> 8 & 0xFF00) | bits >> 24);
}

void ImageLayer_ResolveToken(const unsigned char* token, SInt32 length, LayerRecord& record) {
    if (token == nullptr || length < 2) return;
    if (length == 2) {
        for (const OptionCode& option : kOptionCodes)
            if (OS_StringEqual(token, Bytes(option.code), 2)) return Apply(option, record);
        return;
    }
    if (OS_StringEqual(token, Bytes("PNG"), 3)) return ResolvePNG(token, length, record);
    if (OS_StringEqual(token, Bytes("JPG"), 3)) return ResolveJPG(token, length, record);
    for (const OptionCode& option : kOptionCodes) {
        if (length < option.shortestLong || length > option.longestLong) continue;
        if (OS_StringEqual(token, Bytes(option.longName), option.comparedLength))
            return Apply(option, record);
    }
}

void ImageLayer_ParseName(const unsigned char* name, LayerRecord& record) {
    if (name == nullptr) return;
    // Copied first: name is normally the record's own, whose length the cut changes.
    unsigned char text[kLayerNameMaximum + 1];
    const SInt32 length = name[0];
    std::memcpy(text, name + 1, static_cast<std::size_t>(length));
    SInt32 bracket = length - 1;
    while (bracket >= 0 && text[bracket] != '[')
        --bracket;
    if (bracket < 0) return;
    SInt32 kept = bracket;
    while (kept > 0 && text[kept - 1] == ' ')
        --kept;
    if (name == record.name) {
        record.name[0] = static_cast<unsigned char>(kept);
    } else {
        record.name[0] = static_cast<unsigned char>(kept);
        std::memcpy(record.name + 1, text, static_cast<std::size_t>(kept));
    }
    SInt32 start = bracket + 1;
    for (SInt32 position = start; position <= length; ++position) {
        if (position < length && !IsSeparator(text[position])) continue;
        if (position > start) ImageLayer_ResolveToken(text + start, position - start, record);
        start = position + 1;
    }
}

} // namespace stratum
