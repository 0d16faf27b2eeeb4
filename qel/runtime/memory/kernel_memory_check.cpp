// The consistency walk over blocks, chunks and the free list.

#include "memory/kernel_memory_check.h"

#include <cstdio>
#include <unordered_set>

#include "memory/chunks_internal.h"
#include "qel/address_space.h"

namespace qel {
namespace {

std::string fault(const char* what, const void* where) {
    char text[160];
    std::snprintf(text, sizeof text, "%s at kernel offset %u", what, kernelOffset(where));
    return text;
}

// The tag is the chunk's last word, found through its own size (size 24 puts it at byte 20), so
// the size must be validated before this is called.
uint32_t tagOf(char* chunk) {
    return *reinterpret_cast<uint32_t*>(chunk + chunkSize(chunk) - 4);
}
uint32_t linkWord(char* chunk, int word) {
    return *reinterpret_cast<uint32_t*>(chunk + 4 * word);
}

} // namespace

// Stops at the first fault and then leaves census untouched; it is written only on the two paths
// that answer "".
std::string checkKernelMemory(KernelMemoryCensus* census) {
    KernelMemoryCensus counts;
    std::unordered_set<char*> freeInBlocks;
    if (gqAvailableChunk == nullptr) {
        if (census) *census = counts;
        return "";
    }
    for (char* block = firstBlock(); block != nullptr; block = nextBlock(block)) {
        counts.blocks += 1;
        char* fence = block + 8;
        if (!chunkInUse(fence) || chunkSize(fence) != 16) return fault("leading fence damaged", fence);
        char* end = blockTrailingFence(block);
        if (!chunkInUse(end) || chunkSize(end) != 16) return fault("trailing fence damaged", end);
        // Starts afresh in each block, since the fences keep chunks of different blocks from
        // touching.
        bool previousFree = false;
        char* chunk = blockMainArea(block);
        while (chunk < end) {
            uint32_t size = chunkSize(chunk);
            // Must come first: a size of 0 would keep the walk on this chunk forever, and the tag
            // is located by the size.
            if (size < 16 || size % 8 != 0) return fault("bad chunk size", chunk);
            // Checked before tagOf, which would otherwise read beyond the block.
            if (chunk + size > end) return fault("chunk runs past its block", chunk);
            if (tagOf(chunk) != kernelOffset(chunk))
                return fault("boundary tag does not name its chunk", chunk);
            if (chunkInUse(chunk)) {
                counts.usedBytes += size;
                counts.usedChunks += 1;
                previousFree = false;
            } else {
                if (previousFree) return fault("two free chunks touch", chunk);
                counts.freeBytes += size;
                counts.freeChunks += 1;
                freeInBlocks.insert(chunk);
                previousFree = true;
            }
            chunk += size;
        }
        if (chunk != end) return fault("chunks do not tile the main area", chunk);
    }

    uint64_t listed = 0;
    // The ring's head is a sentinel: the walk starts after it and ends on reaching it, so it is
    // not counted in listed.
    char* previous = gqAvailableChunk;
    for (char* chunk = kernelPointer<char>(linkWord(gqAvailableChunk, 1)); chunk != gqAvailableChunk;
         chunk = kernelPointer<char>(linkWord(chunk, 1))) {
        // Membership is tested before the chunk's links are read, so a stray link is reported and
        // not followed.
        if (freeInBlocks.find(chunk) == freeInBlocks.end())
            return fault("free list holds a chunk that is not free", chunk);
        if (kernelPointer<char>(linkWord(chunk, 2)) != previous)
            return fault("free list back link broken", chunk);
        // Bounds the walk: with 3 free chunks, a fourth step is already a fault.
        if (++listed > counts.freeChunks) return fault("free list longer than the free chunks", chunk);
        previous = chunk;
    }
    // For an empty list previous is still the head, which must then link back to itself.
    if (kernelPointer<char>(linkWord(gqAvailableChunk, 2)) != previous)
        return fault("free list ring not closed", previous);
    // The back link check rules out meeting a chunk twice, so equal counts mean that every free
    // chunk is listed.
    if (listed != counts.freeChunks)
        return fault("a free chunk is missing from the free list", gqAvailableChunk);
    if (counts.usedBytes != gqChunkMark)
        return fault("chunk mark differs from the chunks in use", gqAvailableChunk);
    if (census) *census = counts;
    return "";
}

} // namespace qel
