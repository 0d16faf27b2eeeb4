// Menu and menu-bar ids in libqel's handle table (menu_handles.h).
#include "menu_handles.h"

#include <vessa/host_kinds.h>

#include "../shared/object_ids.h"

namespace editor {

qel::Value menuHandle(qel::Machine* machine, MenuRef menu) {
    // Calling this again for the same menu answers the same id without adding a hold, so a single
    // releaseMenuHandle is enough however often the menu crossed.
    return idValue(machine, vessa::kMenuKind, qel::kTagHandle, menu);
}

MenuRef menuOfHandle(qel::Machine* machine, qel::Value handle) {
    return static_cast<MenuRef>(objectOfId(machine, vessa::kMenuKind, qel::kTagHandle, handle));
}

void releaseMenuHandle(qel::Machine* machine, MenuRef menu) {
    releaseId(machine, vessa::kMenuKind, menu);
}

qel::Value menuBarListHandle(qel::Machine* machine, Handle list) {
    return idValue(machine, vessa::kMenuBarListKind, qel::kTagHandle, list);
}

Handle menuBarListOfHandle(qel::Machine* machine, qel::Value handle) {
    // Menus and bar lists share kTagHandle, so only the kind passed here keeps a menu's id from
    // being taken for a list.
    return static_cast<Handle>(objectOfId(machine, vessa::kMenuBarListKind, qel::kTagHandle, handle));
}

void releaseAllMenuHandles(qel::Machine* machine) {
    // Only the ids go; neither the menus nor the list is disposed of here.
    releaseAllIds(machine, vessa::kMenuKind);
    releaseAllIds(machine, vessa::kMenuBarListKind);
}

} // namespace editor
