// Memory Manager: relocatable blocks (handles), their registry and MemError.
#include "memory/registry.h"

#include <toolbox/memory.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace toolbox::memory {

namespace {
thread_local OSErr lastError = noErr;
std::atomic<bool> moveOnResize{false};
} // namespace

// Turns the moving of unlocked blocks on every resize on or off.
void SetMoveUnlockedBlocksOnResize(bool on) {
    moveOnResize = on;
}

// Records the result of the current call for MemError and hands it back.
OSErr SetResult(OSErr result) {
    lastError = result;
    return result;
}

// Result of the last call made on this thread.
OSErr LastResult() {
    return lastError;
}

// The process-wide registry; built on first use so that static initialisers may allocate.
Registry& Registry::Shared() {
    static Registry registry;
    return registry;
}

// Finds the record behind a handle, or null when the handle is not a live block of ours.
HandleRecord* Registry::FindHandle(Handle handle) {
    if (handle == nullptr) return nullptr;
    auto found = handles.find(handle);
    return found == handles.end() ? nullptr : found->second.get();
}

// Byte count in range for an allocation: not negative and not absurdly large.
static bool ValidByteCount(Size byteCount) {
    return byteCount >= 0 && byteCount <= kMaximumBlockSize;
}

// Allocates a block of at least one byte, so that an empty block still has an address.
static char* AllocateBytes(Size byteCount, bool clear) {
    std::size_t bytes = static_cast<std::size_t>(std::max<Size>(byteCount, 1));
    return static_cast<char*>(clear ? std::calloc(bytes, 1) : std::malloc(bytes));
}

// Shared body of NewHandle and NewHandleClear.
static Handle NewHandleWith(Size byteCount, bool clear) {
    if (!ValidByteCount(byteCount)) {
        SetResult(byteCount < 0 ? paramErr : memFullErr);
        return nullptr;
    }
    char* bytes = AllocateBytes(byteCount, clear);
    if (bytes == nullptr) {
        SetResult(memFullErr);
        return nullptr;
    }
    auto record = std::make_unique<HandleRecord>();
    record->master = bytes;
    record->size = byteCount;
    record->capacity = std::max<Size>(byteCount, 1);
    Handle handle = &record->master;
    Registry& registry = Registry::Shared();
    std::lock_guard guard(registry.mutex);
    registry.handles.emplace(handle, std::move(record));
    SetResult(noErr);
    return handle;
}

} // namespace toolbox::memory

using namespace toolbox::memory;

// Result of the last Memory Manager call made by this thread.
OSErr MemError() {
    return LastResult();
}

// Allocates a relocatable block with undefined contents.
Handle NewHandle(Size byteCount) {
    return NewHandleWith(byteCount, false);
}

// Allocates a relocatable block of zero bytes.
Handle NewHandleClear(Size byteCount) {
    return NewHandleWith(byteCount, true);
}

// Releases a relocatable block; disposing a foreign or stale handle is refused, not fatal.
void DisposeHandle(Handle handle) {
    if (handle == nullptr) {
        SetResult(noErr);
        return;
    }
    std::unique_ptr<HandleRecord> record;
    {
        Registry& registry = Registry::Shared();
        std::lock_guard guard(registry.mutex);
        auto found = registry.handles.find(handle);
        if (found == registry.handles.end()) {
            SetResult(nilHandleErr);
            return;
        }
        record = std::move(found->second);
        registry.handles.erase(found);
    }
    std::free(record->master);
    SetResult(noErr);
}

// Size of a relocatable block in bytes.
Size GetHandleSize(Handle handle) {
    Registry& registry = Registry::Shared();
    std::lock_guard guard(registry.mutex);
    HandleRecord* record = registry.FindHandle(handle);
    if (record == nullptr) {
        SetResult(nilHandleErr);
        return 0;
    }
    SetResult(noErr);
    return record->size;
}

// Moves an unlocked block to fresh storage of newSize bytes, keeping its leading bytes,
// and frees the old storage (the test switch's resize). Caller holds the registry's mutex.
static void MoveBlock(HandleRecord& record, Size newSize) {
    char* moved = AllocateBytes(newSize, false);
    if (moved == nullptr) {
        SetResult(memFullErr);
        return;
    }
    std::memcpy(moved, record.master, static_cast<std::size_t>(std::min(record.size, newSize)));
    std::free(record.master);
    record.master = moved;
    record.capacity = std::max<Size>(newSize, 1);
    record.size = newSize;
    SetResult(noErr);
}

