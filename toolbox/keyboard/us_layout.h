// The US keyboard layout's tables, for KeyTranslate and the event translation.
#pragma once

#include <toolbox/types.h>

namespace toolbox::keyboard {

// The five dead keys of the layout (Option-e, -`, -i, -u, -n).
enum class DeadKey : UInt8 { None = 0, Acute = 1, Grave = 2, Circumflex = 3, Diaeresis = 4, Tilde = 5 };

// What one key gives: a character (Mac Roman, 0 for none) or a dead key.
struct LayoutResult {
    UInt8 character = 0;
    DeadKey dead = DeadKey::None;
};

// The key with the modifier bits of events.h.
LayoutResult LookUpKey(UInt8 keyCode, UInt16 modifiers);
// The accent alone (what a dead key gives before a key it does not combine with).
UInt8 AccentAlone(DeadKey accent);
// The accented character, or 0 when the accent does not combine with it.
UInt8 Combine(DeadKey accent, UInt8 character);
// The layout token of the Script Manager.
const void* UsLayout();

} // namespace toolbox::keyboard
