// Allocation in machine heaps and kernel heaps, and walking their objects.
//
// Allocation bumps the free address of the last segment with room. When none has room the
// machine collects and looks again, and only then adds a segment of the program's heap
// size (or of the request, when that is larger).

#include <cstdlib>
#include <cstring>

#include "memory/asan_poison.h"
#include "memory/heaps_internal.h"
#include "qel/errors.h"

using namespace qel;

namespace qel {
namespace {

// Serves objects from lists of segments, each bumped from its free address toward its end. An
// allocation rounds its data to 8 bytes, finds room for header plus data, clears it and fills in
// the header. Machine segments run from firstHeap, the oldest, to lastHeap; kernel segments are
// pushed at the front of kernelHeaps. A machine request may collect and so move objects, while a
// kernel request goes straight to a new segment.
constexpr uint32_t kFallbackSegmentSize = 0x10000;

// 13 becomes 16 and 16 stays 16; n above 0xFFFFFFF8 would wrap to 0.
uint32_t roundUp8(uint32_t n) {
    return (n + 7u) & ~7u;
}

// Room for bytes in an existing segment, newest first; null when none has it.
char* roomInSegments(Machine* machine, uint32_t bytes) {
    for (HeapSegment* segment = machine->lastHeap; segment != nullptr; segment = segment->previous)
        if (static_cast<uint64_t>(segment->end - segment->freePointer) >= bytes) return segment->freePointer;
    return nullptr;
}

// The end counts as inside, because a full segment's free address equals its end.
HeapSegment* segmentOf(Machine* machine, char* address) {
    for (HeapSegment* segment = machine->lastHeap; segment != nullptr; segment = segment->previous)
        if (address >= segment->start && address <= segment->end) return segment;
    return nullptr;
}

void appendSegment(Machine* machine, HeapSegment* segment) {
    segment->previous = machine->lastHeap;
    segment->next = nullptr;
    if (machine->lastHeap != nullptr)
        machine->lastHeap->next = segment;
    else
        machine->firstHeap = segment;
    machine->lastHeap = segment;
}

} // namespace

// -1 until the environment has been read, then 0 or 1.
int gqHeapStressSetting = -1;

bool heapStress() {
    if (gqHeapStressSetting < 0) {
        const char* setting = std::getenv("QEL_GC_STRESS");
        gqHeapStressSetting = setting != nullptr && std::strcmp(setting, "1") == 0 ? 1 : 0;
    }
    return gqHeapStressSetting == 1;
}

// Called before the first heapStress, this keeps the environment from being read at all.
void setHeapStress(bool on) {
    gqHeapStressSetting = on ? 1 : 0;
}

// A size of 0 means unset and falls through: program, then kernel, then 64 KiB.
uint32_t machineSegmentSize(Machine* machine) {
    if (machine->program != nullptr && machine->program->heapSize != 0) return machine->program->heapSize;
    if (gqKernel != nullptr && gqKernel->machineHeapSize != 0) return gqKernel->machineHeapSize;
    return kFallbackSegmentSize;
}

void poisonVacated(char* from, char* to) {
    if (from >= to || !heapStress()) return;
    // The fill must come before the poisoning, or AddressSanitizer would report this write.
    std::memset(from, kVacatedPoison, static_cast<size_t>(to - from));
    poisonMemory(from, static_cast<size_t>(to - from));
}

} // namespace qel

