// Kernel memory: blocks, chunks, heap segments and the kernel collector.
//
// Blocks are large runs of the kernel address space; chunks are carved from them by a
// first-fit allocator with boundary tags. Every word of the allocator's layout is 32 bits
// wide and every link is a kernel offset, so the classic sizes hold: a block costs 48
// bytes (two header words, two 16-byte fences, one chunk overhead), a chunk 8 bytes (its
// size word and its boundary tag), the smallest chunk is 16 bytes. Chunks start 4 bytes
// past an 8-byte boundary so the address handed to the user is 8-byte aligned.
//
// The kernel collector is a mark-sweep pass over every block: it keeps exactly the chunks
// reached from the kernel's roots and frees the rest.
#pragma once

#include <cstdint>

#include "qel/machine.h"

namespace qel {

// A heap segment: one chunk holding this header and the object space behind it.
struct HeapSegment {
    char* freePointer;     // next allocation
    char* start;           // first byte of object space
    char* end;             // first byte after object space
    char* newFree;         // work word of the machine collector
    HeapSegment* next;     // next segment of the same heap
    HeapSegment* previous; // previous segment
};

constexpr uint32_t kBlockOverhead = 48;
constexpr uint32_t kChunkOverhead = 8;
constexpr uint32_t kSmallestChunk = 16;
constexpr uint32_t kDefaultChunkSize = 0x40000;
// The largest request a chunk can meet: its size word keeps bit 31 for the in-use mark.
constexpr uint64_t kLargestChunkRequest = 0x7FFFFFF0 - kChunkOverhead;

} // namespace qel

extern "C" {
QEL_API extern uint64_t gqBlockMark;  // bytes obtained for all blocks; only grows
QEL_API extern uint64_t gqChunkMark;  // bytes of chunks in use, overheads included
QEL_API extern uint64_t gqChunkLimit; // peak of gqChunkMark
QEL_API extern uint32_t gqChunkSize;  // minimum size of every block after the first

// Adds a block with an n-byte main area; 0 on success, 12 when no memory is left.
QEL_API int32_t fqCreateBlock(uint64_t n);
// Shutdown: returns every block; the statistics start again from 0.
QEL_API void fqDeleteBlocks();
// n usable bytes of kernel memory (not cleared); raises on the machine holding the lock.
QEL_API void* fqCreateChunk(uint64_t n);
// Returns a chunk, merging it with free neighbours.
QEL_API void fqDeleteChunk(void* address);
// Takes and releases the allocator's lock on behalf of a machine.
QEL_API void fqLockChunk(qel::Machine* machine);
QEL_API void fqUnlockChunk(qel::Machine* machine);
// fqCreateChunk and fqDeleteChunk under the lock, raising failures on the machine.
QEL_API void* fqCreateMachineChunk(qel::Machine* machine, uint64_t n);
QEL_API void fqDeleteMachineChunk(qel::Machine* machine, void* address);
// A kernel-heap segment with n bytes of object space.
QEL_API qel::HeapSegment* fqCreateHeap(uint64_t n);
// A machine-heap segment with n bytes of object space, under the lock.
QEL_API qel::HeapSegment* fqCreateMachineHeap(qel::Machine* machine, uint64_t n);
QEL_API void fqDeleteMachineHeap(qel::Machine* machine, qel::HeapSegment* segment);
// The kernel collector: keeps the chunks the roots reach and frees the rest.
QEL_API void fqCollectBlocks();
}
