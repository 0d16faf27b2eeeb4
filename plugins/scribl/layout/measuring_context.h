// The measuring context that layout, drawing and hit testing share: the field's scale and
// character set taken once per operation, styles applied to the current port, the
// measuring primitives, and the port's text settings restored afterwards.
//
// Process-wide and unguarded: operations run one at a time on the main machine.
#pragma once

#include <toolbox/quickdraw.h>
#include <toolbox/text.h>

#include <cstdint>
#include <span>

namespace qel {
struct Machine;
}

namespace scribl {

struct MeasuringContext {
    int32_t widthPercent = 100, heightPercent = 100; // the field's scale
    Point numer{100, 100}, denom{100, 100};          // ratio of the measuring calls
    int16_t script = 0;                              // drawing script of the character set
    uint8_t doubleByte = 0;
    bool antialiasChanged = false; // the operation switched antialiasing
    bool savedAntialias = false;
    int16_t savedMinimum = 0;
    int16_t savedFont = 0;
    uint8_t savedFace = 0;
    int16_t savedSize = 0;
    RGBColor savedColor{};
    int16_t strikeOffset = 0; // above the baseline; 0 for no strike-through line
};

extern MeasuringContext textContext;

// Font measurements of the current port's style at the field's scale.
struct StyleInfo {
    int16_t ascent = 0, descent = 0, leading = 0;
};

// Takes the field's (self of the current call) scale, antialiasing wish and character set,
// and saves the current port's text settings.
void textSaveStyle(qel::Machine* machine);
// Puts the port's text settings, extras, colour and antialiasing back as saved.
void textRestoreStyle();
// Applies a 16-byte style record to the current port (colour and strike-through offset too
// when withColour).
void textSetStyle(const uint8_t* style, bool withColour);
StyleInfo textGetStyleInfo();
// Width in pixels of length bytes in the current style.
int32_t textGetTextWidth(const uint8_t* text, int32_t length);
// Justification portion of the bytes (16.16).
Fixed textGetSpacePortion(const uint8_t* text, int32_t length);
// value scaled by the field's height (or width) percentage, rounded to the nearest integer.
int32_t textScaleY(int32_t value);
int32_t textScaleX(int32_t value);
// The family that draws font registry index in the current script.
int16_t familyForFontIndex(int32_t index);

} // namespace scribl
