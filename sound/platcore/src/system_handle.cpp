// Relocatable system blocks. A handle is the address of a master pointer that lives in
// a small record of its own; the block behind it moves (realloc) only while unlocked,
// so an address answered by OS_Handle_Lock stays valid until OS_Handle_Unlock.
#include "platcore/os.h"

#include <cstddef>
#include <cstdlib>
#include <limits>

namespace {

// System status for a request that cannot move a locked block.
constexpr long kLockedBlockError = -117;

struct HandleRecord {
    char* master;     // the block's current address; the handle points here
    std::size_t size; // bytes the caller owns
    bool locked;      // pinned by OS_Handle_Lock
};
static_assert(offsetof(HandleRecord, master) == 0);

// Largest block asked of the system: no object may exceed the largest pointer difference.
constexpr std::size_t kLargestBlock = static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max());

// The record behind a handle.
HandleRecord* RecordOf(OS_Handle handle) {
    return reinterpret_cast<HandleRecord*>(handle);
}

// Makes a handle and its block (at least one byte so the master pointer is never null).
OS_Handle AllocateHandle(std::size_t size, bool clear, const char* nullText) {
    auto* record =
        size <= kLargestBlock ? static_cast<HandleRecord*>(std::malloc(sizeof(HandleRecord))) : nullptr;
    if (record == nullptr) {
        OS_Debug_Breakf(nullText);
        return nullptr;
    }
    const std::size_t bytes = size == 0 ? 1 : size;
    record->master = static_cast<char*>(clear ? std::calloc(1, bytes) : std::malloc(bytes));
    if (record->master == nullptr) {
        std::free(record);
        OS_Debug_Breakf(nullText);
        return nullptr;
    }
    record->size = size;
    record->locked = false;
    return &record->master;
}

} // namespace

// Allocates a handle; the flags are accepted for compatibility and ignored.
OS_Handle OS_Handle_Allocate(std::size_t size, std::uint32_t flags) {
    return AllocateHandle(size, false, "aHandle == NULL");
}

// Allocates a handle whose block is zero-filled.
OS_Handle OS_Handle_AllocateClear(std::size_t size) {
    return AllocateHandle(size, true, "aHandle == NULL");
}

// Answers the block's size; 0 for null.
std::size_t OS_Handle_GetSize(OS_Handle handle) {
    return handle == nullptr ? 0 : RecordOf(handle)->size;
}

// Pins the block and answers its address.
void* OS_Handle_Lock(OS_Handle handle) {
    if (handle == nullptr) return nullptr;
    RecordOf(handle)->locked = true;
    return *handle;
}

// Lets the block move again.
void OS_Handle_Unlock(OS_Handle handle) {
    if (handle != nullptr) RecordOf(handle)->locked = false;
}

// Grows a handle (never shrinks it). On failure null is answered and the handle keeps
// its old block, size and contents; running out of memory needs no report.
OS_Handle OS_Handle_Resize(OS_Handle handle, std::size_t size) {
    if (handle == nullptr) {
        OS_Debug_ReportError(OS_ErrNullObject);
        return nullptr;
    }
    HandleRecord* record = RecordOf(handle);
    if (record->size >= size) return handle;
    if (record->locked) {
        OS_Debug_Breakf("OS_Resize_Handle got err %d", static_cast<int>(kLockedBlockError));
        return nullptr;
    }
    auto* moved = size <= kLargestBlock ? static_cast<char*>(std::realloc(record->master, size)) : nullptr;
    if (moved == nullptr) return nullptr;
    record->master = moved;
    record->size = size;
    return handle;
}

// Disposes a handle and its block; null does nothing.
void OS_Handle_Free(OS_Handle handle) {
    if (handle == nullptr) return;
    HandleRecord* record = RecordOf(handle);
    std::free(record->master);
    std::free(record);
}
