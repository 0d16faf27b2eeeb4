// KeyTranslate: the US layout with its dead keys.
#include "keyboard/us_layout.h"

#include <toolbox/keyboard.h>

using namespace toolbox::keyboard;

namespace {

constexpr UInt16 kKeyUpFlag = 0x0080;

// The pending dead key kept in a KeyTranslate state word.
DeadKey PendingAccent(UInt32 state) {
    return state >= 1 && state <= 5 ? static_cast<DeadKey>(state) : DeadKey::None;
}

} // namespace

// The character(s) of a key stroke; a dead key waits in *state for the next stroke.
UInt32 KeyTranslate(const void*, UInt16 keycode, UInt32* state) {
    UInt32 ignored = 0;
    if (state == nullptr) state = &ignored;
    UInt8 keyCode = static_cast<UInt8>(keycode & 0x7F);
    UInt16 modifiers = static_cast<UInt16>(keycode & 0xFF00);
    LayoutResult key = LookUpKey(keyCode, modifiers);
    if (keycode & kKeyUpFlag) return key.character; // releases neither start nor finish an accent
    DeadKey pending = PendingAccent(*state);
    if (key.dead != DeadKey::None) {
        *state = static_cast<UInt32>(key.dead);
        return pending == DeadKey::None ? 0 : UInt32(AccentAlone(pending)) << 16;
    }
    if (pending == DeadKey::None) return key.character;
    if (key.character == 0) return 0; // a modifier: the accent keeps waiting
    *state = 0;
    if (key.character == ' ') return AccentAlone(pending);
    if (UInt8 combined = Combine(pending, key.character); combined != 0) return combined;
    return UInt32(AccentAlone(pending)) << 16 | key.character;
}
