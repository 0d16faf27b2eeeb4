// Engine objects' memory: Platcore's block heap, zero-filled.
#include "engine_object.h"

#include <platcore/os.h>

void* EngineObject::operator new(std::size_t size) noexcept {
    return OS_Block_AllocateClear(size, 0);
}

void EngineObject::operator delete(void* block) noexcept {
    if (block != nullptr) OS_Block_Free(block);
}