extern "C" {

// With commit 0 the room is found but not taken, so the free address stays put and a later call
// may answer the same place. Raw object addresses held across this call can go stale.
void* fqFindMachineHeap(Machine* machine, uint32_t bytes, int32_t commit) {
    if (commit && heapStress()) fqCollectMachineHeaps(machine);
    char* room = roomInSegments(machine, bytes);
    // A committing call in stress mode has just collected, so a second pass is skipped.
    if (room == nullptr && !(commit && heapStress())) {
        fqCollectMachineHeaps(machine);
        room = roomInSegments(machine, bytes);
    }
    if (room == nullptr) {
        uint32_t size = machineSegmentSize(machine);
        // A request of 100000 bytes against a size of 65536 gets a segment of 100000. Failure
        // raises on the machine instead of answering null.
        HeapSegment* segment = fqCreateMachineHeap(machine, size > bytes ? size : bytes);
        appendSegment(machine, segment);
        room = segment->freePointer;
    }
    if (commit) {
        // The room may lie in an older segment, so lastHeap cannot be assumed.
        HeapSegment* segment = segmentOf(machine, room);
        unpoisonMemory(room, bytes);
        segment->freePointer = room + bytes;
        machine->heapUsed += bytes;
    }
    return room;
}

void* fqAllocateMachineHeap(Machine* machine, uint32_t n, ClassRecord* objectClass) {
    // Checked before rounding, so that the 32-bit size cannot wrap.
    if (n > kLargestObject) fqJump(machine, kOutOfMemory);
    uint32_t size = roundUp8(n) + static_cast<uint32_t>(sizeof(HeapHeader));
    auto* header = static_cast<HeapHeader*>(fqFindMachineHeap(machine, size, 1));
    // Chunks arrive uncleared, and this also zeroes the padding after the data and the header
    // fields not set below.
    std::memset(static_cast<void*>(header), 0, size);
    header->size = size;
    header->dataSize = n;
    header->objectClass = objectClass;
    header->holdsValues = objectClass != nullptr ? objectClass->holdsValues : 0;
    return header + 1;
}

void fqIterateMachineHeaps(Machine* machine, HeapVisitor visit, void* argument) {
    for (HeapSegment* segment = machine->firstHeap; segment != nullptr; segment = segment->next)
        forEachObject(segment, [&](HeapHeader* header) { visit(header, argument); });
}

void fqIterateKernelHeaps(HeapVisitor visit, void* argument) {
    if (gqKernel == nullptr) return;
    for (HeapSegment* segment = gqKernel->kernelHeaps; segment != nullptr; segment = segment->next)
        forEachObject(segment, [&](HeapHeader* header) { visit(header, argument); });
}

void fqDropMachineHeaps(Machine* machine) {
    // The peak must be taken before heapUsed is reset below.
    if (machine->heapUsed > machine->heapPeak) machine->heapPeak = machine->heapUsed;
    for (HeapSegment* segment = machine->firstHeap; segment != nullptr;) {
        // Read first, since the segment header lies inside the chunk being freed. Each deletion
        // takes the chunk lock, so the caller must not hold it.
        HeapSegment* next = segment->next;
        fqDeleteMachineHeap(machine, segment);
        segment = next;
    }
    machine->firstHeap = nullptr;
    machine->lastHeap = nullptr;
    machine->heapUsed = 0;
}

// Needs gqKernel and its firstKernelHeap set. No lock is taken here: a failed fqCreateHeap raises
// on the machine holding the chunk lock, and aborts when there is none.
void* fqFindKernelHeap(uint32_t size) {
    KernelRecord* kernel = gqKernel;
    HeapSegment* found = nullptr;
    for (HeapSegment* segment = kernel->kernelHeaps; segment != nullptr; segment = segment->next)
        if (static_cast<uint64_t>(segment->end - segment->freePointer) >= size) {
            found = segment;
            break;
        }
    if (found == nullptr) {
        // New segments copy the first one's capacity unless the request is larger.
        uint64_t capacity = kernel->firstKernelHeap->end - kernel->firstKernelHeap->start;
        found = fqCreateHeap(capacity > size ? capacity : size);
        found->next = kernel->kernelHeaps;
        if (kernel->kernelHeaps != nullptr) kernel->kernelHeaps->previous = found;
        kernel->kernelHeaps = found;
    }
    char* room = found->freePointer;
    found->freePointer += size;
    kernel->kernelHeapUsed += size;
    return room;
}

void* fqAllocateKernelHeap(uint32_t size, ClassRecord* objectClass) {
    uint32_t total = roundUp8(size) + static_cast<uint32_t>(sizeof(HeapHeader));
    auto* header = static_cast<HeapHeader*>(fqFindKernelHeap(total));
    std::memset(static_cast<void*>(header), 0, total);
    header->size = total;
    header->dataSize = size;
    header->objectClass = objectClass;
    header->holdsValues = objectClass != nullptr ? objectClass->holdsValues : 0;
    // Machine objects keep 0 here from their clearing.
    header->permanent = 1;
    return header + 1;
}

} // extern "C"
