// Script Manager: the process-wide script settings and the scripts of fonts.
#include "keyboard/us_layout.h"

#include <toolbox/fonts.h>
#include <toolbox/gworld.h>
#include <toolbox/script.h>
#include <toolbox/text.h>

#include <atomic>

namespace {

// Largest script code a setting takes.
constexpr long kLastScript = 32;

// Each setting is atomic by itself; nothing ties a read of one to a write of the other.
std::atomic<long> systemScript{smRoman};
std::atomic<long> keyboardScript{smRoman};

// The setting behind a selector, or null.
std::atomic<long>* Setting(SInt16 selector) {
    switch (selector) {
    case smSysScript:
        return &systemScript;
    case smKeyScript:
        return &keyboardScript;
    default:
        return nullptr;
    }
}

} // namespace

long GetScriptManagerVariable(SInt16 selector) {
    std::atomic<long>* setting = Setting(selector);
    // Zero is ambiguous: it answers an unknown selector as well as a setting that holds 0.
    return setting != nullptr ? setting->load() : 0;
}

OSErr SetScriptManagerVariable(SInt16 selector, long value) {
    std::atomic<long>* setting = Setting(selector);
    // The selector is checked before the value, so an unknown selector gives smBadVerb even when
    // the value is out of range too.
    if (setting == nullptr) return smBadVerb;
    if (value < 0 || value > kLastScript) return paramErr;
    setting->store(value);
    return noErr;
}

void KeyScript(SInt16 code) {
    // There is no result to report through, so a code outside 0 to 32 leaves the setting as it
    // was.
    if (code >= 0 && code <= kLastScript) keyboardScript.store(code);
}

long GetScriptVariable(ScriptCode script, SInt16 selector) {
    if (script == smSystemScript) script = static_cast<ScriptCode>(systemScript.load());
    if (script == smCurrentScript) script = FontScript();
    switch (selector) {
    case smScriptAppFond:
        if (SyntheticFontsInUse()) return script == smJapanese ? kFontSyntheticGothic : kFontSyntheticRoman;
        return script == smJapanese ? kFontOsaka : applFont;
    case smKCHRCache:
        return script == smRoman ? reinterpret_cast<long>(toolbox::keyboard::UsLayout()) : 0;
    default:
        return 0;
    }
}

ScriptCode FontScript() {
    GrafPtr port = CurrentPort();
    // With no current port, the application font decides the script.
    return FontToScript(port != nullptr ? port->textFont : SInt16{applFont});
}

// Scans from the start so that a trail byte that looks like a lead byte reads right.
SInt16 CharacterByteType(const void* textBuf, SInt16 textOffset, ScriptCode script) {
    if (textBuf == nullptr || textOffset < 0 || script != smJapanese) return smSingleByte;
    const auto* bytes = static_cast<const UInt8*>(textBuf);
    int position = 0;
    // Steps over whole characters. For bytes 83 83 41, offset 1 is jumped from 0 to 2 and reads as
    // a last byte; offset 2 is landed on and reads as single. The buffer must be readable up to
    // and including textOffset.
    while (position < textOffset)
        position += IsShiftJisLeadByte(bytes[position]) ? 2 : 1;
    if (position > textOffset) return smLastByte;
    return IsShiftJisLeadByte(bytes[textOffset]) ? smFirstByte : smSingleByte;
}

SInt16 CharByte(const void* textBuf, SInt16 textOffset) {
    return CharacterByteType(textBuf, textOffset, FontScript());
}
