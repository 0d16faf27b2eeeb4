// The kernel collector: a mark-sweep pass over every block.
//
// Unmark clears bit 31 of every chunk; the roots set it again on each chunk they reach;
// the sweep keeps marked chunks and turns each maximal run of unmarked chunks into one
// free chunk. The mark lives in the size word, so the collector needs no memory.

#include <array>

#include "memory/chunks_internal.h"
#include "memory/kernel_roots.h"
#include "qel/reports.h"

namespace qel {
namespace {

constexpr uint32_t kMarked = 0x80000000u;
constexpr size_t kMaximumRoots = 64;

std::array<const KernelRoot*, kMaximumRoots> roots{};
size_t rootCount = 0;

// Calls visit(chunk) for every chunk of every block's main area, in address order.
template <typename Visit> void forEachMainChunk(char* block, Visit visit) {
    char* end = blockTrailingFence(block);
    for (char* chunk = blockMainArea(block); chunk < end; chunk += chunkSize(chunk))
        visit(chunk);
}

void unmarkAll() {
    for (char* block = firstBlock(); block != nullptr; block = nextBlock(block))
        forEachMainChunk(block, [](char* chunk) { sizeWord(chunk) &= ~kMarked; });
}

void markRoots() {
    for (size_t i = 0; i < rootCount; ++i)
        roots[i]->mark();
}

// Rebuilds the free list from every run of unmarked chunks; returns the bytes kept.
uint64_t sweep() {
    emptyFreeList();
    uint64_t kept = 0;
    for (char* block = firstBlock(); block != nullptr; block = nextBlock(block)) {
        char* end = blockTrailingFence(block);
        char* chunk = blockMainArea(block);
        while (chunk < end) {
            if (chunkInUse(chunk)) {
                kept += chunkSize(chunk);
                chunk += chunkSize(chunk);
                continue;
            }
            char* runStart = chunk;
            while (chunk < end && !chunkInUse(chunk))
                chunk += chunkSize(chunk);
            uint32_t runSize = static_cast<uint32_t>(chunk - runStart);
            formatFree(runStart, runSize);
            insertFreeAtHead(runStart);
        }
    }
    return kept;
}

} // namespace

void registerKernelRoot(const KernelRoot* root) {
    for (size_t i = 0; i < rootCount; ++i)
        if (roots[i] == root) return;
    if (rootCount < kMaximumRoots) roots[rootCount++] = root;
}

void forgetKernelRoots() {
    for (size_t i = 0; i < rootCount; ++i)
        if (roots[i]->forget != nullptr) roots[i]->forget();
}

void fqMarkChunk(const void* address) {
    if (address == nullptr) return;
    char* chunk = const_cast<char*>(static_cast<const char*>(address)) - 4;
    sizeWord(chunk) |= kMarked;
}

} // namespace qel

extern "C" void fqCollectBlocks() {
    using namespace qel;
    if (gqAvailableChunk == nullptr) return;
    uint64_t before = gqChunkMark;
    gqChunkMark = 0;
    unmarkAll();
    markRoots();
    gqChunkMark = sweep();
    fqReportProgress("Chunk garbage collection: %ld to %ld bytes", static_cast<long>(before),
                     static_cast<long>(gqChunkMark));
}
