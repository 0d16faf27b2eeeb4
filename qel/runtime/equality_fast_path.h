// `=` and `<>` sends answered without a call.
//
// Every class but NONE (and DUMMY) inherits ANY's qel `=`, which sends Equal to self and
// reaches the AnyEqual native: two activations and a native for each comparison. When
// the method the ordinary look-up finds for the receiver's class is still that KERNEL
// routine and the class's Equal (NotEqual for `<>`) is still AnyEqual (AnyNotEqual), or
// the receiver is NONE with its own KERNEL native, the interpreter compares inline. The
// comparison, the argument count check and the stack room are those of the calls it
// replaces; anything else takes the ordinary send.
#pragma once

#include <atomic>
#include <cstring>

#include "interpreter_epoch.h"
#include "opcodes.h"
#include "qel/address_space.h"
#include "qel/heap.h"
#include "qel/records.h"

namespace qel {

constexpr unsigned kEqualIndex = OP_BINARY_EQUAL - OP_BINARY_PLUS;
constexpr unsigned kNotEqualIndex = OP_BINARY_NOT_EQUAL - OP_BINARY_PLUS;

// Proved routines of one of the two operators (null until proved); machines on several
// threads read and prove at once, and each word is only written with a proved value.
struct ProvedEquality {
    std::atomic<const MethodEntry*> method;   // ANY's `=` or `<>`
    std::atomic<const CodeBlock*> code;       // its routine
    std::atomic<MessageRecord*> inner;        // the message it sends to self
    std::atomic<const MethodEntry*> native;   // AnyEqual's or AnyNotEqual's entry
    std::atomic<const CodeBlock*> nativeCode; // its routine
    std::atomic<const MethodEntry*> none;     // NONE's native entry
    std::atomic<const CodeBlock*> noneCode;   // its routine
    std::atomic<uint64_t> proofs[8];          // proofKeys of classes proved (not NONE), by class
    std::atomic<uint64_t> refuted[8];         // proofKeys of classes that cannot be, by class
};
extern ProvedEquality gqProvedEquality[2];

// Proves method (found for `=` or `<>`) to be ANY's KERNEL routine and inner (found for
// the message it sends in the same class) to be the KERNEL native; remembers both.
bool proveAnyEquality(const MethodEntry* method, const MethodEntry* (*lookUp)(MessageRecord*, const void*),
                      const void* owner, bool notEqual);
// Proves method, found for NONE, to be NONE's KERNEL native for the operator.
bool proveNoneEquality(const MethodEntry* method, bool notEqual);

// The method of owner for message, or null; the same test as every send's look-up.
inline const MethodEntry* methodFor(const ClassRecord* owner, const MessageRecord* message) {
    int column = message->methodColumn;
    if (column < 0 || column > owner->topMethodColumn) return nullptr;
    const MethodEntry* method = owner->methodTable[column];
    return method != nullptr && method->message == message ? method : nullptr;
}

// Type-erased methodFor for the proof.
inline const MethodEntry* methodForErased(MessageRecord* message, const void* owner) {
    return methodFor(static_cast<const ClassRecord*>(owner), message);
}

// The class the ordinary send dispatches on, or null where it would raise.
inline const ClassRecord* receiverClass(Value self) {
    if (isHeapObject(self)) {
        if (self.tag != kTagObject || self.payload == 0) return nullptr;
        return headerOf(self)->objectClass;
    }
    if (self.tag > kTagFuture) return nullptr;
    return gqKernel->basicClasses[self.tag];
}

// AnyEqual's comparison: same tag, and the same payload or equal heap objects.
inline bool sameValue(Value self, Value other) {
    if (self.tag != other.tag) return false;
    if (self.payload == other.payload) return true;
    if (!isHeapObject(self) || self.payload == 0 || other.payload == 0) return false;
    HeapHeader* left = headerOf(self);
    HeapHeader* right = headerOf(other);
    if (left->dataSize != right->dataSize || left->objectClass != right->objectClass) return false;
    return std::memcmp(dataOf(left), dataOf(right), left->dataSize) == 0;
}

// The answer of `=` or `<>` (index) sent to self with count and argument when the fast
// path applies; false when the ordinary send must run. room is as for the INTEGER
// operators: the slots the ordinary send pushes from the current stack pointer, its
// result slot included; ANY's routine pushes four more for its own send.
inline bool answerEqualityOperator(Machine* machine, unsigned index, Value self, Value count,
                                   const Value* argument, int room, Value& answer) {
    if (index != kEqualIndex && index != kNotEqualIndex) return false;
    if (argument == nullptr || count.tag != kTagInteger || integerOf(count) < 1) return false;
    const ClassRecord* owner = receiverClass(self);
    if (owner == nullptr) return false;
    bool notEqual = index == kNotEqualIndex;
    ProvedEquality& proved = gqProvedEquality[notEqual ? 1 : 0];
    bool equal;
    uint32_t offset = kernelOffset(owner);
    uint64_t key = proofKey(offset, classEpoch());
    std::atomic<uint64_t>& proof = proved.proofs[(offset >> 6) & 7];
    std::atomic<uint64_t>& refuted = proved.refuted[(offset >> 6) & 7];
    if (self.tag != kTagNone && refuted.load(std::memory_order_relaxed) == key) {
        // A class with its own `=` or Equal: the look-ups below would fail again.
        return false;
    } else if (self.tag != kTagNone && proof.load(std::memory_order_relaxed) == key) {
        // The look-ups below found the KERNEL's routines for this class, and no class
        // has changed since.
        room += 4;
        equal = sameValue(self, *argument);
    } else if (MessageRecord* message = gqKernel->kernelMessages[index]; message == nullptr) {
        return false;
    } else if (const MethodEntry* method = methodFor(owner, message); method == nullptr) {
        if (self.tag != kTagNone) refuted.store(key, std::memory_order_relaxed);
        return false;
    } else if (self.tag == kTagNone) {
        if ((method != proved.none.load(std::memory_order_relaxed) ||
             method->code != proved.noneCode.load(std::memory_order_relaxed)) &&
            !proveNoneEquality(method, notEqual))
            return false;
        equal = argument->tag == kTagNone;
    } else {
        MessageRecord* inner = proved.inner.load(std::memory_order_relaxed);
        const MethodEntry* native = inner != nullptr ? methodFor(owner, inner) : nullptr;
        if ((method != proved.method.load(std::memory_order_relaxed) ||
             method->code != proved.code.load(std::memory_order_relaxed) || native == nullptr ||
             native != proved.native.load(std::memory_order_relaxed) ||
             native->code != proved.nativeCode.load(std::memory_order_relaxed)) &&
            !proveAnyEquality(method, methodForErased, owner, notEqual)) {
            refuted.store(key, std::memory_order_relaxed);
            return false;
        }
        proof.store(key, std::memory_order_relaxed);
        room += 4;
        equal = sameValue(self, *argument);
    }
    if (machine->stack - room < machine->stackLimit) return false;
    if (machine->stack - room < machine->stackLowest) machine->stackLowest = machine->stack - room;
    answer = makeBoolean(equal != notEqual);
    return true;
}

} // namespace qel
