// Raw key events read and translated (key_strokes.h).
#include "key_strokes.h"

#include <toolbox/keyboard.h>
#include <toolbox/menus.h>
#include <toolbox/script.h>

namespace vessa {

// Both parameters start at 0, so one the event lacks reads as no modifiers or key code 0. The
// caller must pass the same state for successive keystrokes, since KeyTranslate keeps a pending
// dead key in it.
KeyStroke readKeyStroke(EventRef event, UInt32& state) {
    KeyStroke stroke;
    UInt32 modifiers = 0;
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                      &modifiers);
    // The match is exact: Command with Shift fails it and is translated. Returning here leaves
    // state, and so a pending dead key, untouched.
    if (modifiers == toolbox::menus::kCommandModifier) {
        stroke.commandAlone = true;
        return stroke;
    }
    UInt32 keyCode = 0;
    GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
    const void* layout = reinterpret_cast<const void*>(GetScriptVariable(smCurrentScript, smKCHRCache));
    const UInt32 characters =
        KeyTranslate(layout, static_cast<UInt16>((modifiers & 0xFFFF) | (keyCode & 0xFFFF)), &state);
    // The result carries two characters: 0x00600078 gives deadKey 0x60 and character 0x78.
    stroke.deadKey = static_cast<UInt8>(characters >> 16 & 0xFF);
    stroke.character = static_cast<UInt8>(characters & 0xFF);
    stroke.keypad =
        keyCode >= toolbox::keyboard::kKeyCodeKeypadFirst && keyCode <= toolbox::keyboard::kKeyCodeKeypadLast;
    return stroke;
}

} // namespace vessa
