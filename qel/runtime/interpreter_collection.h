// COLLECTION's indexing sends answered in place.
//
// The KERNEL's COLLECTION answers `@` by sending GetAt, GetAt by indexing its Items with
// `@`, and PutAt by testing Items, sending PutAt to it and then ItemsChanged: three qel
// activations for one element. When the receiver's class still takes every one of those
// methods from the KERNEL's COLLECTION (none redefined), Items is a plain ARRAY whose `@`
// and PutAt are the KERNEL's, and the index is in range, the answer is the element (or
// the store), exactly as the sends would make it. Anything else returns false and the
// ordinary send runs, raising where it would raise.
#pragma once

#include <atomic>
#include <cstring>

#include "interpreter_epoch.h"
#include "qel/address_space.h"
#include "qel/heap.h"
#include "qel/module.h"
#include "qel/names.h"
#include "qel/records.h"

extern "C" __attribute__((weak)) void KERNELMain(uint16_t selector, qel::Machine* machine);

namespace qel {

constexpr const char* kAtName = "binary @";

// Which COLLECTION method a method entry is, for the interpreter's note of its routine.
enum class CollectionSend : uint8_t { none, at, getAt, putAt };

// The KERNEL's COLLECTION method that method is, or none. Only the KERNEL module built
// with this library (its dispatcher is this library's KERNELMain) qualifies. Names
// compare without case; an operator's message is named after its declaration.
inline CollectionSend kernelCollectionSend(const MethodEntry* method) {
    const ClassRecord* owner = method->owner;
    if (KERNELMain == nullptr || owner == nullptr || owner->module == nullptr ||
        owner->module->dispatcher != KERNELMain || fqCompareName(owner->name, "COLLECTION") != 0)
        return CollectionSend::none;
    const char* name = method->message->name;
    if (fqCompareName(name, kAtName) == 0) return CollectionSend::at;
    if (fqCompareName(name, "GetAt") == 0) return CollectionSend::getAt;
    if (fqCompareName(name, "PutAt") == 0) return CollectionSend::putAt;
    return CollectionSend::none;
}

namespace collection_detail {

// The messages and KERNEL methods the in-place answers rely on, as found for one class
// epoch.
struct Proof {
    const ClassRecord* collection = nullptr; // the KERNEL's COLLECTION
    const MessageRecord* items = nullptr;    // its field
    const MessageRecord* getAt = nullptr;
    const MessageRecord* itemsChanged = nullptr;
    bool arrayAtIsKernel = false;    // ARRAY's `@` is the KERNEL's
    bool arrayPutAtIsKernel = false; // ARRAY's PutAt is the KERNEL's
    int32_t itemsSlot = -1;          // the slot of Items in COLLECTION's own objects, or -1
};

// The proof shared by every machine. Machines on several threads may find it at once for
// the same epoch, and then write the same values; the epoch cannot change while any of
// them runs qel code, so a reader that sees the current epoch reads that epoch's values.
struct SharedProof {
    std::atomic<uint64_t> epoch{0};
    std::atomic<const ClassRecord*> collection{nullptr};
    std::atomic<const MessageRecord*> items{nullptr};
    std::atomic<const MessageRecord*> getAt{nullptr};
    std::atomic<const MessageRecord*> itemsChanged{nullptr};
    std::atomic<bool> arrayAtIsKernel{false};
    std::atomic<bool> arrayPutAtIsKernel{false};
    std::atomic<int32_t> itemsSlot{-1};
};

inline SharedProof sharedProof;

inline const MethodEntry* lookUp(const ClassRecord* owner, const MessageRecord* message) {
    if (owner == nullptr || message == nullptr || owner->methodTable == nullptr) return nullptr;
    int column = message->methodColumn;
    if (column < 0 || column > owner->topMethodColumn) return nullptr;
    const MethodEntry* method = owner->methodTable[column];
    return method != nullptr && method->message == message ? method : nullptr;
}

// The own method of owner named name, or null.
inline const MessageRecord* ownMessage(const ClassRecord* owner, const char* name) {
    for (const MethodEntry* method = owner->methodList; method != nullptr; method = method->next)
        if (fqCompareName(method->message->name, name) == 0) return method->message;
    return nullptr;
}

// The slot that field takes in the objects of owner, or -1.
inline int32_t fieldSlot(const ClassRecord* owner, const MessageRecord* field) {
    if (field == nullptr) return -1;
    int column = field->fieldColumn;
    if (column < 0 || column > owner->topFieldColumn) return -1;
    uint16_t slot = owner->fieldMap[column];
    if (slot == kFreeFieldSlot || slot >= owner->fieldSlots || owner->slotTable[slot]->message != field)
        return -1;
    return slot;
}

// Finds the proof for the KERNEL COLLECTION that method belongs to and shares it.
[[gnu::noinline]] inline Proof prove(const MethodEntry* method, uint64_t epoch) {
    Proof made;
    made.collection = method->owner;
    for (const FieldEntry* field = made.collection->fieldList; field != nullptr; field = field->next)
        if (fqCompareName(field->message->name, "Items") == 0) made.items = field->message;
    made.getAt = ownMessage(made.collection, "GetAt");
    made.itemsChanged = ownMessage(made.collection, "ItemsChanged");
    const MessageRecord* at = ownMessage(made.collection, kAtName);
    const MessageRecord* putAt = ownMessage(made.collection, "PutAt");
    const ClassRecord* array = gqKernel->basicClasses[kClassArray];
    const MethodEntry* arrayAt = lookUp(array, at);
    const MethodEntry* arrayPutAt = lookUp(array, putAt);
    made.arrayAtIsKernel =
        arrayAt != nullptr && arrayAt->owner == array && array->module == made.collection->module;
    made.arrayPutAtIsKernel =
        arrayPutAt != nullptr && arrayPutAt->owner == array && array->module == made.collection->module;
    made.itemsSlot = fieldSlot(made.collection, made.items);
    constexpr auto relaxed = std::memory_order_relaxed;
    sharedProof.itemsSlot.store(made.itemsSlot, relaxed);
    sharedProof.collection.store(made.collection, relaxed);
    sharedProof.items.store(made.items, relaxed);
    sharedProof.getAt.store(made.getAt, relaxed);
    sharedProof.itemsChanged.store(made.itemsChanged, relaxed);
    sharedProof.arrayAtIsKernel.store(made.arrayAtIsKernel, relaxed);
    sharedProof.arrayPutAtIsKernel.store(made.arrayPutAtIsKernel, relaxed);
    sharedProof.epoch.store(epoch, std::memory_order_release);
    return made;
}

// The current proof for the KERNEL COLLECTION that method belongs to.
inline Proof proofFor(const MethodEntry* method) {
    uint64_t epoch = classEpoch();
    constexpr auto relaxed = std::memory_order_relaxed;
    if (sharedProof.epoch.load(std::memory_order_acquire) != epoch ||
        sharedProof.collection.load(relaxed) != method->owner)
        return prove(method, epoch);
    return Proof{method->owner,
                 sharedProof.items.load(relaxed),
                 sharedProof.getAt.load(relaxed),
                 sharedProof.itemsChanged.load(relaxed),
                 sharedProof.arrayAtIsKernel.load(relaxed),
                 sharedProof.arrayPutAtIsKernel.load(relaxed),
                 sharedProof.itemsSlot.load(relaxed)};
}

// True when class owner takes message's method from the KERNEL's COLLECTION.
inline bool takesKernel(const Proof& p, const ClassRecord* owner, const MessageRecord* message) {
    // COLLECTION itself takes its own methods.
    if (owner == p.collection) return message != nullptr;
    const MethodEntry* method = lookUp(owner, message);
    return method != nullptr && method->owner == p.collection;
}

// The Items ARRAY of a collection object whose class takes the methods named, or null.
inline HeapHeader* itemsOf(const Proof& p, Value self) {
    if (self.tag != kTagObject || self.payload == 0 || p.items == nullptr) return nullptr;
    HeapHeader* header = headerOf(self);
    const ClassRecord* owner = header->objectClass;
    if (owner == nullptr) return nullptr;
    // COLLECTION's own objects keep Items where the proof found it.
    int32_t slot = owner == p.collection ? p.itemsSlot : fieldSlot(owner, p.items);
    if (slot < 0 || static_cast<uint32_t>(slot) >= slotCountOf(header)) return nullptr;
    Value items = slotsOf(header)[slot];
    if (items.tag != kTagObject || items.payload == 0) return nullptr;
    HeapHeader* row = headerOf(items);
    return row->objectClass == gqKernel->basicClasses[kClassArray] ? row : nullptr;
}

// Element index of row, the Items of an object of class owner, as `@` or GetAt (kind)
// answers it; false when the ordinary send must run.
inline bool elementAt(const Proof& p, HeapHeader* row, const ClassRecord* owner, CollectionSend kind,
                      Value index, Value& answer) {
    if (!p.arrayAtIsKernel || index.tag != kTagInteger ||
        static_cast<uint32_t>(integerOf(index)) - 1u >= slotCountOf(row))
        return false;
    if (kind == CollectionSend::at && !takesKernel(p, owner, p.getAt)) return false;
    answer = slotsOf(row)[integerOf(index) - 1];
    return true;
}

} // namespace collection_detail

// Answers the send of method (one of the KERNEL COLLECTION's, as kind says) to the call
// slots on the stack (receiver, count, arguments) into the accumulator, leaving the stack
// as the send would; false when the ordinary send must run.
inline bool answerCollectionSend(Machine* machine, const MethodEntry* method, CollectionSend kind) {
    using namespace collection_detail;
    const Value* top = machine->stack;
    intptr_t depth = machine->stackTop - top;
    int arguments = kind == CollectionSend::putAt ? 2 : 1;
    if (depth < 2 + arguments || top[1].tag != kTagInteger || integerOf(top[1]) != arguments) return false;
    const Proof p = proofFor(method);
    Value self = top[0];
    HeapHeader* row = itemsOf(p, self);
    if (row == nullptr) return false;
    const ClassRecord* owner = headerOf(self)->objectClass;
    if (kind == CollectionSend::putAt) {
        Value index = top[3];
        if (!p.arrayPutAtIsKernel || index.tag != kTagInteger || row->permanent != 0 ||
            static_cast<uint32_t>(integerOf(index)) - 1u >= slotCountOf(row) ||
            !takesKernel(p, owner, p.itemsChanged))
            return false;
        slotsOf(row)[integerOf(index) - 1] = top[2];
        machine->accumulator = gqVoid;
        return true;
    }
    return elementAt(p, row, owner, kind, top[2], machine->accumulator);
}

} // namespace qel
