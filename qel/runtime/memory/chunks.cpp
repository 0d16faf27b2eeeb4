// The chunk allocator: blocks, first-fit chunks with boundary tags, and the locked
// wrappers machines use.
//
// Layout of a chunk at address c (c is 4 bytes past an 8-byte boundary):
//   word 0           size in bytes, bit 31 set while in use (or marked, while collecting)
//   words 1 and 2    next and previous free chunk (kernel offsets), only while free
//   last word        boundary tag: the kernel offset of c itself
// The user receives c + 4. Free chunks form a circular doubly linked list through a
// 16-byte sentinel pseudo-chunk; chunks are always inserted at its head.
//
// Layout of a block at address b: word 0 total size, word 1 next block (offset); a
// 16-byte fence chunk permanently in use; the main area; another 16-byte fence.

#include "memory/chunks_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "memory/address_space_internal.h"
#include "memory/asan_poison.h"
#include "qel/errors.h"
#include "qel/reports.h"

extern "C" {
uint64_t gqBlockMark = 0;
uint64_t gqChunkMark = 0;
uint64_t gqChunkLimit = 0;
uint32_t gqChunkSize = qel::kDefaultChunkSize;
}

namespace qel {

uint32_t gqFirstBlock = 0;         // newest block (offset)
char* gqAvailableChunk = nullptr;  // free-list sentinel
std::mutex gqChunkMutex;           // lock of the allocator
Machine* gqChunkMachine = nullptr; // holder of gqChunkMutex; failures are raised on it

namespace {

// End of the highest chunk ever handed out since the space was committed. Above it the
// committed space has only been written by the allocator itself (free chunk headers and
// tags, fences), so a chunk starting there is still zero past its free-list links.
char* gqWrittenTo = nullptr;

constexpr uint32_t kInUse = 0x80000000u;
constexpr uint32_t kFenceSize = 16;
constexpr uint32_t kBlockHeader = 8;

// Round up to a multiple of 8 without overflowing 64 bits.
uint64_t roundUp8(uint64_t n) {
    return (n + 7) & ~uint64_t{7};
}

} // namespace

// ---- words of a chunk ----

uint32_t& sizeWord(char* chunk) {
    return *reinterpret_cast<uint32_t*>(chunk);
}
uint32_t chunkSize(char* chunk) {
    return sizeWord(chunk) & ~kInUse;
}
bool chunkInUse(char* chunk) {
    return (sizeWord(chunk) & kInUse) != 0;
}
static uint32_t& nextWord(char* chunk) {
    return *reinterpret_cast<uint32_t*>(chunk + 4);
}
static uint32_t& previousWord(char* chunk) {
    return *reinterpret_cast<uint32_t*>(chunk + 8);
}
static void writeTag(char* chunk, uint32_t size) {
    *reinterpret_cast<uint32_t*>(chunk + size - 4) = kernelOffset(chunk);
}
static char* nextFree(char* chunk) {
    return kernelPointer<char>(nextWord(chunk));
}

// ---- the free list ----

// The bytes of a free chunk past its links and before its tag may not be touched.
static void poisonFreeChunk(char* chunk, uint32_t size) {
    if (size > 16) poisonMemory(chunk + 12, size - 16);
}

static void unlinkFree(char* chunk) {
    char* next = kernelPointer<char>(nextWord(chunk));
    char* previous = kernelPointer<char>(previousWord(chunk));
    previousWord(next) = kernelOffset(previous);
    nextWord(previous) = kernelOffset(next);
}

void insertFreeAtHead(char* chunk) {
    char* head = nextFree(gqAvailableChunk);
    nextWord(chunk) = kernelOffset(head);
    previousWord(chunk) = kernelOffset(gqAvailableChunk);
    previousWord(head) = kernelOffset(chunk);
    nextWord(gqAvailableChunk) = kernelOffset(chunk);
}

// Makes chunk a free chunk of size bytes (size word, tag, poison) without linking it.
void formatFree(char* chunk, uint32_t size) {
    unpoisonMemory(chunk, size);
    sizeWord(chunk) = size;
    writeTag(chunk, size);
    poisonFreeChunk(chunk, size);
}

void emptyFreeList() {
    uint32_t self = kernelOffset(gqAvailableChunk);
    sizeWord(gqAvailableChunk) = kSmallestChunk;
    nextWord(gqAvailableChunk) = self;
    previousWord(gqAvailableChunk) = self;
    *reinterpret_cast<uint32_t*>(gqAvailableChunk + 12) = self;
}

// ---- blocks ----

uint32_t blockTotal(char* block) {
    return *reinterpret_cast<uint32_t*>(block);
}
char* nextBlock(char* block) {
    return kernelPointer<char>(*reinterpret_cast<uint32_t*>(block + 4));
}
char* blockMainArea(char* block) {
    return block + kBlockHeader + kFenceSize;
}
char* blockTrailingFence(char* block) {
    return block + blockTotal(block) - kFenceSize;
}
char* firstBlock() {
    return kernelPointer<char>(gqFirstBlock);
}

static void writeFence(char* fence) {
    sizeWord(fence) = kFenceSize | kInUse;
    nextWord(fence) = 0;
    previousWord(fence) = 0;
    writeTag(fence, kFenceSize);
}

} // namespace qel

