// Layer names: UTF-8 and UTF-16 into length-prefixed UTF-8 of at most 255 bytes.
#include "readers/layer_names.h"

#include <toolbox/unicode.h>

#include "layers/layer_collection.h"

namespace stratum {

namespace {

using toolbox::text::DecodedCharacter;

// Appends a character when it fits whole; false once the name is full.
bool Append(char32_t c, unsigned char* name) {
    unsigned char bytes[toolbox::text::kLongestUtf8Sequence];
    const std::size_t count = toolbox::text::EncodeUtf8(c, bytes);
    if (name[0] + count > kLayerNameMaximum) return false;
    for (std::size_t index = 0; index < count; ++index)
        name[1 + name[0] + index] = bytes[index];
    name[0] = static_cast<unsigned char>(name[0] + count);
    return true;
}

} // namespace

// An invalid prefix is one U+FFFD (the decoder's codePoint for it), resuming after it.
void SystemTextToName(const unsigned char* text, std::size_t length, unsigned char* name) {
    name[0] = 0;
    for (std::size_t at = 0; at < length;) {
        const DecodedCharacter c = toolbox::text::DecodeUtf8({text + at, length - at});
        if (!Append(c.codePoint, name)) return;
        at += c.length;
    }
}

void Utf16BigEndianToName(const unsigned char* units, std::size_t unitCount, unsigned char* name) {
    name[0] = 0;
    auto unit = [&](std::size_t index) { return ReadBigEndian16(units + 2 * index); };
    for (std::size_t at = 0; at < unitCount;) {
        // A character takes at most two units: a surrogate pair.
        const UInt16 next[2] = {unit(at), at + 1 < unitCount ? unit(at + 1) : UInt16{0}};
        const DecodedCharacter c =
            toolbox::text::DecodeUtf16({next, at + 1 < unitCount ? std::size_t{2} : std::size_t{1}});
        if (!Append(c.codePoint, name)) return;
        at += c.length;
    }
}

} // namespace stratum
