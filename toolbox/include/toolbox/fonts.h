// Font families: the classic family numbers and names, and the installed fonts
// that stand in for them.
//
// A family number names a typeface the way documents and natives store it. The
// classic numbers keep their classic names; each maps to an installed font found
// through fontconfig:
//
//   0 system font, 1 application font, 3 Geneva, 21 Helvetica  -> sans serif (DejaVu Sans,
//                                                                 Liberation Sans for 21)
//   2 New York, 20 Times                                         -> serif (DejaVu Serif,
//                                                                 Liberation Serif for 20)
//   4 Monaco, 22 Courier                                         -> monospaced (DejaVu Sans Mono,
//                                                                 Liberation Mono for 22)
//   16384 Osaka                                                  -> IPA Gothic (Japanese)
//
// Every other installed family (fontconfig's list) gets a number of its own, the same for
// the life of the process, that draws in it; installed families the table above names
// keep the classic number. Every other number draws with the application font. Characters that the chosen
// font lacks (Japanese text in a Roman family, say) are drawn with IPA Gothic,
// then DejaVu Sans.
#pragma once

#include <toolbox/script.h>
#include <toolbox/types.h>

#include <span>

// Classic family numbers.
enum : SInt16 {
    systemFont = 0,
    applFont = 1,
    kFontNewYork = 2,
    kFontGeneva = 3,
    kFontMonaco = 4,
    kFontTimes = 20,
    kFontHelvetica = 21,
    kFontCourier = 22,
    kFontSymbol = 23,
    kFontOsaka = 16384
};

// Face bits of TextFace and the port's textFace.
enum : UInt8 {
    normal = 0,
    bold = 1,
    italic = 2,
    underline = 4,
    outline = 8,
    shadow = 16,
    condense = 32,
    extend = 64
};

// The family number of a family name (a length-prefixed string, compared without regard
// to case; classic names such as "Geneva" and installed names such as "DejaVu Serif" or
// "IPAPGothic" all answer). An unknown name gives 0, the system font.
TOOLBOX_API void GetFNum(const unsigned char* name, SInt16* familyID);
// The name of a family number as a length-prefixed string (name[0] is the length): the
// classic name, or the installed family's for a number of its own; an unknown number gives
// the empty string.
TOOLBOX_API void GetFontName(SInt16 familyID, std::span<unsigned char, 256> name);
// The script of a family: Japanese for Osaka and for installed families whose fonts cover
// Japanese, Roman for every other family and for unknown numbers.
TOOLBOX_API ScriptCode FontToScript(SInt16 familyID);
// The family number of the application font (1).
TOOLBOX_API SInt16 GetAppFont();
// The family number of the system font (0).
TOOLBOX_API SInt16 GetSysFont();
// The size that a text size of 0 stands for, in points (which are pixels here: 72 dpi).
TOOLBOX_API SInt16 GetDefFontSize();
