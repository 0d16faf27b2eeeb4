// The key map's reader (see key_map.h).

#include "services/key_map.h"

namespace vessa {

namespace {

// Installed by tests; read on the main machine's thread only, like every host native.
std::function<KeyMap()>& reader() {
    static std::function<KeyMap()> installed;
    return installed;
}

} // namespace

KeyMap readKeyMap() {
    return reader() ? reader()() : KeyMap{};
}

void setKeyMapReader(std::function<KeyMap()> installed) {
    reader() = std::move(installed);
}

} // namespace vessa
