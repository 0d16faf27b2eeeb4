// Non-relocatable system blocks that know their size. Each block carries its size in a
// prefix one alignment unit long, so the caller's address keeps the system alignment.
#include "block_layout.h"
#include "platcore/os.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

using platcore::kAlignment;

struct PointerPrefix {
    std::size_t size; // bytes the caller asked for
};
static_assert(sizeof(PointerPrefix) <= kAlignment);

// The prefix in front of a caller's address.
PointerPrefix* PrefixOf(OS_Pointer pointer) {
    return reinterpret_cast<PointerPrefix*>(static_cast<unsigned char*>(pointer) - kAlignment);
}

// The caller's address behind a prefix.
OS_Pointer AddressOf(void* prefix) {
    return static_cast<unsigned char*>(prefix) + kAlignment;
}

// Whether size plus its prefix can be asked of the system at all (no object may
// exceed the largest pointer difference).
bool SizeFits(std::size_t size) {
    return size <= static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) - kAlignment;
}

// Takes a block from the system, cleared when asked; reports a refusal.
OS_Pointer AllocatePointer(std::size_t size, bool clear) {
    void* prefix = nullptr;
    if (SizeFits(size)) prefix = clear ? std::calloc(1, size + kAlignment) : std::malloc(size + kAlignment);
    if (prefix == nullptr) {
        OS_Debug_Breakf("aPointer == NULL");
        return nullptr;
    }
    static_cast<PointerPrefix*>(prefix)->size = size;
    return AddressOf(prefix);
}

} // namespace

// Allocates a block; the flags are accepted for compatibility and ignored.
OS_Pointer OS_Pointer_Allocate(std::size_t size, std::uint32_t flags) {
    return AllocatePointer(size, false);
}

// Allocates a zero-filled block.
OS_Pointer OS_Pointer_AllocateClear(std::size_t size) {
    return AllocatePointer(size, true);
}

// Answers the size the block was allocated or resized to; 0 for null.
std::size_t OS_Pointer_GetSize(OS_Pointer pointer) {
    return pointer == nullptr ? 0 : PrefixOf(pointer)->size;
}

// Resizes in place when the system can, else moves the contents; on failure the old
// block stays valid and owned by the caller.
OS_Pointer OS_Pointer_Resize(OS_Pointer pointer, std::size_t size) {
    if (pointer == nullptr) return OS_Pointer_Allocate(size, 0);
    void* moved = SizeFits(size) ? std::realloc(PrefixOf(pointer), size + kAlignment) : nullptr;
    if (moved == nullptr) {
        OS_Debug_Breakf("aPointer == NULL");
        return nullptr;
    }
    static_cast<PointerPrefix*>(moved)->size = size;
    return AddressOf(moved);
}

// Gives a block back to the system; null does nothing.
void OS_Pointer_Free(OS_Pointer pointer) {
    if (pointer != nullptr) std::free(PrefixOf(pointer));
}
