// Class-level allocation of the library's objects from the global block heap.
#include "basic_class.h"

#include "platcore/os.h"

namespace platcore {

void* BlockHeapAllocated::operator new(std::size_t size) noexcept {
    return OS_Block_AllocateClear(size, 0);
}

void BlockHeapAllocated::operator delete(void* pointer) noexcept {
    OS_Block_Free(pointer);
}

} // namespace platcore
