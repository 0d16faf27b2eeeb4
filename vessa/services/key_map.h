// The keyboard as the host natives read it: the map of the keys held now, 128 keys by
// virtual key code, key k down when bit (k mod 8) of byte (k div 8) is set (bit 0 the
// lowest), the same in every byte order.
//
// The map is the event loop's (GetKeys); tests set keys with toolbox::events::SetKeyDown.
#pragma once

#include <array>
#include <cstdint>

namespace vessa {

using KeyMap = std::array<uint8_t, 16>;

// Virtual key codes the natives test.
enum KeyCode : uint8_t {
    kSpaceKey = 0x31,
    kCommandKey = 0x37,
    kShiftKey = 0x38,
    kOptionKey = 0x3A,
    kControlKey = 0x3B
};

// The keys held now.
KeyMap readKeyMap();
// Whether key code is down in keys.
inline bool isKeyDown(const KeyMap& keys, uint8_t code) {
    return (keys[(code & 0x7F) >> 3] >> (code & 7) & 1) != 0;
}

} // namespace vessa
