// Allocation for the library's own objects. They come from the global block heap (so
// they start zeroed) through class-level operators; the process's global operator new
// and operator delete are left alone. A failed allocation makes the new-expression
// answer null instead of throwing, so every `new` of these classes must be checked.
#pragma once

#include <cstddef>

namespace platcore {

class BlockHeapAllocated {
  public:
    // Takes a cleared block from the global heap; null when none can be had.
    static void* operator new(std::size_t size) noexcept;
    // Gives the block back.
    static void operator delete(void* pointer) noexcept;
};

// Root of the containers: its one virtual operation is the destructor.
class CBasicClass : public BlockHeapAllocated {
  public:
    virtual ~CBasicClass() = default;
};

} // namespace platcore
