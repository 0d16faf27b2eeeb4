// Script Manager: the system script, the keyboard script, settings per script and the
// script of the current port's font.
//
// A script code names a writing system and, through it, the encoding of its text (0
// Roman, 1 Japanese...; qel's script conversions take the same codes). The system and
// keyboard scripts are process-wide settings that start as Roman: this system's own text is
// UTF-8 whatever they say, so they only tell code which script a user of the machine
// writes in. Tests set them to see the Japanese paths. The keyboard has the US layout
// whatever the keyboard script (keyboard.h). Calls are safe from any thread.
#pragma once

#include <toolbox/types.h>

using ScriptCode = SInt16;

// Script codes.
enum : ScriptCode {
    smRoman = 0,
    smJapanese = 1,
    smTradChinese = 2,
    smKorean = 3,
    smArabic = 4,
    smHebrew = 5,
    smGreek = 6,
    smCyrillic = 7,
    smThai = 21,
    smSimpChinese = 25,
    smCentralEuroRoman = 29,
    smSystemScript = -1, // GetScriptVariable: the system script
    smCurrentScript = -2 // GetScriptVariable: the script of the current port's font
};

// Selectors of GetScriptManagerVariable and SetScriptManagerVariable.
enum : SInt16 {
    smSysScript = 18, // the system script
    smKeyScript = 22  // the keyboard script
};

// Selectors of GetScriptVariable.
enum : SInt16 {
    smScriptAppFond = 24, // the family number of the script's application font
    smKCHRCache = 38      // the keyboard layout KeyTranslate takes (keyboard.h)
};

enum : OSErr {
    smBadVerb = -1 // no such selector
};

// The setting of selector; 0 for an unknown selector.
TOOLBOX_API long GetScriptManagerVariable(SInt16 selector);
// Changes the setting of selector to a script code from 0 to 32 (else paramErr); smBadVerb
// for an unknown selector.
TOOLBOX_API OSErr SetScriptManagerVariable(SInt16 selector, long value);
// Makes code (0 to 32) the keyboard script, as SetScriptManagerVariable(smKeyScript)
// would; any other code leaves the keyboard script unchanged.
TOOLBOX_API void KeyScript(SInt16 code);
// The setting of selector for script (smSystemScript and smCurrentScript stand for the
// scripts they name): smScriptAppFond is Osaka for Japanese and the application font for
// every other script; smKCHRCache is the US layout for the Roman script (null for the
// others). 0 for an unknown selector.
TOOLBOX_API long GetScriptVariable(ScriptCode script, SInt16 selector);
// The script of the current port's font (FontToScript of its family); Roman without a port.
TOOLBOX_API ScriptCode FontScript();

// Byte types of CharacterByteType and CharByte.
enum : SInt16 {
    smSingleByte = 0, // a character of one byte
    smFirstByte = -1, // the lead byte of a double-byte character
    smLastByte = 1    // the trail byte of a double-byte character
};

// The type of the byte at textOffset of text in script, found by scanning from the text's
// start: in Japanese (Shift-JIS) a lead byte 0x81-0x9F or 0xE0-0xFC begins a two-byte
// character; every other script is single-byte.
TOOLBOX_API SInt16 CharacterByteType(const void* textBuf, SInt16 textOffset, ScriptCode script);
// The same in the script of the current port's font.
TOOLBOX_API SInt16 CharByte(const void* textBuf, SInt16 textOffset);
// True for a Shift-JIS lead byte.
inline bool IsShiftJisLeadByte(UInt8 byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
