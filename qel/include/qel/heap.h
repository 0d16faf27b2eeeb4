// Heaps of qel objects and the machine collector.
//
// Every heap object is a HeapHeader followed by its data; a Value with a negative tag
// carries the kernel offset of the data. Objects lie back to back in heap segments
// (memory.h), each object's `size` leading to the next.
//
// There are three kinds of heap:
// - a machine heap per Machine, collected by a mark-compact collector on the machine's
//   own thread whenever an allocation finds no room. Its roots are the values of the
//   shared variables the machine owns, the program register, the value stack and the
//   accumulator; anything else that holds an object across an allocation must keep it on
//   the stack, because collection moves objects;
// - the kernel heap: permanent objects, never moved or freed;
// - private heaps: one exactly-sized segment holding one copied value graph, owned by a
//   future or a shared variable. Values cross machines only through them.
//
// Setting QEL_GC_STRESS=1 in the environment collects before every allocation and fills
// the space a collection vacates with poison, so a stale object address shows at once.
#pragma once

#include <cstdint>

#include "qel/address_space.h"
#include "qel/machine.h"
#include "qel/memory.h"
#include "qel/records.h"

namespace qel {

// A value that could not be copied through a private heap (no memory): its payload is the
// error code, raised by fqPutHeap on the machine that reads the value.
constexpr int32_t kTagCopyFailure = 21;

// Header of the heap object a Value refers to (the Value must be a heap object).
[[gnu::always_inline]] inline HeapHeader* headerOf(Value value) {
    return reinterpret_cast<HeapHeader*>(kernelPointer<char>(value.payload) - sizeof(HeapHeader));
}
// The data behind a header.
[[gnu::always_inline]] inline char* dataOf(HeapHeader* header) {
    return reinterpret_cast<char*>(header + 1);
}
// The Values of a heap object's data.
[[gnu::always_inline]] inline Value* slotsOf(HeapHeader* header) {
    return reinterpret_cast<Value*>(header + 1);
}
// Number of Value slots of an object that holds values.
[[gnu::always_inline]] inline uint32_t slotCountOf(const HeapHeader* header) {
    return (header->size - static_cast<uint32_t>(sizeof(HeapHeader))) / sizeof(Value);
}

// True when index < slotCountOf(header), worked out on the object's size without the
// division: the slot's end lies inside the object.
[[gnu::always_inline]] inline bool holdsSlot(const HeapHeader* header, uint32_t index) {
    return (uint64_t{index} + 1) * sizeof(Value) + sizeof(HeapHeader) <= header->size;
}

using HeapVisitor = void (*)(HeapHeader* header, void* argument);

} // namespace qel

extern "C" {
// A zero-filled object of n data bytes of class in the machine heap (may collect first).
QEL_API void* fqAllocateMachineHeap(qel::Machine* machine, uint32_t n, qel::ClassRecord* objectClass);
// Room for bytes contiguous bytes, collecting or adding a segment when needed; with commit
// the room is taken.
QEL_API void* fqFindMachineHeap(qel::Machine* machine, uint32_t bytes, int32_t commit);
// One collection of the machine heap (nothing while collectCount is below 1).
QEL_API void fqCollectMachineHeaps(qel::Machine* machine);
// Calls visit for every object of every segment of the machine heap, first segment first.
QEL_API void fqIterateMachineHeaps(qel::Machine* machine, qel::HeapVisitor visit, void* argument);
// The same over the kernel heap.
QEL_API void fqIterateKernelHeaps(qel::HeapVisitor visit, void* argument);
// Returns every segment of the machine heap to the chunk memory.
QEL_API void fqDropMachineHeaps(qel::Machine* machine);

// Moves the graph of *value out of the machine heap into a new private heap (*segment, 0
// when the value needs none). Without memory, *value becomes a copy failure carrying the
// code and *segment stays 0; nothing is raised here.
QEL_API void fqGetHeap(qel::Machine* machine, qel::Value* value, qel::HeapSegment** segment);
// Moves a private heap's graph into the machine heap, frees the private heap and clears
// *segment. A copy failure raises its code; so does a lack of memory, which leaves *value
// and the private heap as they were.
QEL_API void fqPutHeap(qel::Machine* machine, qel::Value* value, qel::HeapSegment** segment);
// Copies the graph of *value into the kernel heap and redirects this machine's references
// to its root (stack slots and machine-heap slots equal to the old root).
QEL_API void fqSwapHeap(qel::Machine* machine, qel::Value* value);
// 1 when the graph of variable's value shares no object with this machine's stack or its
// other owned variables.
QEL_API int32_t fqCheckVariable(qel::Machine* machine, qel::VariableRecord* variable);

// size bytes from the kernel heaps, adding a heap when none has room.
QEL_API void* fqFindKernelHeap(uint32_t size);
// A zero-filled permanent object of size data bytes of class in the kernel heap; the
// caller holds the kernel writer lock.
QEL_API void* fqAllocateKernelHeap(uint32_t size, qel::ClassRecord* objectClass);
}
