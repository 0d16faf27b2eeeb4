// Script Manager: the system script, the keyboard script, settings per script and the
// script of the current port's font.
//
// A script code names a writing system and, through it, the encoding of its text (0
// Roman, 1 Japanese...; qel's script conversions take the same codes). The system and
// keyboard scripts are process-wide settings that start as Roman: this system's own text is
// UTF-8 whatever they say, so they only tell code which script a user of the machine
// writes in. Tests set them to see the Japanese paths. Calls are safe from any thread.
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
    smCentralEuroRoman = 29
};

// Selectors of GetScriptManagerVariable and SetScriptManagerVariable.
enum : SInt16 {
    smSysScript = 1, // the system script
    smKeyScript = 2  // the keyboard script
};

// Selectors of GetScriptVariable.
enum : SInt16 {
    smScriptAppFond = 1 // the family number of the script's application font
};

enum : OSErr {
    smBadVerb = -1 // no such selector
};

// The setting of selector; 0 for an unknown selector.
TOOLBOX_API SInt32 GetScriptManagerVariable(SInt16 selector);
// Changes the setting of selector to a script code from 0 to 32 (else paramErr); smBadVerb
// for an unknown selector.
TOOLBOX_API OSErr SetScriptManagerVariable(SInt16 selector, SInt32 value);
// The setting of selector for script: smScriptAppFond is Osaka for Japanese and the
// application font for every other script. 0 for an unknown selector.
TOOLBOX_API SInt32 GetScriptVariable(ScriptCode script, SInt16 selector);
// The script of the current port's font (FontToScript of its family); Roman without a port.
TOOLBOX_API ScriptCode FontScript();
