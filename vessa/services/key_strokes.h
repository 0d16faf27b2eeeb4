// A raw key event as both hosts' application handlers read it: its modifiers and key
// code, and the characters KeyTranslate makes of them with the current script's keyboard
// layout and the dead-key state the handler keeps between keystrokes.
#pragma once

#include <toolbox/carbon_events.h>
#include <toolbox/types.h>

namespace vessa {

struct KeyStroke {
    bool commandAlone = false; // exactly the Command key: a menu shortcut, left untranslated
    UInt8 deadKey = 0;         // the character a pending dead key makes on its own, or 0
    UInt8 character = 0;       // this keystroke's character (Mac Roman), 0 while a dead key waits
    bool keypad = false;       // the key lies on the numeric keypad
};

// Reads the event's modifiers ('kmod') and key code ('kcod') and, unless Command alone is
// held, translates them, updating state.
KeyStroke readKeyStroke(EventRef event, UInt32& state);

} // namespace vessa
