// Object-model operations: method look-up, fields, conformance, support and instances.
//
// Every look-up is a bounds check on a column plus one table read, and the entry found
// must name the message looked for: columns are shared by unrelated classes, so a table
// may hold another message at the same column. Nothing is pushed or popped before a
// check fails, so a raise leaves the stack as it was.

#include <cstring>

#include "interpreter/failure_sites.h"
#include "memory/allocation_inline.h"
#include "model/field_slots.h"
#include "model/kernel_record_internal.h"
#include "qel/errors.h"
#include "qel/futures.h"
#include "qel/heap.h"
#include "qel/module.h"
#include "qel/objects.h"

using namespace qel;

namespace {

[[noreturn]] void fail(Machine* machine) {
    fqJump(machine, kRuntimeFailure);
}

// The Value depth slots below the stack top; raises when the stack holds fewer.
Value& stackValue(Machine* machine, int depth) {
    if (machine->stackTop - machine->stack <= depth) fail(machine);
    return machine->stack[depth];
}

MethodEntry* methodOf(const ClassRecord* owner, const MessageRecord* message) {
    int column = message->methodColumn;
    if (column < 0 || column > owner->topMethodColumn) return nullptr;
    MethodEntry* method = owner->methodTable[column];
    return method != nullptr && method->message == message ? method : nullptr;
}

// The heap object on the stack top and the slot of the field message in it.
HeapHeader* fieldTarget(Machine* machine, MessageRecord* message, int& slot) {
    if (message == nullptr) fail(machine);
    Value object = stackValue(machine, 0);
    if (!isHeapObject(object) || object.payload == 0) fail(machine);
    HeapHeader* header = headerOf(object);
    ClassRecord* owner = header->objectClass;
    if (owner == nullptr) fail(machine);
    slot = fieldSlot(owner, message);
    if (slot < 0) {
        noteNotUnderstood(machine, message, owner);
        fail(machine);
    }
    if (static_cast<uint32_t>(slot) >= slotCountOf(header)) fail(machine);
    return header;
}

// Futures inside a value stored into a permanent object must be resolved before the
// value moves into the kernel heap, so no kernel-heap copy ever names a future that is
// freed later. The value lies in a stack slot, which the resolution updates.
void resolveFuturesForPermanentStore(Machine* machine, Value* value) {
    *--machine->stack = machine->accumulator;
    machine->accumulator = *value;
    fqEvaluateMachineHeap(machine, 0);
    *value = machine->accumulator;
    machine->accumulator = *machine->stack++;
}

ClassRecord* basicClass(Machine* machine, int number) {
    ClassRecord* basic = gqKernel != nullptr ? gqKernel->basicClasses[number] : nullptr;
    if (basic == nullptr) fail(machine);
    return basic;
}

// The payload of a slot of the current frame's module, which must hold tag.
template <typename Record> Record* referenceOf(Machine* machine, uint16_t id, int32_t tag) {
    if (tag == kTagType)
        fqFromType(machine, id);
    else
        fqFromMessage(machine, id);
    return kernelPointer<Record>(machine->accumulator.payload);
}

// Makes a heap object of class with n data bytes and puts it in the accumulator; its
// first filled data bytes are left for the caller to write, the rest is zero.
inline char* newObject(Machine* machine, uint32_t n, ClassRecord* objectClass, uint32_t filled = 0) {
    char* data = allocateObject(machine, n, objectClass, filled);
    machine->accumulator = Value{objectClass->valueTag, kernelOffset(data)};
    return data;
}

} // namespace

