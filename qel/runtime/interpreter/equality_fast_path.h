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

#include "interpreter/interpreter_epoch.h"
#include "interpreter/opcodes.h"
#include "qel/address_space.h"
#include "qel/heap.h"
#include "qel/records.h"

namespace qel {

constexpr unsigned kEqualIndex = OP_BINARY_EQUAL - OP_BINARY_PLUS;
constexpr unsigned kNotEqualIndex = OP_BINARY_NOT_EQUAL - OP_BINARY_PLUS;

// True when method (found for `=` or `<>`) is ANY's KERNEL routine and the method found for
// the message it sends, in the same class, is the KERNEL native.
bool proveAnyEquality(const MethodEntry* method, const MethodEntry* (*lookUp)(MessageRecord*, const void*),
                      const void* owner, bool notEqual);
// True when method, found for NONE, is NONE's KERNEL native for the operator.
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

// How the objects of a class answer one of the two operators: by the ordinary send, by
// ANY's KERNEL routine (and the Equal or NotEqual native it sends to), or by NONE's native.
enum class EqualityWay : uint64_t { send = 0, anyRoutine = 1, noneNative = 2 };

// Works out how owner's objects answer `=` and `<>` in the class epoch given and notes it
// in the class as equalityNote: the epoch above the low 4 bits, the way of `=` in bits 0-1,
// that of `<>` in bits 2-3. Machines that race here note the same word.
uint64_t noteEquality(ClassRecord* owner, uint64_t epoch);

// How owner's objects answer `=` (or `<>`), as noted for the current class epoch.
inline EqualityWay equalityWay(ClassRecord* owner, bool notEqual) {
    uint64_t epoch = classEpoch();
    uint64_t note = relaxedLoad(owner->equalityNote);
    if (note >> 4 != epoch) note = noteEquality(owner, epoch);
    return static_cast<EqualityWay>(note >> (notEqual ? 2 : 0) & 3);
}

// The answer of `=` or `<>` (index) sent to self with count and argument when the fast
// path applies; false when the ordinary send must run. room is as for the INTEGER
// operators: the slots the ordinary send pushes from the current stack pointer, its
// result slot included; ANY's routine pushes four more for its own send.
inline bool answerEqualityOperator(Machine* machine, unsigned index, Value self, Value count,
                                   const Value* argument, int room, Value& answer) {
    if (index != kEqualIndex && index != kNotEqualIndex) return false;
    if (argument == nullptr || count.tag != kTagInteger || integerOf(count) < 1) return false;
    auto* owner = const_cast<ClassRecord*>(receiverClass(self));
    if (owner == nullptr) return false;
    bool notEqual = index == kNotEqualIndex;
    bool equal;
    switch (equalityWay(owner, notEqual)) {
    case EqualityWay::anyRoutine:
        room += 4;
        equal = sameValue(self, *argument);
        break;
    case EqualityWay::noneNative:
        if (self.tag != kTagNone) return false;
        equal = argument->tag == kTagNone;
        break;
    default:
        return false;
    }
    Value* bound = machine->stack - room;
    if (bound < machine->stackLowest) {
        if (bound < machine->stackLimit) return false;
        machine->stackLowest = bound;
    }
    answer = makeBoolean(equal != notEqual);
    return true;
}

} // namespace qel
