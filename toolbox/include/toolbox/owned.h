// Owning wrappers for the objects the toolbox hands out: each releases its object with the
// toolbox's own release call when it leaves scope, however the scope ends (a raise in a
// native unwinds through it). One wrapper per kind of object, so no caller writes a deleter
// of its own.
//
// The pointer wrappers are std::unique_ptr: release() hands the object on, get() lends it.
// OwnedAEDesc holds its descriptor by value, since an AEDesc is a record, not a pointer.
#pragma once

#include <toolbox/appleevents.h>
#include <toolbox/atom_containers.h>
#include <toolbox/components.h>
#include <toolbox/files.h>
#include <toolbox/gworld.h>
#include <toolbox/memory.h>
#include <toolbox/menus.h>
#include <toolbox/regions.h>
#include <toolbox/windows.h>

#include <dirent.h>

#include <cstdio>
#include <memory>
#include <type_traits>

namespace toolbox {

// The deleter that calls release on the pointer it is given (never on null).
template <auto release> struct ReleaseWith {
    template <typename Object> void operator()(Object* object) const { release(object); }
};

template <typename Pointer, auto release>
using Owned = std::unique_ptr<std::remove_pointer_t<Pointer>, ReleaseWith<release>>;

inline void closeFile(std::FILE* file) {
    std::fclose(file);
}
inline void closeFolder(DIR* folder) {
    closedir(folder);
}

} // namespace toolbox

// A relocatable block (DisposeHandle) and a non-relocatable one (DisposePtr).
using OwnedHandle = toolbox::Owned<Handle, DisposeHandle>;
using OwnedPointer = toolbox::Owned<Ptr, DisposePtr>;
// A region (DisposeRgn).
using OwnedRegion = toolbox::Owned<RgnHandle, DisposeRgn>;
// A graphics world (DisposeGWorld).
using OwnedGWorld = toolbox::Owned<GWorldPtr, DisposeGWorld>;
// An open component instance (CloseComponent) and an atom container (QTDisposeAtomContainer,
// a handle of its own kind).
using OwnedComponent = toolbox::Owned<ComponentInstance, CloseComponent>;
using OwnedAtomContainer = toolbox::Owned<QTAtomContainer, QTDisposeAtomContainer>;
// A menu (DisposeMenu) and a window (DisposeWindow).
using OwnedMenu = toolbox::Owned<MenuRef, DisposeMenu>;
using OwnedWindow = toolbox::Owned<WindowRef, DisposeWindow>;
// A catalog iterator (FSCloseIterator).
using OwnedFSIterator = toolbox::Owned<FSIterator, FSCloseIterator>;
// An open file of the C library (fclose) and an open folder listing (closedir).
using OwnedFile = toolbox::Owned<std::FILE*, toolbox::closeFile>;
using OwnedDirectory = toolbox::Owned<DIR*, toolbox::closeFolder>;

// An Apple Event descriptor disposed of when it leaves scope.
struct OwnedAEDesc {
    AEDesc desc{typeNull, nullptr};
    OwnedAEDesc() = default;
    OwnedAEDesc(const OwnedAEDesc&) = delete;
    OwnedAEDesc& operator=(const OwnedAEDesc&) = delete;
    ~OwnedAEDesc() { AEDisposeDesc(&desc); }
    AEDesc* get() { return &desc; }
};
