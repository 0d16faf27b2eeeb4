// Keyboard: Linux keys to Mac virtual key codes and modifiers, and the US keyboard
// layout that KeyTranslate turns key codes into characters with.
//
// Keys arrive as SDL scancodes (USB usage IDs) with SDL modifier bits, from the SDL
// backend and from input scripts alike; ScancodeToKeyCode and ModifiersFromSdl are the
// one translation both use. The key codes are the Apple extended keyboard's: letters
// and digits where the US layout has them (A 0x00, Return 0x24, space 0x31), the
// modifiers from 0x37 (Command) to 0x3E, the numeric keypad from 0x41 (decimal point)
// to 0x5C (9), function and navigation keys above 0x60. The modifier mapping is the one
// described in events.h (Ctrl as Command, Alt as Option, Super as Control).
//
// KeyTranslate's characters are Mac Roman bytes: the 8-bit slots of its answer cannot
// hold UTF-8 beyond ASCII, so callers convert (a byte of 0x8E is é). Option gives the
// US layout's Option characters; Option-e, -`, -i, -u and -n are dead keys for the
// acute, grave, circumflex, diaeresis and tilde: KeyTranslate then answers 0 and keeps
// the accent in *state; the next key answers the accented letter when one exists (bits
// 0-7), or the accent alone in bits 16-23 followed by that key's own character in bits
// 0-7; space after a dead key gives the accent alone. Command keys answer the plain (or
// shifted) character and never start or finish a dead key; Control makes letters into
// control characters.
#pragma once

#include <toolbox/script.h>
#include <toolbox/types.h>

// The keyboard has the US layout: GetScriptVariable(smRoman, smKCHRCache) answers it
// (script.h). Character(s) for keycode: bits 0-6 the virtual key code, bit 7 set for a key release,
// bits 8-15 the modifiers (events.h). layout is GetScriptVariable's answer (null: the US
// layout too). *state carries a pending dead key between calls; start it at 0.
TOOLBOX_API UInt32 KeyTranslate(const void* layout, UInt16 keycode, UInt32* state);

namespace toolbox::keyboard {

// Virtual key codes the toolbox itself refers to.
enum : UInt8 {
    kKeyCodeReturn = 0x24,
    kKeyCodeTab = 0x30,
    kKeyCodeSpace = 0x31,
    kKeyCodeDelete = 0x33,
    kKeyCodeEscape = 0x35,
    kKeyCodeRightCommand = 0x36,
    kKeyCodeCommand = 0x37,
    kKeyCodeShift = 0x38,
    kKeyCodeCapsLock = 0x39,
    kKeyCodeOption = 0x3A,
    kKeyCodeControl = 0x3B,
    kKeyCodeRightShift = 0x3C,
    kKeyCodeRightOption = 0x3D,
    kKeyCodeRightControl = 0x3E,
    kKeyCodeKeypadFirst = 0x41, // keypad decimal point
    kKeyCodeKeypadEnter = 0x4C,
    kKeyCodeKeypadLast = 0x5C // keypad 9
};
// No key code: the scancode has no Mac key.
inline constexpr int kNoKeyCode = -1;

// The Mac key code of an SDL scancode, or kNoKeyCode.
TOOLBOX_API int ScancodeToKeyCode(int scancode);
// Mac modifier bits (events.h) of SDL modifier bits; Num Lock gives none.
TOOLBOX_API UInt16 ModifiersFromSdl(UInt16 sdlModifiers);
// True for the key codes of modifier keys (Command to right Control, 0x36 to 0x3E).
TOOLBOX_API bool IsModifierKeyCode(int keyCode);
// True for the key codes of the numeric keypad (0x41 to 0x5C).
TOOLBOX_API bool IsKeypadKeyCode(int keyCode);

} // namespace toolbox::keyboard
