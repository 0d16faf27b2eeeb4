// Invariant checks of the block heap and the fixed heaps, for tests: walk every
// segment and the free structures and answer the first broken invariant.
#pragma once

#include "fixed_memory_heap.h"
#include "memory_heap.h"

#include <gtest/gtest.h>

namespace platcore::testing {

// Blocks tile each segment; headers carry the tag; the previous-allocated bits, boundary
// tags and owners agree; no two free blocks touch; the free tree holds exactly the free
// blocks in (size, address) order with consistent parent links; the counters match.
::testing::AssertionResult HeapIsConsistent(const MemoryHeap& heap);

// Free runs lie inside segments on block boundaries, do not overlap, and add up to
// the free size; total size is the sum of the segment areas.
::testing::AssertionResult FixedHeapIsConsistent(const CFixedMemoryHeap& heap);

} // namespace platcore::testing
