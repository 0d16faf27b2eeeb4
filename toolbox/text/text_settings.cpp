// The port's text settings and the measuring calls.
#include "text/port_text.h"
#include "text/text_decoding.h"

#include <toolbox/text.h>

#include <algorithm>

namespace toolbox::text {

// The text of one character code.
std::string CharacterBytes(SInt16 character) {
    auto code = static_cast<UInt16>(character);
    std::string bytes;
    if (code <= 0xFF)
        bytes.push_back(static_cast<char>(code));
    else
        AppendUtf8(bytes, code);
    return bytes;
}

// Width of the bytes in the current port's style.
SInt16 WidthInCurrentPort(std::string_view bytes) {
    GrafPtr port = CurrentPort();
    if (port == nullptr || bytes.empty()) return 0;
    int width = LayOutText(StyleOfPort(*port), DecodeText(bytes), nullptr);
    return static_cast<SInt16>(std::min(width, 32767));
}

} // namespace toolbox::text

using namespace toolbox::text;

// Sets the current port's font family.
void TextFont(SInt16 familyID) {
    if (GrafPtr port = CurrentPort(); port != nullptr) port->textFont = familyID;
}

// Sets the current port's text size (0 is the default size).
void TextSize(SInt16 size) {
    if (GrafPtr port = CurrentPort(); port != nullptr) port->textSize = size;
}

// Sets the current port's face bits.
void TextFace(UInt8 face) {
    if (GrafPtr port = CurrentPort(); port != nullptr) port->textFace = face;
}

// Sets the current port's text transfer mode.
void TextMode(SInt16 mode) {
    if (GrafPtr port = CurrentPort(); port != nullptr) port->textMode = mode;
}

// Line measurements of the current port's font.
void GetFontInfo(FontInfo* info) {
    if (info == nullptr) return;
    *info = FontInfo{};
    GrafPtr port = CurrentPort();
    if (port == nullptr) return;
    LineMetrics metrics = MeasureLine(StyleOfPort(*port));
    auto clamp = [](int value) { return static_cast<SInt16>(std::clamp(value, 0, 32767)); };
    *info = FontInfo{clamp(metrics.ascent), clamp(metrics.descent), clamp(metrics.widMax),
                     clamp(metrics.leading)};
}

// Width of a length-prefixed string.
SInt16 StringWidth(const unsigned char* string) {
    return WidthInCurrentPort(PascalBytes(string));
}

// Width of a stretch of text.
SInt16 TextWidth(const void* text, SInt16 firstByte, SInt16 byteCount) {
    return WidthInCurrentPort(TextBytes(text, firstByte, byteCount));
}

// Width of one character.
SInt16 CharWidth(SInt16 character) {
    return WidthInCurrentPort(CharacterBytes(character));
}
