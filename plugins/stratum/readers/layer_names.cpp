// Layer names: UTF-8 and UTF-16 into length-prefixed UTF-8 of at most 255 bytes.
#include "readers/layer_names.h"

#include "layers/layer_collection.h"

namespace stratum {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Appends a character when it fits whole; false once the name is full.
bool Append(char32_t c, unsigned char* name) {
    unsigned char bytes[4];
    std::size_t count;
    if (c < 0x80) {
        bytes[0] = static_cast<unsigned char>(c);
        count = 1;
    } else if (c < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | c >> 6);
        bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        count = 2;
    } else if (c < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | c >> 12);
        bytes[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        count = 3;
    } else {
        bytes[0] = static_cast<unsigned char>(0xF0 | c >> 18);
        bytes[1] = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
        bytes[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        count = 4;
    }
    if (name[0] + count > kLayerNameMaximum) return false;
    for (std::size_t index = 0; index < count; ++index)
        name[1 + name[0] + index] = bytes[index];
    name[0] = static_cast<unsigned char>(name[0] + count);
    return true;
}

// The character at text and how many bytes it takes (see the header for invalid input).
char32_t DecodeUtf8(const unsigned char* text, std::size_t length, std::size_t& used) {
    const unsigned char first = text[0];
    used = 1;
    if (first < 0x80) return first;
    std::size_t needed;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    char32_t value;
    if (first >= 0xC2 && first <= 0xDF) {
        needed = 1;
        value = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        needed = 2;
        value = first & 0x0F;
        if (first == 0xE0) low = 0xA0;
        if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        needed = 3;
        value = first & 0x07;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;
    } else {
        return kReplacement;
    }
    for (std::size_t index = 1; index <= needed; ++index) {
        if (index >= length) return kReplacement;
        const unsigned char next = text[index];
        const unsigned char lowest = index == 1 ? low : 0x80, highest = index == 1 ? high : 0xBF;
        if (next < lowest || next > highest) return kReplacement;
        value = value << 6 | (next & 0x3F);
        used = index + 1;
    }
    return value;
}

} // namespace

void SystemTextToName(const unsigned char* text, std::size_t length, unsigned char* name) {
    name[0] = 0;
    for (std::size_t at = 0; at < length;) {
        std::size_t used = 1;
        const char32_t c = DecodeUtf8(text + at, length - at, used);
        if (!Append(c, name)) return;
        at += used;
    }
}

void Utf16BigEndianToName(const unsigned char* units, std::size_t unitCount, unsigned char* name) {
    name[0] = 0;
    auto unit = [&](std::size_t index) { return char32_t(units[2 * index] << 8 | units[2 * index + 1]); };
    for (std::size_t at = 0; at < unitCount;) {
        char32_t c = unit(at++);
        if (c >= 0xD800 && c <= 0xDBFF && at < unitCount && unit(at) >= 0xDC00 && unit(at) <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(at++) - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = kReplacement;
        if (!Append(c, name)) return;
    }
}

} // namespace stratum
