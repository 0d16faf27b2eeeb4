// The inline allocation path of machine-heap objects.
//
// Almost every allocation fits in the machine's last segment: it bumps that segment's
// free address and writes the header, without a call. Everything else (an older segment
// with room, a collection, a new segment, the collector stress mode) takes
// fqAllocateMachineHeap out of line. Callers say which part of the data they fill
// themselves, so no byte is written twice.
#pragma once

#include <cstring>

#include "memory/asan_poison.h"
#include "memory/heaps_internal.h"
#include "qel/errors.h"
#include "qel/records.h"

namespace qel {

// Bytes of an object of n data bytes with its header; n must not exceed kLargestObject.
inline uint32_t objectBytes(uint32_t n) {
    return ((n + 7u) & ~7u) + static_cast<uint32_t>(sizeof(HeapHeader));
}

// An object of n data bytes of objectClass whose data from filled on (to the 8-byte end) is
// zero, while the first filled bytes are left for the caller to write before anything
// else can allocate. The header is complete. May collect, which moves objects.
inline char* allocateObject(Machine* machine, uint32_t n, ClassRecord* objectClass, uint32_t filled) {
    HeapSegment* segment = machine->lastHeap;
    uint32_t size = objectBytes(n);
    if (segment == nullptr || heapStressSetting() != 0 || n > kLargestObject ||
        static_cast<uint64_t>(segment->end - segment->freePointer) < size) [[unlikely]]
        return static_cast<char*>(fqAllocateMachineHeap(machine, n, objectClass));
    auto* header = reinterpret_cast<HeapHeader*>(segment->freePointer);
    segment->freePointer += size;
    machine->heapUsed += size;
    unpoisonMemory(header, size);
    *header = HeapHeader{
        size, n, 0, objectClass != nullptr ? objectClass->holdsValues : uint8_t{0}, 0, 0, 0, 0, objectClass};
    // Whole words from the one holding byte filled: the caller's bytes overwrite the
    // head of that word afterwards. Small objects (most) are cleared by a few stores.
    auto* words = reinterpret_cast<uint64_t*>(header + 1);
    uint32_t from = filled / 8;
    uint32_t count = (size - static_cast<uint32_t>(sizeof(HeapHeader))) / 8;
    uint64_t* zero = words + from;
    switch (count - from) {
    case 4:
        zero[3] = 0;
        [[fallthrough]];
    case 3:
        zero[2] = 0;
        [[fallthrough]];
    case 2:
        zero[1] = 0;
        [[fallthrough]];
    case 1:
        zero[0] = 0;
        [[fallthrough]];
    case 0:
        break;
    default:
        std::memset(zero, 0, (count - from) * 8u);
    }
    return reinterpret_cast<char*>(words);
}

// A new object of the kernel's basic class number with n data bytes, answered in the
// accumulator; the caller writes its first filled data bytes before anything can allocate.
inline char* newBasicObject(Machine* machine, int number, uint32_t n, uint32_t filled) {
    ClassRecord* basic = gqKernel != nullptr ? gqKernel->basicClasses[number] : nullptr;
    if (basic == nullptr) fqJump(machine, kRuntimeFailure);
    char* data = allocateObject(machine, n, basic, filled);
    machine->accumulator = Value{basic->valueTag, kernelOffset(data)};
    return data;
}

} // namespace qel