extern "C" {

ClassRecord* fqClassOf(Machine* machine, Value value) {
    if (isHeapObject(value)) {
        if (value.payload == 0) fail(machine);
        ClassRecord* owner = headerOf(value)->objectClass;
        if (owner == nullptr) fail(machine);
        return owner;
    }
    if (value.tag > kTagFuture) fail(machine);
    return basicClass(machine, value.tag);
}

MethodEntry* fqLookupMethod(Machine* machine, MessageRecord* message) {
    if (message == nullptr) fail(machine);
    ClassRecord* owner = fqClassOf(machine, stackValue(machine, 0));
    MethodEntry* method = methodOf(owner, message);
    if (method == nullptr) {
        noteNotUnderstood(machine, message, owner);
        fail(machine);
    }
    return method;
}

MethodEntry* fqLookupInheritedMethod(Machine* machine, ClassRecord* ancestor, MessageRecord* message) {
    machine->scratch = gqVoid;
    if (ancestor == nullptr || message == nullptr) fail(machine);
    ClassRecord* owner = fqClassOf(machine, stackValue(machine, 0));
    int column = ancestor->ownParentColumn;
    if (column < 0 || column > owner->topParentColumn || owner->parentTable[column] == nullptr ||
        owner->parentTable[column]->parent != ancestor)
        fail(machine);
    MethodEntry* method = methodOf(ancestor, message);
    if (method == nullptr) {
        noteNotUnderstood(machine, message, ancestor);
        fail(machine);
    }
    return method;
}

void fqGet(Machine* machine, MessageRecord* message) {
    int slot = 0;
    HeapHeader* header = fieldTarget(machine, message, slot);
    machine->accumulator = slotsOf(header)[slot];
}

void fqPut(Machine* machine, MessageRecord* message) {
    Value object = stackValue(machine, 0);
    if (!isHeapObject(object) || object.payload == 0) fail(machine);
    stackValue(machine, 1);
    int32_t permanent = fqTestHeap(machine, &object);
    int slot = 0;
    fieldTarget(machine, message, slot);
    Value* stored = &machine->stack[1];
    if (permanent) {
        resolveFuturesForPermanentStore(machine, stored);
        fqSwapHeap(machine, stored);
    }
    // The swap may have rewritten the stack; the object itself is permanent and stays.
    slotsOf(headerOf(machine->stack[0]))[slot] = *stored;
}

void fqConform(Machine* machine, ClassRecord* ancestor) {
    if (ancestor == nullptr) fail(machine);
    machine->accumulator = gqFalse;
    ClassRecord* owner = fqClassOf(machine, stackValue(machine, 0));
    if (owner == ancestor) {
        machine->accumulator = gqTrue;
        return;
    }
    int column = ancestor->ownParentColumn;
    if (column < 0 || column > owner->topParentColumn) return;
    ParentEntry* entry = owner->parentTable[column];
    if (entry != nullptr && entry->parent == ancestor) machine->accumulator = gqTrue;
}

void fqSupply(Machine* machine, MessageRecord* message) {
    if (message == nullptr) fail(machine);
    machine->accumulator = gqFalse;
    ClassRecord* owner = fqClassOf(machine, stackValue(machine, 0));
    if (fieldSlot(owner, message) >= 0 || methodOf(owner, message) != nullptr) machine->accumulator = gqTrue;
}

int32_t fqTestHeap(Machine* machine, const Value* object) {
    if (!isHeapObject(*object) || object->payload == 0 || headerOf(*object)->permanent == 0) return 0;
    if (!fqHoldsKernelWriter(machine)) fail(machine);
    return 1;
}

void fqCreateRecord(Machine* machine, ClassRecord* objectClass) {
    if (objectClass == nullptr) fail(machine);
    if (objectClass->valueTag >= 0) {
        machine->accumulator = Value{objectClass->valueTag, 0};
        return;
    }
    if (objectClass == basicClass(machine, kClassString)) {
        newObject(machine, 1, objectClass);
        return;
    }
    newObject(machine, static_cast<uint32_t>(objectClass->fieldSlots) * sizeof(Value), objectClass);
}

void fqCreateArray(Machine* machine, int32_t n, const Value* source) {
    if (n < 0) fail(machine);
    ClassRecord* arrayClass = basicClass(machine, kClassArray);
    uint64_t bytes = static_cast<uint64_t>(n) * sizeof(Value);
    if (bytes > 0x7FFF0000u) fqJump(machine, kOutOfMemory);
    // The source may lie on the stack: a collection during the allocation leaves the
    // stack where it is, and moves only the objects its Values name, updating them.
    uint32_t filled = source != nullptr ? static_cast<uint32_t>(bytes) : 0;
    char* data = newObject(machine, static_cast<uint32_t>(bytes), arrayClass, filled);
    if (filled > 0) std::memcpy(data, source, bytes);
}

void fqCreateString(Machine* machine, int32_t length, const char* bytes) {
    if (length < 0 || length == INT32_MAX) fail(machine);
    uint32_t filled = bytes != nullptr ? static_cast<uint32_t>(length) : 0;
    char* data =
        newObject(machine, static_cast<uint32_t>(length) + 1, basicClass(machine, kClassString), filled);
    if (filled > 0) std::memcpy(data, bytes, filled);
}

void fqCreateVector(Machine* machine, ClassRecord* vectorClass, int32_t size, const void* data) {
    if (vectorClass == nullptr || size < 0) fail(machine);
    uint32_t filled = data != nullptr ? static_cast<uint32_t>(size) : 0;
    char* copy = newObject(machine, static_cast<uint32_t>(size), vectorClass, filled);
    if (filled > 0) std::memcpy(copy, data, filled);
}

void fqGetID(Machine* machine, uint16_t id) {
    fqGet(machine, referenceOf<MessageRecord>(machine, id, kTagMessage));
}
void fqPutID(Machine* machine, uint16_t id) {
    fqPut(machine, referenceOf<MessageRecord>(machine, id, kTagMessage));
}
void fqCreateID(Machine* machine, uint16_t id) {
    fqCreateRecord(machine, referenceOf<ClassRecord>(machine, id, kTagType));
}
void fqConformID(Machine* machine, uint16_t id) {
    fqConform(machine, referenceOf<ClassRecord>(machine, id, kTagType));
}
void fqSupplyID(Machine* machine, uint16_t id) {
    fqSupply(machine, referenceOf<MessageRecord>(machine, id, kTagMessage));
}

} // extern "C"
