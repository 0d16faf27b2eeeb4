// Copying value graphs between heaps: out of a machine heap into a private heap, from a
// private heap into a machine heap, and into the kernel heap.
//
// A copy first marks and measures the graph, so that it lands in one exactly-sized room,
// then marks again and copies the marked objects in address order. During a copy each
// source object's `link` holds its copy's data address and each copy's `link` its source,
// which is how the references inside the copies are redirected (crossHeap). Permanent
// objects are shared by every heap and are never copied.

#include <cstring>

#include "memory/heaps_internal.h"
#include "qel/errors.h"

using namespace qel;

namespace {

HeapHeader* headerAt(uint32_t offset) {
    return kernelPointer<HeapHeader>(offset);
}

// Bytes of the marked objects of the machine heap; clears their collector words.
uint32_t measureData(Machine* machine) {
    uint32_t total = 0;
    for (HeapSegment* segment = machine->firstHeap; segment != nullptr; segment = segment->next)
        forEachObject(segment, [&](HeapHeader* header) {
            if (!header->mark) return;
            total += header->size;
            header->mark = 0;
            header->scan = 0;
            header->link = 0;
        });
    return total;
}

// Copies the marked objects, in address order, to room; each source's link names its copy.
void mergeData(Machine* machine, char* room) {
    for (HeapSegment* segment = machine->firstHeap; segment != nullptr; segment = segment->next)
        forEachObject(segment, [&](HeapHeader* header) {
            if (!header->mark) return;
            header->mark = 0;
            header->scan = 0;
            std::memcpy(room, static_cast<void*>(header), header->size);
            auto* copy = reinterpret_cast<HeapHeader*>(room);
            header->link = kernelOffset(dataOf(copy));
            copy->link = kernelOffset(header);
            room += header->size;
        });
}

// Redirects the references inside fresh copies in [from, to) from the source objects to
// their copies, sets the copies' permanent flag, then clears every link of the copy.
void crossHeap(char* from, char* to, uint8_t permanent) {
    for (char* at = from; at < to; at += reinterpret_cast<HeapHeader*>(at)->size) {
        auto* copy = reinterpret_cast<HeapHeader*>(at);
        copy->permanent = permanent;
        if (!copy->holdsValues) continue;
        Value* slots = slotsOf(copy);
        for (uint32_t i = 0, count = slotCountOf(copy); i < count; ++i)
            if (isHeapObject(slots[i]) && slots[i].payload != 0 && headerOf(slots[i])->permanent == 0)
                slots[i].payload = headerOf(slots[i])->link;
    }
    for (char* at = from; at < to; at += reinterpret_cast<HeapHeader*>(at)->size) {
        auto* copy = reinterpret_cast<HeapHeader*>(at);
        headerAt(copy->link)->link = 0;
        copy->link = 0;
    }
}

// Copies the graph of root (marked again here) to room and answers the new root.
Value copyGraph(Machine* machine, Value root, char* room, uint32_t size, uint8_t permanent) {
    fqMarkMachineHeap(headerOf(root));
    mergeData(machine, room);
    Value copied{root.tag, headerOf(root)->link};
    crossHeap(room, room + size, permanent);
    return copied;
}

void replaceEverywhere(Machine* machine, Value old, Value replacement) {
    for (Value* slot = machine->stack; slot < machine->stackTop; ++slot)
        if (*slot == old) *slot = replacement;
    for (HeapSegment* segment = machine->firstHeap; segment != nullptr; segment = segment->next)
        forEachObject(segment, [&](HeapHeader* header) {
            if (!header->holdsValues) return;
            Value* slots = slotsOf(header);
            for (uint32_t i = 0, count = slotCountOf(header); i < count; ++i)
                if (slots[i] == old) slots[i] = replacement;
        });
}

void clearFlags(HeapHeader* header, void*) {
    header->checkMark = 0;
    header->mark = 0;
    header->scan = 0;
    header->link = 0;
}

} // namespace

void qel::copyPrivateObjects(const HeapSegment* heap, char* room) {
    char* to = room;
    for (char* at = heap->start; at < heap->freePointer;) {
        auto* source = reinterpret_cast<HeapHeader*>(at);
        std::memcpy(to, static_cast<void*>(source), source->size);
        auto* copy = reinterpret_cast<HeapHeader*>(to);
        source->link = kernelOffset(dataOf(copy));
        copy->link = kernelOffset(source);
        at += source->size;
        to += source->size;
    }
}

extern "C" {

void fqGetHeap(Machine* machine, Value* value, HeapSegment** segment) {
    *segment = nullptr;
    if (!refersToMovable(*value)) return;
    Value root = *value;
    fqProtect(
        machine,
        [&] {
            fqMarkMachineHeap(headerOf(root));
            uint32_t size = measureData(machine);
            HeapSegment* privateHeap = fqCreateMachineHeap(machine, size);
            *value = copyGraph(machine, root, privateHeap->start, size, 0);
            privateHeap->freePointer = privateHeap->start + size;
            *segment = privateHeap;
        },
        // No memory: the value carries the code to whoever reads it (fqPutHeap).
        [&](int32_t code) {
            *value = Value{kTagCopyFailure, static_cast<uint32_t>(code)};
        });
}

void fqPutHeap(Machine* machine, Value* value, HeapSegment** segment) {
    if (value->tag == kTagCopyFailure) fqJump(machine, static_cast<int32_t>(value->payload));
    HeapSegment* privateHeap = *segment;
    if (!refersToMovable(*value) || privateHeap == nullptr) return;
    Value root = *value;
    uint32_t size = static_cast<uint32_t>(privateHeap->freePointer - privateHeap->start);
    char* room = nullptr;
    // The value must not be among the roots while a collection may run: it points outside
    // the machine heap. On a failure it is put back, and the private heap stays its owner's.
    *value = gqVoid;
    fqProtect(
        machine, [&] { room = static_cast<char*>(fqFindMachineHeap(machine, size, 1)); },
        [&](int32_t code) {
            *value = root;
            fqJump(machine, code);
        });
    copyPrivateObjects(privateHeap, room);
    *value = Value{root.tag, headerOf(root)->link};
    crossHeap(room, room + size, 0);
    fqDeleteMachineHeap(machine, privateHeap);
    *segment = nullptr;
}

void fqSwapHeap(Machine* machine, Value* value) {
    if (!refersToMovable(*value)) return;
    Value old = *value;
    fqMarkMachineHeap(headerOf(old));
    uint32_t size = measureData(machine);
    auto* room = static_cast<char*>(fqFindKernelHeap(size));
    Value moved = copyGraph(machine, old, room, size, 1);
    *value = moved;
    replaceEverywhere(machine, old, moved);
}

int32_t fqCheckVariable(Machine* machine, VariableRecord* variable) {
    if (!refersToMovable(variable->value)) return 1;
    for (VariableRecord* other = machine->variables; other != nullptr; other = other->nextOwned)
        if (other != variable) markValue(other->value);
    for (Value* slot = machine->stack; slot < machine->stackTop; ++slot)
        markValue(*slot);
    walkGraph<&HeapHeader::checkMark>(headerOf(variable->value));
    int32_t separate = 1;
    fqIterateMachineHeaps(
        machine,
        [](HeapHeader* header, void* argument) {
            if (header->checkMark && header->mark) *static_cast<int32_t*>(argument) = 0;
        },
        &separate);
    fqIterateMachineHeaps(machine, clearFlags, nullptr);
    return separate;
}

} // extern "C"
