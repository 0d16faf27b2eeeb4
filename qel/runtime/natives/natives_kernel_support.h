// Shared steps of the KERNEL module's natives: reading self and the arguments from the
// current frame's call slots, checking their tags, and writing the answer.
//
// Every native answers in call slot 0 and leaves the same Value in the accumulator, so
// a native called from C++ and one called by byte code read their result alike.
#pragma once

#include <cstdint>

#include "qel/address_space.h"
#include "qel/errors.h"
#include "qel/machine.h"
#include "qel/records.h"

namespace qel::natives {

// Call slot k of the running native; a native without a frame is a broken call.
inline Value& slot(Machine* machine, int k) {
    if (machine->frame == nullptr) fqJump(machine, kRuntimeFailure);
    return *callSlot(machine->frame, k);
}

inline Value self(Machine* machine) {
    return slot(machine, kSlotSelf);
}

// Number of arguments the caller passed.
inline int32_t argumentCount(Machine* machine) {
    return integerOf(slot(machine, kSlotCount));
}

// Argument n (1-based); raises kRuntimeFailure when the caller passed fewer.
inline Value argument(Machine* machine, int n) {
    if (argumentCount(machine) < n) fqJump(machine, kRuntimeFailure);
    return slot(machine, kSlotFirstArgument + n - 1);
}

// Argument n, which must carry tag: natives read payloads as numbers, so a value of
// another class would be read as garbage.
inline Value argument(Machine* machine, int n, int32_t tag) {
    Value value = argument(machine, n);
    if (value.tag != tag) fqJump(machine, kRuntimeFailure);
    return value;
}

inline void answer(Machine* machine, Value value) {
    slot(machine, kSlotResult) = value;
    machine->accumulator = value;
}

inline void answerInteger(Machine* machine, int32_t n) {
    answer(machine, makeInteger(n));
}

inline void answerBoolean(Machine* machine, bool b) {
    answer(machine, makeBoolean(b));
}

// -1, 0 or 1 as an INTEGER compare result.
template <typename T> void answerOrder(Machine* machine, T a, T b) {
    answerInteger(machine, a < b ? -1 : (a > b ? 1 : 0));
}

// The answer already in the accumulator (a STRING just made) goes to slot 0 too.
inline void answerAccumulator(Machine* machine) {
    slot(machine, kSlotResult) = machine->accumulator;
}

// The record a TYPE or MESSAGE Value names; a zero payload names nothing and raises.
template <typename Record> Record* recordOf(Machine* machine, Value value) {
    if (value.payload == 0) fqJump(machine, kRuntimeFailure);
    return kernelPointer<Record>(value.payload);
}

// The method of owner answering message, or null (a column shared with another
// message does not count).
inline MethodEntry* ownMethod(const ClassRecord* owner, const MessageRecord* message) {
    int column = message->methodColumn;
    if (owner->methodTable == nullptr || column < 0 || column > owner->topMethodColumn) return nullptr;
    MethodEntry* method = owner->methodTable[column];
    return method != nullptr && method->message == message ? method : nullptr;
}

// True when owner has message as a field.
inline bool ownField(const ClassRecord* owner, const MessageRecord* message) {
    int column = message->fieldColumn;
    if (owner->fieldMap == nullptr || column < 0 || column > owner->topFieldColumn) return false;
    uint16_t index = owner->fieldMap[column];
    return index != kFreeFieldSlot && index < owner->fieldSlots &&
           owner->slotTable[index]->message == message;
}

} // namespace qel::natives
