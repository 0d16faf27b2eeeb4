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
#include <toolbox/gworld.h>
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

// ---- Script text: measuring and drawing bytes in the port font's script ----
//
// These calls take bytes in the script of the port's font (FontToScript): Mac Roman for
// Roman fonts, Shift-JIS for Japanese ones (a lead byte 0x81-0x9F or 0xE0-0xFC and the
// byte after it are one character; a lead byte at the end of the text stands alone).
// Positions are 16.16 fixed point at the size scaled by numer / denom (horizontal and
// vertical apart), from unhinted advances, plus the port's extras (scaled the same way)
// and the slop a caller hands in. The slop is shared among the text's spaces (0x20) for
// Roman text and among its characters for Shift-JIS text (PortionLine answers that count);
// text with none puts it after its last character. A pixel position is the fixed position
// rounded to the nearest pixel, so measuring, hit testing and drawing agree: DrawJustified
// puts glyph k at CharToPixel(k), and PixelToChar of CharToPixel(k) is k. A ratio with a
// component of 0 or less measures and draws nothing.

// The position of a style run in a line (kept for the calling convention: runs measure alone).
using JustStyleCode = SInt16;
enum : JustStyleCode { onlyStyleRun = 0, leftStyleRun = 1, rightStyleRun = 2, middleStyleRun = 3 };
// Caret directions of CharToPixel.
enum : SInt16 { leftCaret = 0, rightCaret = -1, hilite = 1 };

// The current port's text settings (0 without a port).
TOOLBOX_API SInt16 GetPortTextFont(GrafPtr port);
TOOLBOX_API Style GetPortTextFace(GrafPtr port);
TOOLBOX_API SInt16 GetPortTextSize(GrafPtr port);
// Extra width added to every space (SpaceExtra) and to every character (CharExtra), in
// 16.16 points, of the current port.
TOOLBOX_API void SpaceExtra(Fixed extra);
TOOLBOX_API void CharExtra(Fixed extra);
TOOLBOX_API Fixed GetPortSpExtra(GrafPtr port);
TOOLBOX_API Fixed GetPortChExtra(GrafPtr port);

// Width in pixels of byteCount bytes under the ratio, with the port's extras; info gets
// the font's measurements at the scaled size. Everything of the ratio is applied, so numer
// and denom come back as 1/1 (what is left to apply).
TOOLBOX_API SInt16 StdTxMeas(SInt16 byteCount, const void* textAddr, Point* numer, Point* denom,
                             FontInfo* info);
// The pixel position of the caret before byte offset (clamped to 0..textLength; an offset
// inside a double-byte character counts as that character's start).
TOOLBOX_API SInt16 CharToPixel(const void* textBuf, SInt32 textLength, Fixed slop, SInt32 offset,
                               SInt16 direction, JustStyleCode styleRunPosition, Point numer, Point denom);
// The character boundary nearest to pixelWidth: leadingEdge is true when the point lies on
// the leading half of the character after the boundary (or past the text). widthRemaining
// is pixelWidth less the text's width: what is left past the text, negative inside it.
TOOLBOX_API SInt16 PixelToChar(const void* textBuf, SInt32 textLength, Fixed slop, Fixed pixelWidth,
                               Boolean* leadingEdge, Fixed* widthRemaining, JustStyleCode styleRunPosition,
                               Point numer, Point denom);
// How many parts the text's slop is shared in (spaces, or Shift-JIS characters), 16.16.
TOOLBOX_API Fixed PortionLine(const void* textPtr, SInt32 textLength, JustStyleCode styleRunPosition,
                              Point numer, Point denom);
// Draws the text at the pen with the slop spread as CharToPixel places it, and advances the
// pen by its width. Face bits, text modes and clipping as DrawText.
TOOLBOX_API void DrawJustified(const void* textPtr, SInt32 textLength, Fixed slop,
                               JustStyleCode styleRunPosition, Point numer, Point denom);

// Antialiased text, process-wide: when off, or for sizes below the minimum, glyphs have two
// levels of coverage (ink or none). On with minimum 0 at start.
TOOLBOX_API Boolean IsAntiAliasedTextEnabled(SInt16* minFontSize);
TOOLBOX_API OSStatus SetAntiAliasedTextEnabled(Boolean enable, SInt16 minFontSize);

// ---- Synthetic fonts, for tests ----
//
// While on, two families with box glyphs and exact metrics replace hinting in golden
// tables: "Synthetic Roman" (Roman) and "Synthetic Gothic" (Japanese, the application font
// of the Japanese script while on; the Roman script's becomes Synthetic Roman). At scaled
// size s: ascent 3s/4, descent s/4, leading s/8 (rounded); advances are s × units / 8 with
// 2 units for "i", "l", ".", ",", "'" and "|", 8 for "M", "W", "m", "w", 8 for a double-byte
// character, 0 for control bytes (below 0x20, 0x7F) and 4 for every other byte. A glyph with
// ink is a box from its origin, its rounded advance less one pixel wide (at least 1), from
// the ascent down to the baseline. Spaces and control bytes have no ink.
inline constexpr SInt16 kFontSyntheticRoman = 32000;
inline constexpr SInt16 kFontSyntheticGothic = 32001;
TOOLBOX_API void UseSyntheticFonts(Boolean on);
TOOLBOX_API Boolean SyntheticFontsInUse();
