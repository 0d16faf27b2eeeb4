// Memory Manager: non-relocatable blocks (pointers).
#include "memory/registry.h"

#include <toolbox/memory.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

using namespace toolbox::memory;

namespace {
std::atomic<bool> failNextPointer{false};
} // namespace

void toolbox::memory::FailNextNewPtr() {
    failNextPointer.store(true);
}

// Shared body of NewPtr and NewPtrClear.
static Ptr NewPtrWith(Size byteCount, bool clear) {
    if (failNextPointer.exchange(false)) {
        SetResult(memFullErr);
        return nullptr;
    }
    if (byteCount < 0 || byteCount > kMaximumBlockSize) {
        SetResult(byteCount < 0 ? paramErr : memFullErr);
        return nullptr;
    }
    std::size_t bytes = static_cast<std::size_t>(std::max<Size>(byteCount, 1));
    auto* pointer = static_cast<Ptr>(clear ? std::calloc(bytes, 1) : std::malloc(bytes));
    if (pointer == nullptr) {
        SetResult(memFullErr);
        return nullptr;
    }
    Registry& registry = Registry::Shared();
    std::lock_guard guard(registry.mutex);
    registry.pointers.emplace(pointer, byteCount);
    SetResult(noErr);
    return pointer;
}

// Allocates a non-relocatable block with undefined contents.
Ptr NewPtr(Size byteCount) {
    return NewPtrWith(byteCount, false);
}

// Allocates a non-relocatable block of zero bytes.
Ptr NewPtrClear(Size byteCount) {
    return NewPtrWith(byteCount, true);
}

// Releases a non-relocatable block; a pointer that is not ours is refused, not freed.
void DisposePtr(Ptr pointer) {
    if (pointer == nullptr) {
        SetResult(noErr);
        return;
    }
    {
        Registry& registry = Registry::Shared();
        std::lock_guard guard(registry.mutex);
        if (registry.pointers.erase(pointer) == 0) {
            SetResult(memWZErr);
            return;
        }
    }
    std::free(pointer);
    SetResult(noErr);
}

// Size of a non-relocatable block.
Size GetPtrSize(Ptr pointer) {
    Registry& registry = Registry::Shared();
    std::lock_guard guard(registry.mutex);
    auto found = registry.pointers.find(pointer);
    if (found == registry.pointers.end()) {
        SetResult(memWZErr);
        return 0;
    }
    SetResult(noErr);
    return found->second;
}
