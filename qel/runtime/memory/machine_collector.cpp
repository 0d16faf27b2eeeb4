// The machine collector: mark-compact over the segments of one machine heap.
//
// 1. Mark from the roots with a pointer-reversal walk that keeps its stack in the
//    objects' own `scan` and `link` words, so marking needs no memory.
// 2. Plan: give every marked object, in address order, its new data address in `link`,
//    sliding objects down within their segment or into an earlier one.
// 3. Update every reference (roots and slots of marked objects) to the new addresses.
// 4. Move the objects, clear their collector words, and return emptied segments.
// Objects keep their order and only move to lower addresses of the heap, so the move
// never overwrites an object it has not moved yet. Permanent objects are never touched.

#include <cstring>

#include "memory/heaps_internal.h"
#include "qel/errors.h"

using namespace qel;

namespace qel {

bool refersToMovable(Value value) {
    if (!isHeapObject(value) || value.payload == 0) return false;
    return headerOf(value)->permanent == 0;
}

void markValue(Value value) {
    if (refersToMovable(value)) fqMarkMachineHeap(headerOf(value));
}

void fqMarkMachineHeap(HeapHeader* start) {
    walkGraph<&HeapHeader::mark>(start);
}

} // namespace qel

namespace {

// Gives every marked object its new data address in `link` and every segment its free
// address after the move in newFree. Each run of unmarked objects becomes one object
// whose size spans the run, so the later passes step over garbage in one step; nothing
// refers to those objects any more, and the move never writes over a header it has yet
// to read (objects only move down).
void plan(Machine* machine) {
    HeapSegment* destination = machine->firstHeap;
    char* cursor = destination != nullptr ? destination->start : nullptr;
    for (HeapSegment* segment = machine->firstHeap; segment != nullptr; segment = segment->next) {
        char* free = segment->freePointer;
        for (char* at = segment->start; at < free;) {
            auto* header = reinterpret_cast<HeapHeader*>(at);
            if (!header->mark) {
                char* after = at + header->size;
                while (after < free && !reinterpret_cast<HeapHeader*>(after)->mark)
                    after += reinterpret_cast<HeapHeader*>(after)->size;
                header->size = static_cast<uint32_t>(after - at);
                at = after;
                continue;
            }
            at += header->size;
            // Move on across segments until the object fits; its own place always does.
            while (cursor + header->size > destination->end) {
                destination->newFree = cursor;
                destination = destination->next;
                cursor = destination->start;
            }
            header->link = kernelOffset(cursor + sizeof(HeapHeader));
            cursor += header->size;
        }
    }
    if (destination == nullptr) return;
    destination->newFree = cursor;
    for (HeapSegment* segment = destination->next; segment != nullptr; segment = segment->next)
        segment->newFree = segment->start;
}

void updateValue(Value& value) {
    if (!refersToMovable(value)) return;
    HeapHeader* target = headerOf(value);
    if (target->mark) value.payload = target->link;
}

void updateReferences(Machine* machine) {
    for (VariableRecord* variable = machine->variables; variable != nullptr; variable = variable->nextOwned)
        updateValue(variable->value);
    updateValue(machine->programRegister);
    for (Value* slot = machine->stack; slot < machine->stackTop; ++slot)
        updateValue(*slot);
    updateValue(machine->accumulator);
    for (HeapSegment* segment = machine->firstHeap; segment != nullptr; segment = segment->next)
        forEachObject(segment, [&](HeapHeader* header) {
            if (!header->mark || !header->holdsValues) return;
            Value* slots = slotsOf(header);
            for (uint32_t i = 0, count = slotCountOf(header); i < count; ++i)
                updateValue(slots[i]);
        });
}

void unlinkSegment(Machine* machine, HeapSegment* segment) {
    if (segment->previous != nullptr)
        segment->previous->next = segment->next;
    else
        machine->firstHeap = segment->next;
    if (segment->next != nullptr)
        segment->next->previous = segment->previous;
    else
        machine->lastHeap = segment->previous;
}

void moveObjects(Machine* machine) {
    for (HeapSegment* segment = machine->firstHeap; segment != nullptr;) {
        HeapSegment* next = segment->next;
        forEachObject(segment, [&](HeapHeader* header) {
            if (!header->mark) return;
            char* destination = kernelPointer<char>(header->link) - sizeof(HeapHeader);
            header->scan = 0;
            header->mark = 0;
            header->link = 0;
            if (destination != reinterpret_cast<char*>(header))
                std::memmove(destination, static_cast<void*>(header), header->size);
        });
        char* oldFree = segment->freePointer;
        segment->freePointer = segment->newFree;
        segment->newFree = nullptr;
        poisonVacated(segment->freePointer, oldFree);
        if (segment->freePointer == segment->start) {
            unlinkSegment(machine, segment);
            fqDeleteMachineHeap(machine, segment);
        } else {
            machine->heapUsed += static_cast<uint32_t>(segment->freePointer - segment->start);
        }
        segment = next;
    }
}

} // namespace

extern "C" void fqCollectMachineHeaps(Machine* machine) {
    if (machine->collectCount < 1) return;
    if (machine->heapUsed > machine->heapPeak) machine->heapPeak = machine->heapUsed;
    machine->heapUsed = 0;
    forEachRoot(machine, markValue);
    plan(machine);
    updateReferences(machine);
    moveObjects(machine);
}
