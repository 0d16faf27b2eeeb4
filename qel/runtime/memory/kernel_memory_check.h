// A consistency walk over kernel memory, for tests and debugging.
#pragma once

#include <cstdint>
#include <string>

namespace qel {

struct KernelMemoryCensus {
    uint64_t usedBytes = 0; // sum of the sizes of chunks in use
    uint64_t freeBytes = 0; // sum of the sizes of free chunks
    uint64_t usedChunks = 0;
    uint64_t freeChunks = 0;
    uint64_t blocks = 0;
};

// Walks every block and the free list and checks the allocator's invariants: chunks tile
// each main area exactly, sizes are multiples of 8 and at least 16, every boundary tag
// names its chunk, no two free chunks touch, the free list is a consistent ring holding
// exactly the free chunks, and the chunks in use add up to gqChunkMark. Answers "" when
// all hold, else a description of the first fault; fills census when given.
std::string checkKernelMemory(KernelMemoryCensus* census = nullptr);

} // namespace qel
