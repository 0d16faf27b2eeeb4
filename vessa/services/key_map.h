// The keyboard as the host natives read it: the map of the keys held now, 128 keys by
// virtual key code, key k down when bit (k mod 8) of byte (k div 8) is set (bit 0 the
// lowest), the same in every byte order.
//
// The map is the event loop's (GetKeys). Until the event loop's GetKeys is part of the
// platform layer, readKeyMap asks a reader that tests install and reads no key as down
// without one; it keeps no key state of its own. When GetKeys arrives, readKeyMap calls it
// and the reader goes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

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
// Installs the reader of the key map (an empty function: no key is down).
void setKeyMapReader(std::function<KeyMap()> reader);

} // namespace vessa