// Resizes a relocatable block; a locked block only resizes within its capacity.
void SetHandleSize(Handle handle, Size newSize) {
    Registry& registry = Registry::Shared();
    std::lock_guard guard(registry.mutex);
    HandleRecord* record = registry.FindHandle(handle);
    if (record == nullptr) {
        SetResult(nilHandleErr);
        return;
    }
    if (!ValidByteCount(newSize)) {
        SetResult(newSize < 0 ? paramErr : memFullErr);
        return;
    }
    if (moveOnResize && !record->locked) {
        MoveBlock(*record, newSize);
        return;
    }
    if (newSize <= record->capacity) {
        record->size = newSize;
        SetResult(noErr);
        return;
    }
    if (record->locked) {
        SetResult(memFullErr);
        return;
    }
    // Grow geometrically so that a run of small appends stays linear (doubling at most
    // half the limit, so that a 32-bit Size cannot overflow).
    Size capacity = std::max(newSize, std::min(record->capacity, kMaximumBlockSize / 2) * 2);
    auto* grown = static_cast<char*>(std::realloc(record->master, static_cast<std::size_t>(capacity)));
    if (grown == nullptr) {
        SetResult(memFullErr);
        return;
    }
    record->master = grown;
    record->capacity = capacity;
    record->size = newSize;
    SetResult(noErr);
}

// Sets or clears the lock state of a block.
static void SetLocked(Handle handle, bool locked) {
    Registry& registry = Registry::Shared();
    std::lock_guard guard(registry.mutex);
    HandleRecord* record = registry.FindHandle(handle);
    if (record == nullptr) {
        SetResult(nilHandleErr);
        return;
    }
    record->locked = locked;
    SetResult(noErr);
}

// Locks a block so that it stays where it is.
void HLock(Handle handle) {
    SetLocked(handle, true);
}

// Unlocks a block.
void HUnlock(Handle handle) {
    SetLocked(handle, false);
}

// True for a live, locked block.
Boolean HIsLocked(Handle handle) {
    Registry& registry = Registry::Shared();
    std::lock_guard guard(registry.mutex);
    HandleRecord* record = registry.FindHandle(handle);
    SetResult(record == nullptr ? nilHandleErr : noErr);
    return record != nullptr && record->locked;
}

// Makes a handle holding a copy of the given bytes.
OSErr PtrToHand(const void* source, Handle* result, Size byteCount) {
    if (result == nullptr || (source == nullptr && byteCount > 0)) return SetResult(paramErr);
    *result = NewHandle(byteCount);
    if (*result == nullptr) return MemError();
    if (byteCount > 0) std::memcpy(**result, source, static_cast<std::size_t>(byteCount));
    return SetResult(noErr);
}

// Replaces *handle with a copy of its block.
OSErr HandToHand(Handle* handle) {
    if (handle == nullptr) return SetResult(nilHandleErr);
    Size size = GetHandleSize(*handle);
    if (MemError() != noErr) return MemError();
    Handle copy = NewHandle(size);
    if (copy == nullptr) return MemError();
    if (size > 0) std::memcpy(*copy, **handle, static_cast<std::size_t>(size));
    *handle = copy;
    return SetResult(noErr);
}

// Appends bytes to a block.
OSErr PtrAndHand(const void* source, Handle handle, Size byteCount) {
    if (byteCount < 0 || (source == nullptr && byteCount > 0)) return SetResult(paramErr);
    Size size = GetHandleSize(handle);
    if (MemError() != noErr) return MemError();
    if (byteCount > kMaximumBlockSize - size) return SetResult(memFullErr);
    SetHandleSize(handle, size + byteCount);
    if (MemError() != noErr) return MemError();
    if (byteCount > 0) std::memcpy(*handle + size, source, static_cast<std::size_t>(byteCount));
    return SetResult(noErr);
}

// Copies bytes between possibly overlapping ranges.
void BlockMove(const void* source, void* destination, Size byteCount) {
    if (byteCount > 0) std::memmove(destination, source, static_cast<std::size_t>(byteCount));
}

// Copies bytes between possibly overlapping ranges.
void BlockMoveData(const void* source, void* destination, Size byteCount) {
    BlockMove(source, destination, byteCount);
}

void MoreMasters() {}