using namespace qel;

extern "C" {

int32_t fqCreateBlock(uint64_t n) {
    if (gqAvailableChunk == nullptr) {
        // The sentinel sits at offset 4, so every block after it starts 4 past an 8-byte boundary.
        gqAvailableChunk = takeKernelSpace(kSmallestChunk, 4);
        if (gqAvailableChunk == nullptr) return kOutOfMemory;
        emptyFreeList();
    }
    uint64_t area = roundUp8(n < 8 ? 8 : n);
    if (area + kChunkOverhead > kLargestChunkRequest + kChunkOverhead) return kOutOfMemory;
    uint64_t total = area + kBlockOverhead;
    char* block = takeKernelSpace(total, 0);
    if (block == nullptr) return kOutOfMemory;
    gqBlockMark += total;

    *reinterpret_cast<uint32_t*>(block) = static_cast<uint32_t>(total);
    *reinterpret_cast<uint32_t*>(block + 4) = gqFirstBlock;
    writeFence(block + kBlockHeader);
    char* main = blockMainArea(block);
    formatFree(main, static_cast<uint32_t>(area + kChunkOverhead));
    insertFreeAtHead(main);
    writeFence(blockTrailingFence(block));
    gqFirstBlock = kernelOffset(block);
    return 0;
}

void fqDeleteBlocks() {
    forgetKernelRoots();
    releaseKernelSpace();
    gqWrittenTo = nullptr;
    gqFirstBlock = 0;
    gqAvailableChunk = nullptr;
    gqChunkMark = 0;
    gqChunkLimit = 0;
    gqChunkMachine = nullptr;
}

// Raises code on the machine that holds the allocator, or stops when nobody does.
[[noreturn]] static void raiseOnChunkMachine(int32_t code) {
    if (gqChunkMachine == nullptr) {
        std::fprintf(stderr, "qel: kernel memory exhausted (code %d) with no machine to raise on\n", code);
        std::abort();
    }
    fqJump(gqChunkMachine, code);
}

// First chunk of the free list with at least size bytes, or null.
static char* firstFit(uint32_t size) {
    for (char* chunk = nextFree(gqAvailableChunk); chunk != gqAvailableChunk; chunk = nextFree(chunk))
        if (chunkSize(chunk) >= size) return chunk;
    return nullptr;
}

void* fqCreateChunk(uint64_t n) {
    if (n > kLargestChunkRequest || gqAvailableChunk == nullptr) raiseOnChunkMachine(kOutOfMemory);
    uint32_t size = static_cast<uint32_t>(roundUp8(n) + kChunkOverhead);
    if (size < kSmallestChunk) size = kSmallestChunk;

    char* chunk = firstFit(size);
    if (chunk == nullptr) {
        uint64_t blockSize = size > gqChunkSize ? size : gqChunkSize;
        int32_t status = fqCreateBlock(blockSize);
        if (status != 0) raiseOnChunkMachine(status);
        fqReportProgress("Chunk allocation: %ld bytes", static_cast<long>(blockSize));
        chunk = firstFit(size);
        if (chunk == nullptr) raiseOnChunkMachine(kOutOfMemory);
    }

    uint32_t available = chunkSize(chunk);
    unpoisonMemory(chunk, size);
    if (available - size < kSmallestChunk) {
        unlinkFree(chunk);
        size = available;
        unpoisonMemory(chunk, size);
    } else {
        // The remainder takes the chosen chunk's place in the list.
        char* rest = chunk + size;
        uint32_t next = nextWord(chunk), previous = previousWord(chunk);
        // The remainder's body was poisoned as part of the chosen chunk; only its new
        // header words become accessible (from the 8-byte granule holding the used tag).
        uint32_t restSize = available - size;
        unpoisonMemory(rest - 4, 16);
        sizeWord(rest) = restSize;
        writeTag(rest, restSize);
        nextWord(rest) = next;
        previousWord(rest) = previous;
        previousWord(kernelPointer<char>(next)) = kernelOffset(rest);
        nextWord(kernelPointer<char>(previous)) = kernelOffset(rest);
    }

    gqChunkMark += size;
    if (gqChunkMark > gqChunkLimit) gqChunkLimit = gqChunkMark;
    if (chunk + size > gqWrittenTo) gqWrittenTo = chunk + size;
    sizeWord(chunk) = size | kInUse;
    writeTag(chunk, size);
    return chunk + 4;
}

} // extern "C"

