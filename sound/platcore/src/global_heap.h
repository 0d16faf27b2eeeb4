// The process-wide block heap behind OS_Block_* and the library's own objects.
#pragma once

#include "memory_heap.h"

namespace platcore {

// Initial segment and growth step of the global heap; huge requests start at half of it.
inline constexpr std::uint32_t kGlobalHeapSegmentSize = 0x19000;

// The global heap as it stands (null until first made).
MemoryHeap* CurrentGlobalHeap();
// The global heap, made with its first segment on first need; null only when the
// system refuses the heap object itself.
MemoryHeap* GlobalHeap();

} // namespace platcore
