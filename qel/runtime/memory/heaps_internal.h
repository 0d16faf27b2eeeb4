// Internals shared by the heaps, the machine collector and the private heaps.
#pragma once

#include "qel/heap.h"

namespace qel {

// The collector stress switch: on when QEL_GC_STRESS=1 at start-up or set by tests.
bool heapStress();
void setHeapStress(bool on);
// The switch as last read: -1 before the environment was read, then 0 (off) or 1 (on);
// the inline allocation path takes the out-of-line one unless it is 0.
extern int gqHeapStressSetting;
inline int heapStressSetting() {
    return gqHeapStressSetting;
}

// Largest object data: its size with header must fit the 32-bit size word.
constexpr uint32_t kLargestObject = 0x7FFF0000;

// Copies every object of a private heap, in order, to room and links each source and its
// copy (source->link = the copy's data, copy->link = the source) for the pass that then
// redirects the references inside the copies.
void copyPrivateObjects(const HeapSegment* heap, char* room);

// Byte written over space a collection vacates while stress is on.
constexpr uint8_t kVacatedPoison = 0xDB;

// The next movable child of current below its scan position, or null; scan moves on.
inline HeapHeader* nextChild(HeapHeader* current) {
    while (current->scan >= sizeof(HeapHeader) + sizeof(Value)) {
        current->scan -= sizeof(Value);
        Value value = *reinterpret_cast<Value*>(reinterpret_cast<char*>(current) + current->scan);
        if (isHeapObject(value) && value.payload != 0 && headerOf(value)->permanent == 0)
            return headerOf(value);
    }
    return nullptr;
}

// Sets Flag on every movable object reachable from start that does not carry it yet. The
// walk keeps its stack in the objects: `scan` is the position reached in an object and
// `link` the object to return to, so it needs no memory of its own.
template <uint8_t HeapHeader::*Flag> void walkGraph(HeapHeader* start) {
    if (start->*Flag || start->permanent) return;
    HeapHeader* current = start;
    HeapHeader* parent = nullptr;
    current->*Flag = 1;
    current->scan = current->holdsValues ? current->size : 0;
    for (;;) {
        HeapHeader* child = nextChild(current);
        if (child != nullptr) {
            if (child->*Flag) continue;
            child->*Flag = 1;
            child->scan = child->holdsValues ? child->size : 0;
            current->link = kernelOffset(parent);
            parent = current;
            current = child;
            continue;
        }
        if (parent == nullptr) return;
        current = parent;
        parent = kernelPointer<HeapHeader>(current->link);
    }
}

// Marks the graph reachable from one object with the pointer-reversal walk; permanent
// and already marked objects stop it.
void fqMarkMachineHeap(HeapHeader* start);
// Marks the object a Value refers to, when it refers to one.
void markValue(Value value);
// True when a Value refers to an object the machine collector may move.
bool refersToMovable(Value value);
// Calls visit(header) for every object of one segment, in address order; sizes are read
// before visit runs, so visit may move the object.
template <typename Visit> void forEachObject(HeapSegment* segment, Visit visit) {
    for (char* at = segment->start; at < segment->freePointer;) {
        auto* header = reinterpret_cast<HeapHeader*>(at);
        at += header->size;
        visit(header);
    }
}
// Calls visit(value) for every root of the machine collector.
template <typename Visit> void forEachRoot(Machine* machine, Visit visit) {
    for (VariableRecord* variable = machine->variables; variable != nullptr; variable = variable->nextOwned)
        visit(variable->value);
    visit(machine->programRegister);
    for (Value* slot = machine->stack; slot < machine->stackTop; ++slot)
        visit(*slot);
    visit(machine->accumulator);
}
// The heap segment size of new segments of this machine.
uint32_t machineSegmentSize(Machine* machine);
// Hides the bytes [from, to) of a segment after a collection vacated them.
void poisonVacated(char* from, char* to);

} // namespace qel
