// Script Manager: the process-wide script settings and the scripts of fonts.
#include <toolbox/fonts.h>
#include <toolbox/gworld.h>
#include <toolbox/script.h>

#include <atomic>

namespace {

// Largest script code a setting takes.
constexpr SInt32 kLastScript = 32;

std::atomic<SInt32> systemScript{smRoman};
std::atomic<SInt32> keyboardScript{smRoman};

// The setting behind a selector, or null.
std::atomic<SInt32>* Setting(SInt16 selector) {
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

SInt32 GetScriptManagerVariable(SInt16 selector) {
    std::atomic<SInt32>* setting = Setting(selector);
    return setting != nullptr ? setting->load() : 0;
}

OSErr SetScriptManagerVariable(SInt16 selector, SInt32 value) {
    std::atomic<SInt32>* setting = Setting(selector);
    if (setting == nullptr) return smBadVerb;
    if (value < 0 || value > kLastScript) return paramErr;
    setting->store(value);
    return noErr;
}

SInt32 GetScriptVariable(ScriptCode script, SInt16 selector) {
    if (selector != smScriptAppFond) return 0;
    return script == smJapanese ? kFontOsaka : applFont;
}

ScriptCode FontScript() {
    GrafPtr port = CurrentPort();
    return FontToScript(port != nullptr ? port->textFont : SInt16{applFont});
}
