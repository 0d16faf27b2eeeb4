// Menu and menu-bar ids in libqel's handle table (menu_handles.h).
#include "menu_handles.h"

#include <vessa/host_kinds.h>

#include <map>

#include "qel/errors.h"
#include "qel/handles.h"

namespace editor {

namespace {

// The id of each object that has crossed into qel, by its address.
std::map<const void*, uint32_t>& idsOf(uint32_t kind) {
    static std::map<const void*, uint32_t> menus;
    static std::map<const void*, uint32_t> lists;
    return kind == vessa::kMenuKind ? menus : lists;
}

qel::Value handleOf(qel::Machine* machine, uint32_t kind, void* object) {
    auto& ids = idsOf(kind);
    auto found = ids.find(object);
    if (found == ids.end()) found = ids.emplace(object, fqRegisterHandle(machine, kind, object)).first;
    return qel::makeValue(qel::kTagHandle, found->second);
}

void* objectOf(qel::Machine* machine, uint32_t kind, qel::Value handle) {
    if (handle.tag != qel::kTagHandle) fqJump(machine, qel::kRuntimeFailure);
    return fqLookupHandle(machine, handle.payload, kind);
}

void release(qel::Machine* machine, uint32_t kind, const void* object) {
    auto& ids = idsOf(kind);
    auto found = ids.find(object);
    if (found == ids.end()) return;
    const uint32_t id = found->second;
    ids.erase(found);
    fqReleaseHandle(machine, id, kind);
}

} // namespace

qel::Value menuHandle(qel::Machine* machine, MenuRef menu) {
    return handleOf(machine, vessa::kMenuKind, menu);
}

MenuRef menuOfHandle(qel::Machine* machine, qel::Value handle) {
    return static_cast<MenuRef>(objectOf(machine, vessa::kMenuKind, handle));
}

void releaseMenuHandle(qel::Machine* machine, MenuRef menu) {
    release(machine, vessa::kMenuKind, menu);
}

qel::Value menuBarListHandle(qel::Machine* machine, Handle list) {
    return handleOf(machine, vessa::kMenuBarListKind, list);
}

Handle menuBarListOfHandle(qel::Machine* machine, qel::Value handle) {
    return static_cast<Handle>(objectOf(machine, vessa::kMenuBarListKind, handle));
}

void releaseAllMenuHandles(qel::Machine* machine) {
    for (uint32_t kind : {vessa::kMenuKind, vessa::kMenuBarListKind}) {
        auto& ids = idsOf(kind);
        for (const auto& [object, id] : ids)
            fqReleaseHandle(machine, id, kind);
        ids.clear();
    }
}

} // namespace editor
