// Drawing and measuring text in the current port.
//
// The port's text settings (textFont, textSize, textFace, textMode of GrafPort)
// choose the face; FreeType renders it antialiased at 72 dpi, so a size in points
// is a size in pixels, and size 0 means GetDefFontSize().
//
// Encoding: text is UTF-8, the system encoding that the natives pass. A byte that
// does not start or continue a valid UTF-8 sequence is read as one Mac Roman
// character, so old single-byte text (resources, documents) still reads sensibly.
// Control characters (below 0x20, and 0x7F) have no width and no ink.
//
// Widths are whole pixels: every character advances the pen by its hinted advance
// rounded to a pixel (plus 1 for synthetic bold), with no kerning, so the width
// of a text is the sum of its characters' widths, and StringWidth, TextWidth and
// the pen movement of DrawString always agree.
//
// Drawing puts each glyph's origin on the pen position (the baseline), blends the
// glyph's coverage with the port's fore colour, clips like every paint (clip
// region, visible region, port bounds) and advances the pen by the width. Text
// modes: srcOr (and every mode not listed) blends in the fore colour; srcCopy first
// erases the text's cell (ascent to descent, pen to pen + width) with the back
// colour; srcXor inverts the colour of pixels at least half covered; srcBic blends
// in the back colour.
#pragma once

#include <toolbox/fonts.h>
#include <toolbox/types.h>

// Line measurements of the port's current font, in pixels.
struct FontInfo {
    SInt16 ascent = 0;  // baseline to the top of the tallest glyphs
    SInt16 descent = 0; // baseline to the bottom of the deepest glyphs
    SInt16 widMax = 0;  // widest advance of the font
    SInt16 leading = 0; // space between one line's descent and the next line's ascent
};

// Text settings of the current port.
TOOLBOX_API void TextFont(SInt16 familyID);
TOOLBOX_API void TextSize(SInt16 size);
TOOLBOX_API void TextFace(UInt8 face);
TOOLBOX_API void TextMode(SInt16 mode);
// Line measurements of the current port's font; zeros when no port is current.
TOOLBOX_API void GetFontInfo(FontInfo* info);

// Width in pixels of a length-prefixed string in the current port's font.
TOOLBOX_API SInt16 StringWidth(const unsigned char* string);
// Width of byteCount bytes of text starting at firstByte.
TOOLBOX_API SInt16 TextWidth(const void* text, SInt16 firstByte, SInt16 byteCount);
// Width of one character: a code up to 0xFF is one byte of text (0x80 and up are Mac
// Roman), a larger code is a Unicode code point.
TOOLBOX_API SInt16 CharWidth(SInt16 character);

// Draws a length-prefixed string at the pen and advances the pen by its width.
TOOLBOX_API void DrawString(const unsigned char* string);
// Draws byteCount bytes of text starting at firstByte.
TOOLBOX_API void DrawText(const void* text, SInt16 firstByte, SInt16 byteCount);
// Draws one character (codes as CharWidth).
TOOLBOX_API void DrawChar(SInt16 character);