namespace qel {

// Clears only the bytes that may hold something: a chunk in fresh space needs just its
// first 8 bytes cleared.
void* createClearedChunk(uint64_t n) {
    char* writtenTo = gqWrittenTo;
    auto* user = static_cast<char*>(fqCreateChunk(n));
    // Fresh space reads as zero but for the free-list links the chunk held in its first
    // 8 bytes; clearing only those spares the faults of touching pages nobody uses yet.
    if (user - 4 >= writtenTo)
        std::memset(user, 0, n < 8 ? n : 8);
    else
        std::memset(user, 0, n);
    return user;
}

} // namespace qel

extern "C" {

void fqDeleteChunk(void* address) {
    if (address == nullptr) return;
    char* chunk = static_cast<char*>(address) - 4;
    uint32_t size = chunkSize(chunk);
    gqChunkMark -= size;
    // Bytes that stop being accessible: the freed chunk and the boundary words of the
    // neighbours it merges with (the neighbours' bodies are poisoned already).
    char* newlyFreeFrom = chunk - 4;
    char* newlyFreeTo = chunk + size + 12;

    char* previous = kernelPointer<char>(*reinterpret_cast<uint32_t*>(chunk - 4));
    if (!chunkInUse(previous)) {
        unlinkFree(previous);
        size += chunkSize(previous);
        chunk = previous;
    }
    char* following = chunk + size;
    if (!chunkInUse(following)) {
        unlinkFree(following);
        size += chunkSize(following);
    }
    sizeWord(chunk) = size;
    writeTag(chunk, size);
    char* bodyFrom = std::max(newlyFreeFrom, chunk + 12);
    char* bodyTo = std::min(newlyFreeTo, chunk + size - 4);
    if (bodyTo > bodyFrom) poisonMemory(bodyFrom, static_cast<size_t>(bodyTo - bodyFrom));
    insertFreeAtHead(chunk);
}

void fqLockChunk(Machine* machine) {
    gqChunkMutex.lock();
    gqChunkMachine = machine;
}

void fqUnlockChunk(Machine* machine) {
    (void)machine;
    gqChunkMachine = nullptr;
    gqChunkMutex.unlock();
}
}

// Runs an allocation under the lock for machine; a failure releases the lock, restores the
// machine's stack and frame and raises the same code on it.
template <typename Allocate> static auto underChunkLock(Machine* machine, Allocate allocate) {
    decltype(allocate()) result{};
    fqLockChunk(machine);
    fqProtect(
        machine, [&] { result = allocate(); },
        [&](int32_t code) {
            fqUnlockChunk(machine);
            fqJump(machine, code);
        });
    fqUnlockChunk(machine);
    return result;
}

extern "C" {

void* fqCreateMachineChunk(Machine* machine, uint64_t n) {
    return underChunkLock(machine, [&] { return fqCreateChunk(n); });
}

void fqDeleteMachineChunk(Machine* machine, void* address) {
    fqLockChunk(machine);
    fqDeleteChunk(address);
    fqUnlockChunk(machine);
}

// Lays out a segment header in a fresh chunk for n bytes of object space.
static HeapSegment* formatSegment(void* chunk, uint64_t n) {
    auto* segment = static_cast<HeapSegment*>(chunk);
    *segment = HeapSegment{};
    segment->start = reinterpret_cast<char*>(segment + 1);
    segment->freePointer = segment->start;
    segment->end = segment->start + n;
    return segment;
}

HeapSegment* fqCreateHeap(uint64_t n) {
    if (n > kLargestChunkRequest - sizeof(HeapSegment)) raiseOnChunkMachine(kOutOfMemory);
    return formatSegment(fqCreateChunk(sizeof(HeapSegment) + roundUp8(n)), roundUp8(n));
}

HeapSegment* fqCreateMachineHeap(Machine* machine, uint64_t n) {
    if (n > kLargestChunkRequest - sizeof(HeapSegment)) fqJump(machine, kOutOfMemory);
    void* chunk = fqCreateMachineChunk(machine, sizeof(HeapSegment) + roundUp8(n));
    return formatSegment(chunk, roundUp8(n));
}

void fqDeleteMachineHeap(Machine* machine, HeapSegment* segment) {
    fqDeleteMachineChunk(machine, segment);
}

} // extern "C"
