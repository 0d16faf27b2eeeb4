// The key map, read from the event loop's GetKeys (see key_map.h).

#include "services/key_map.h"

#include <toolbox/events.h>

namespace vessa {

KeyMap readKeyMap() {
    KeyMap keys{};
    GetKeys(keys.data());
    return keys;
}

} // namespace vessa
