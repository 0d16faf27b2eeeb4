// The measuring context: styles applied to the port, the measuring primitives, restoring.
#include "layout/measuring_context.h"

#include <toolbox/fonts.h>
#include <toolbox/script.h>

#include <algorithm>
#include <cmath>

#include "field/records.h"
#include "fonts/character_sets.h"
#include "fonts/font_registry.h"

namespace scribl {

// Applies style records to the current port and measures text there at the field's scale. The
// functions share this one context, which textSaveStyle must fill first: it supplies the ratio,
// the percentages and the script used to choose fonts. Measurements reflect the style last set, so
// textSetStyle precedes them, and textRestoreStyle ends the operation.
MeasuringContext textContext;

namespace {

int16_t clamp16(int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

// Halves round away from zero: 5 at 50 percent gives 3, and -5 gives -3.
int32_t scaled(int32_t value, int32_t percent) {
    return static_cast<int32_t>(std::llround(static_cast<double>(value) * percent / 100.0));
}

} // namespace

// Acts on whichever port is current, so it must run before the port is switched back. The extras
// go to 0 because the context keeps no copy of them.
void textRestoreStyle() {
    MeasuringContext& context = textContext;
    TextFont(context.savedFont);
    TextFace(context.savedFace);
    TextSize(context.savedSize);
    SpaceExtra(0);
    CharExtra(0);
    RGBForeColor(&context.savedColor);
    if (context.antialiasChanged) SetAntiAliasedTextEnabled(context.savedAntialias, context.savedMinimum);
    context.antialiasChanged = false;
}

int16_t familyForFontIndex(int32_t index) {
    const FontEntry* entry = fontRegistryEntry(index);
    int16_t family = entry != nullptr ? entry->family : int16_t(-1);
    // An unknown index, or a font belonging to another script, falls back to the script's
    // application font; the null test comes first, so -1 is not looked up.
    if (entry == nullptr || FontToScript(family) != textContext.script)
        family = static_cast<int16_t>(GetScriptVariable(textContext.script, smScriptAppFond));
    return family;
}

void textSetStyle(const uint8_t* style, bool withColour) {
    using namespace records;
    TextFont(familyForFontIndex(ReadBigEndianSigned16(style + kFont)));
    TextFace(style[kFace] & (kFaceBold | kFaceItalic | kFaceUnderline));
    int16_t size = ReadBigEndianSigned16(style + kSize);
    TextSize(size);
    // The record holds hundredths: 150 becomes 98304, which is 1.5 in 16.16.
    Fixed extra = static_cast<Fixed>((int64_t(ReadBigEndianSigned16(style + kExtraSpacing)) << 16) / 100);
    // CharExtra leaves out the space character, so both calls are needed to widen text evenly.
    SpaceExtra(extra);
    CharExtra(extra);
    if (withColour) {
        textContext.strikeOffset =
            (style[kFace] & kFaceStrike) != 0 ? clamp16(textScaleY(size / 3)) : int16_t(0);
        RGBColor color{static_cast<UInt16>(style[kRed] << 8), static_cast<UInt16>(style[kGreen] << 8),
                       static_cast<UInt16>(style[kBlue] << 8)};
        RGBForeColor(&color);
    }
}

StyleInfo textGetStyleInfo() {
    Point numer = textContext.numer, denom = textContext.denom;
    FontInfo info;
    // With no bytes to measure, this call still fills info. It may also change the ratio to the
    // scaling left to apply, hence the local copies: ascent 12 with 150/100 returned becomes 18.
    StdTxMeas(0, "", &numer, &denom, &info);
    auto apply = [&](int value) {
        if (denom.v == 0) return int16_t(0);
        return clamp16(std::llround(static_cast<double>(value) * numer.v / denom.v));
    };
    return StyleInfo{apply(info.ascent), apply(info.descent), apply(info.leading)};
}

int32_t textGetTextWidth(const uint8_t* text, int32_t length) {
    return CharToPixel(text, length, 0, length, leftCaret, onlyStyleRun, textContext.numer,
                       textContext.denom);
}

Fixed textGetSpacePortion(const uint8_t* text, int32_t length) {
    return PortionLine(text, length, onlyStyleRun, textContext.numer, textContext.denom);
}

int32_t textScaleY(int32_t value) {
    return scaled(value, textContext.heightPercent);
}

int32_t textScaleX(int32_t value) {
    return scaled(value, textContext.widthPercent);
}

} // namespace scribl
