// What the text calls share: the current port's text style and the decoding of
// the bytes they are handed.
#pragma once

#include "text/font_engine.h"

#include <toolbox/gworld.h>

#include <string_view>

namespace toolbox::text {

// The style that the port's text settings select.
inline TextStyle StyleOfPort(const GrafPort& port) {
    return TextStyle{port.textFont, port.textSize, port.textFace};
}

// byteCount bytes of text from firstByte, empty for a null text or a negative count.
inline std::string_view TextBytes(const void* text, SInt16 firstByte, SInt16 byteCount) {
    if (text == nullptr || byteCount <= 0) return {};
    return std::string_view(static_cast<const char*>(text) + firstByte, static_cast<std::size_t>(byteCount));
}

// The bytes of a length-prefixed string.
inline std::string_view PascalBytes(const unsigned char* string) {
    if (string == nullptr) return {};
    return std::string_view(reinterpret_cast<const char*>(string + 1), string[0]);
}

// The text of one character code: up to 0xFF one byte, above that a Unicode code point in UTF-8.
std::string CharacterBytes(SInt16 character);

// Width of the bytes in the current port's style, limited to the 16-bit range; 0 without a port.
SInt16 WidthInCurrentPort(std::string_view bytes);

} // namespace toolbox::text
