// COLLECTION's indexing sends answered in place.
//
// The KERNEL's COLLECTION answers `@` by sending GetAt, GetAt by indexing its Items with
// `@`, and PutAt by testing Items, sending PutAt to it and then ItemsChanged: three qel
// activations for one element. When the receiver's class still takes every one of those
// methods from the KERNEL's COLLECTION (none redefined), Items is a plain ARRAY whose `@`
// and PutAt are the KERNEL's, and the index is in range, the answer is the element (or
// the store), exactly as the sends would make it. Anything else returns false and the
// ordinary send runs, raising where it would raise.
//
// The answers are always inlined: the dispatch loop that uses them is large enough for the
// compiler to call them out of line otherwise, and the call costs as much as the answer.
#pragma once

#include <atomic>
#include <cstring>

#include "interpreter/equality_fast_path.h"
#include "interpreter/interpreter_epoch.h"
#include "interpreter/interpreter_operators.h"
#include "interpreter/interpreter_routine_form.h"
#include "interpreter/opcodes.h"
#include "model/field_slots.h"
#include "qel/address_space.h"
#include "qel/heap.h"
#include "qel/module.h"
#include "qel/names.h"
#include "qel/records.h"

namespace qel {

namespace collection_detail {

// The messages and KERNEL methods the in-place answers rely on, as found for one class
// epoch.
struct Proof {
    const ClassRecord* collection = nullptr; // the KERNEL's COLLECTION
    const MessageRecord* items = nullptr;    // its field
    const MessageRecord* getAt = nullptr;
    const MessageRecord* itemsChanged = nullptr;
    const MessageRecord* putAt = nullptr;
    bool arrayAtIsKernel = false;    // ARRAY's `@` is the KERNEL's
    bool arrayPutAtIsKernel = false; // ARRAY's PutAt is the KERNEL's
    int32_t itemsSlot = -1;          // the slot of Items in COLLECTION's own objects, or -1
};

constexpr uint64_t kNoReference = ~uint64_t{0};

// The proof shared by every machine. Machines on several threads may find it at once for
// the same epoch, and then write the same values; the epoch cannot change while any of
// them runs qel code, so a reader that sees the current epoch reads that epoch's values.
struct SharedProof {
    std::atomic<uint64_t> epoch{0};
    std::atomic<const ClassRecord*> collection{nullptr};
    std::atomic<const MessageRecord*> items{nullptr};
    std::atomic<const MessageRecord*> getAt{nullptr};
    std::atomic<const MessageRecord*> itemsChanged{nullptr};
    std::atomic<const MessageRecord*> putAt{nullptr};
    // putAt as a module reference holds it, both words read as one; no reference reads as
    // kNoReference
    std::atomic<uint64_t> putAtReference{kNoReference};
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

// Finds the proof for the KERNEL COLLECTION that method belongs to and shares it.
[[gnu::noinline]] inline Proof prove(const MethodEntry* method, uint64_t epoch) {
    Proof made;
    made.collection = method->owner;
    for (const FieldEntry* field = made.collection->fieldList; field != nullptr; field = field->next)
        if (fqCompareName(field->message->name, "Items") == 0) made.items = field->message;
    made.getAt = ownMessage(made.collection, "GetAt");
    made.itemsChanged = ownMessage(made.collection, "ItemsChanged");
    const MessageRecord* at = ownMessage(made.collection, kAtName);
    made.putAt = ownMessage(made.collection, "PutAt");
    const ClassRecord* array = gqKernel->basicClasses[kClassArray];
    const MethodEntry* arrayAt = lookUp(array, at);
    const MethodEntry* arrayPutAt = lookUp(array, made.putAt);
    made.arrayAtIsKernel =
        arrayAt != nullptr && arrayAt->owner == array && array->module == made.collection->module;
    made.arrayPutAtIsKernel =
        arrayPutAt != nullptr && arrayPutAt->owner == array && array->module == made.collection->module;
    made.itemsSlot = made.items != nullptr ? fieldSlot(made.collection, made.items) : -1;
    constexpr auto relaxed = std::memory_order_relaxed;
    sharedProof.itemsSlot.store(made.itemsSlot, relaxed);
    sharedProof.collection.store(made.collection, relaxed);
    sharedProof.items.store(made.items, relaxed);
    sharedProof.getAt.store(made.getAt, relaxed);
    sharedProof.itemsChanged.store(made.itemsChanged, relaxed);
    sharedProof.putAt.store(made.putAt, relaxed);
    sharedProof.putAtReference.store(
        made.putAt != nullptr ? interpreter::valueWord(makeValue(kTagMessage, kernelOffset(made.putAt)))
                              : kNoReference,
        relaxed);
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
                 sharedProof.putAt.load(relaxed),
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

} // namespace collection_detail

// A class's indexingNote, made for one class epoch: the epoch (from bit 21), whether the
// class takes PutAt from the KERNEL's COLLECTION (bit 20), whether the note was made with
// the proof at hand (bit 19: a note made without it knows only about `@`), which sends its
// objects answer in place (bits 16-18), and where the element row is: the object itself
// for an ARRAY, else the ARRAY in the given slot (Items) plus one.
constexpr uint64_t kIndexingRow = 0xFFFF;              // the row's slot + 1; 0: none
constexpr uint64_t kIndexingArray = 0xFFFF;            // the object is the row
constexpr uint64_t kIndexingAt = uint64_t{1} << 16;    // `@`
constexpr uint64_t kIndexingGetAt = uint64_t{1} << 17; // the KERNEL's GetAt, where the class has it
constexpr uint64_t kIndexingPutAt = uint64_t{1} << 18; // the KERNEL's PutAt, where the class has it
constexpr uint64_t kIndexingProved = uint64_t{1} << 19;
constexpr uint64_t kIndexingTakesPutAt = uint64_t{1} << 20;
constexpr int kIndexingEpochShift = 21;

// Works out and notes how objects of class owner answer the indexing sends in place for
// the class epoch given; kernelMethod, when not null, is one of the KERNEL COLLECTION's
// methods (which the proof starts from). Machines that race here note the same word.
[[gnu::noinline]] inline uint64_t noteIndexing(ClassRecord* owner, uint64_t epoch,
                                               const MethodEntry* kernelMethod) {
    using namespace collection_detail;
    uint64_t how = 0;
    MessageRecord* at = gqKernel->kernelMessages[OP_BINARY_AT - OP_BINARY_PLUS];
    const MethodEntry* method = at != nullptr ? methodFor(owner, at) : nullptr;
    bool kernelAt =
        method != nullptr && method->code != nullptr &&
        static_cast<CollectionSend>(routineFormOf(method) >> kFormCollectionShift & 3) == CollectionSend::at;
    if (kernelAt) kernelMethod = method;
    const ClassRecord* array = gqKernel->basicClasses[kClassArray];
    if (owner == array) {
        // ARRAY's own `@`, the KERNEL's native (only this library's KERNEL runs KERNELMain)
        if (method != nullptr && method->code != nullptr && method->owner == array &&
            array->module != nullptr && KERNELMain != nullptr && array->module->dispatcher == KERNELMain &&
            (routineFormOf(method) & kFormLeaf) != 0)
            how = kIndexingArray | kIndexingAt;
    } else if (kernelMethod != nullptr) {
        const Proof p = proofFor(kernelMethod);
        int32_t slot = owner == p.collection ? p.itemsSlot
                       : p.items != nullptr  ? fieldSlot(owner, p.items)
                                             : -1;
        if (slot >= 0 && static_cast<uint64_t>(slot) + 1 < kIndexingArray) {
            how = static_cast<uint64_t>(slot) + 1;
            if (p.arrayAtIsKernel) how |= kIndexingGetAt;
            if (kernelAt && p.arrayAtIsKernel && takesKernel(p, owner, p.getAt)) how |= kIndexingAt;
            if (p.arrayPutAtIsKernel && takesKernel(p, owner, p.itemsChanged)) how |= kIndexingPutAt;
            if (p.putAt != nullptr && takesKernel(p, owner, p.putAt)) how |= kIndexingTakesPutAt;
        }
    }
    if (kernelMethod != nullptr || owner == array) how |= kIndexingProved;
    uint64_t note = epoch << kIndexingEpochShift | how;
    std::atomic_ref<uint64_t>(owner->indexingNote).store(note, std::memory_order_relaxed);
    return note;
}

// The note of owner for the current class epoch, made with kernelMethod when it is needed.
[[gnu::always_inline]] inline uint64_t indexingNoteOf(ClassRecord* owner, const MethodEntry* kernelMethod) {
    uint64_t epoch = classEpoch();
    uint64_t note = relaxedLoad(owner->indexingNote);
    if (note >> kIndexingEpochShift != epoch || (kernelMethod != nullptr && (note & kIndexingProved) == 0))
        note = noteIndexing(owner, epoch, kernelMethod);
    return note;
}

// The element row of an object whose class's note is note, or null.
[[gnu::always_inline]] inline HeapHeader* indexedRow(HeapHeader* header, uint64_t note) {
    uint64_t row = note & kIndexingRow;
    if (row == kIndexingArray) return header;
    // no row (0) wraps past every slot
    if (!holdsSlot(header, static_cast<uint32_t>(row) - 1u)) return nullptr;
    Value items = slotsOf(header)[row - 1];
    if (items.tag != kTagObject || items.payload == 0) return nullptr;
    HeapHeader* array = headerOf(items);
    return array->objectClass == gqArrayClass.load(std::memory_order_relaxed) ? array : nullptr;
}

// What answerAt did with a `@`: answered it, left it to the ordinary send, or found the
// receiver's class with no note for this class epoch yet.
enum class AtAnswer { answered, send, unnoted };

// The answer of `@` sent to receiver with index when it is an ARRAY's element or the
// receiver's class takes `@` from the KERNEL's COLLECTION, answered in place; room is the
// number of slots the send would push from the current stack pointer, its result slot
// included (checked and noted as that send would). A class without its note names itself
// in unnoted, for the caller to note out of its way and ask again.
[[gnu::always_inline]] inline AtAnswer answerAt(Machine* m, Value receiver, Value index, Value& answer,
                                                ClassRecord*& unnoted, int room = 4) {
    // Only objects have an indexing note that answers (an ARRAY or an Items slot).
    if (receiver.tag != kTagObject || receiver.payload == 0 || index.tag != kTagInteger)
        return AtAnswer::send;
    HeapHeader* header = headerOf(receiver);
    ClassRecord* owner = header->objectClass;
    if (owner == nullptr) return AtAnswer::send;
    uint64_t note = relaxedLoad(owner->indexingNote);
    if (note >> kIndexingEpochShift != classEpoch()) {
        unnoted = owner;
        return AtAnswer::unnoted;
    }
    if ((note & kIndexingAt) == 0) return AtAnswer::send;
    HeapHeader* row = indexedRow(header, note);
    if (row == nullptr || !holdsSlot(row, static_cast<uint32_t>(integerOf(index)) - 1u))
        return AtAnswer::send;
    Value* bound = m->stack - room;
    if (bound < m->stackLowest) {
        if (bound < m->stackLimit) return AtAnswer::send;
        m->stackLowest = bound;
    }
    answer = slotsOf(row)[integerOf(index) - 1];
    return AtAnswer::answered;
}

// The number of arguments of a KERNEL COLLECTION indexing send.
constexpr int collectionArguments(CollectionSend kind) {
    return kind == CollectionSend::putAt ? 2 : 1;
}

// Stores value at the INTEGER index of the element row of the object of header, whose
// class's note is note, when the index is in range and the row can be written; false
// otherwise.
[[gnu::always_inline]] inline bool storeInPlace(HeapHeader* header, uint64_t note, Value index, Value value) {
    HeapHeader* row = indexedRow(header, note);
    if (row == nullptr || !holdsSlot(row, static_cast<uint32_t>(integerOf(index)) - 1u) ||
        row->permanent != 0)
        return false;
    slotsOf(row)[integerOf(index) - 1] = value;
    return true;
}

// Answers the send of method (one of the KERNEL COLLECTION's, as kind says) to the object
// of header, of class owner, with index (and, for PutAt, value) into answer; false when
// the ordinary send must run.
[[gnu::always_inline]] inline bool answerObjectCollectionValues(HeapHeader* header, ClassRecord* owner,
                                                                const MethodEntry* method,
                                                                CollectionSend kind, Value index, Value value,
                                                                Value& answer) {
    if (index.tag != kTagInteger) return false;
    uint64_t note = indexingNoteOf(owner, method);
    uint64_t needed = kind == CollectionSend::putAt   ? kIndexingPutAt
                      : kind == CollectionSend::getAt ? kIndexingGetAt
                                                      : kIndexingAt;
    if ((note & needed) == 0) return false;
    if (kind == CollectionSend::putAt) {
        if (!storeInPlace(header, note, index, value)) return false;
        answer = makeValue(kTagNone, 0);
        return true;
    }
    HeapHeader* row = indexedRow(header, note);
    if (row == nullptr || !holdsSlot(row, static_cast<uint32_t>(integerOf(index)) - 1u)) return false;
    answer = slotsOf(row)[integerOf(index) - 1];
    return true;
}

// True when reference, a module's reference slot, holds the KERNEL COLLECTION's PutAt as
// last proved.
[[gnu::always_inline]] inline bool isKernelPutAt(const Value& reference) {
    return interpreter::valueWord(reference) ==
           collection_detail::sharedProof.putAtReference.load(std::memory_order_relaxed);
}

// The KERNEL COLLECTION's PutAt of value at index made in place on the object of header,
// of class owner, when owner's current note says the class takes that method and its
// store can be made in place; false otherwise, with nothing changed. It spares a send
// that isKernelPutAt proved its method look-up.
[[gnu::always_inline]] inline bool putAtInPlace(HeapHeader* header, ClassRecord* owner, Value index,
                                                Value value) {
    constexpr uint64_t needed = kIndexingTakesPutAt | kIndexingPutAt;
    uint64_t note = relaxedLoad(owner->indexingNote);
    if (note >> kIndexingEpochShift != classEpoch() || (note & needed) != needed || index.tag != kTagInteger)
        return false;
    // A class that takes PutAt is no ARRAY: its row is the ARRAY in its Items slot.
    uint64_t items = (note & kIndexingRow) - 1;
    if (!holdsSlot(header, static_cast<uint32_t>(items))) return false;
    Value row = slotsOf(header)[items];
    if (row.tag != kTagObject || row.payload == 0) return false;
    HeapHeader* array = headerOf(row);
    if (array->objectClass != gqArrayClass.load(std::memory_order_relaxed) ||
        !holdsSlot(array, static_cast<uint32_t>(integerOf(index)) - 1u) || array->permanent != 0)
        return false;
    slotsOf(array)[integerOf(index) - 1] = value;
    return true;
}

// Answers the send of method (one of the KERNEL COLLECTION's, as kind says) to self with
// index (and, for PutAt, value) into answer; false when the ordinary send must run.
[[gnu::always_inline]] inline bool answerCollectionValues(const MethodEntry* method, CollectionSend kind,
                                                          Value self, Value index, Value value,
                                                          Value& answer) {
    if (self.tag != kTagObject || self.payload == 0) return false;
    HeapHeader* header = headerOf(self);
    if (header->objectClass == nullptr) return false;
    return answerObjectCollectionValues(header, header->objectClass, method, kind, index, value, answer);
}

// Answers the send of method (one of the KERNEL COLLECTION's, as kind says) to the call
// slots on the stack (receiver, count, arguments) into answer, leaving the stack as the
// send would; false when the ordinary send must run.
inline bool answerCollectionSend(const Machine* machine, const MethodEntry* method, CollectionSend kind,
                                 Value& answer) {
    const Value* top = machine->stack;
    intptr_t depth = machine->stackTop - top;
    int arguments = collectionArguments(kind);
    if (depth < 2 + arguments || top[1].tag != kTagInteger || integerOf(top[1]) != arguments) return false;
    return answerCollectionValues(method, kind, top[0], top[arguments + 1], top[2], answer);
}

} // namespace qel
