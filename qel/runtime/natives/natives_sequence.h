// Helpers of the natives of strings, arrays and vectors: argument fetching, checked
// positions and ranges, and the objects behind self and the arguments.
//
// A native finds its call slots through machine->frame->slots: slot 0 the answer, 1 self,
// 2 the INTEGER argument count, 3 and up the arguments. Those slots lie on the value stack,
// which the collector updates but never moves, so a Value read from a slot is always
// current while a pointer into a heap object is valid only until the next allocation or
// send. Natives therefore keep slot numbers, not data addresses, across anything that
// can collect.
//
// Positions are 1-based. Every position, count, size and modulus a native receives comes
// from qel code and is checked here before it is used; a bad one raises kRuntimeFailure.
#pragma once

#include <cstdint>

#include "qel/errors.h"
#include "qel/heap.h"
#include "qel/interpreter.h"
#include "qel/machine.h"
#include "qel/objects.h"
#include "qel/records.h"

namespace qel::natives {

// Raises the error of a bad argument.
[[noreturn]] inline void fail(Machine* machine) {
    fqJump(machine, kRuntimeFailure);
}

// The call slot k of the running native.
inline Value& slot(Machine* machine, int k) {
    return machine->frame->slots[k];
}

// The number of arguments the native received.
inline int32_t argumentCount(Machine* machine) {
    Value count = slot(machine, kSlotCount);
    if (count.tag != kTagInteger || integerOf(count) < 0) fail(machine);
    return integerOf(count);
}

// Raises unless the native received at least n arguments.
inline void requireArguments(Machine* machine, int32_t n) {
    if (argumentCount(machine) < n) fail(machine);
}

// Argument i (1-based); the caller has checked the count.
inline Value argument(Machine* machine, int i) {
    return slot(machine, kSlotFirstArgument + i - 1);
}

// Argument i, which must be an INTEGER.
inline int32_t integerArgument(Machine* machine, int i) {
    requireArguments(machine, i);
    Value value = argument(machine, i);
    if (value.tag != kTagInteger) fail(machine);
    return integerOf(value);
}

// Puts the answer in slot 0 (and the accumulator, where callers of natives look too).
inline void answer(Machine* machine, Value value) {
    slot(machine, kSlotResult) = value;
    machine->accumulator = value;
}

// The header of a heap object whose data is raw bytes (a STRING or a vector).
inline HeapHeader* byteObject(Machine* machine, Value value) {
    if (!isHeapObject(value) || value.payload == 0) fail(machine);
    HeapHeader* header = headerOf(value);
    if (header->holdsValues != 0) fail(machine);
    return header;
}

// The header of a heap object whose data is a row of Values (an ARRAY or a record).
inline HeapHeader* valueObject(Machine* machine, Value value) {
    if (!isHeapObject(value) || value.payload == 0) fail(machine);
    HeapHeader* header = headerOf(value);
    if (header->holdsValues == 0) fail(machine);
    return header;
}

// Raises unless [position, position + count) lies in a sequence of length elements.
inline void requireRange(Machine* machine, int64_t position, int64_t count, int64_t length) {
    if (position < 1 || count < 0 || position - 1 + count > length) fail(machine);
}

// Raises unless position names an element of a sequence of length elements.
inline void requirePosition(Machine* machine, int64_t position, int64_t length) {
    requireRange(machine, position, 1, length);
}

// Raises unless self (slot 1) may be changed in place by this machine: a permanent
// object only by the kernel writer. Answers 1 for a permanent self.
inline int32_t requireChangeable(Machine* machine) {
    return fqTestHeap(machine, &slot(machine, kSlotSelf));
}

// The kernel's basic class number.
inline ClassRecord* basicClassOf(Machine* machine, int number) {
    ClassRecord* found = gqKernel != nullptr ? gqKernel->basicClasses[number] : nullptr;
    if (found == nullptr) fail(machine);
    return found;
}

// The kernel's message number index of gqKernelMessageNames.
inline MessageRecord* kernelMessage(Machine* machine, int index) {
    MessageRecord* found = gqKernel != nullptr ? gqKernel->kernelMessages[index] : nullptr;
    if (found == nullptr) fail(machine);
    return found;
}

// The length in bytes of a STRING-like object: its data is the text and a NUL.
inline int32_t stringLength(Machine* machine, const HeapHeader* header) {
    if (header->dataSize < 1 || dataOf(const_cast<HeapHeader*>(header))[header->dataSize - 1] != 0)
        fail(machine);
    return static_cast<int32_t>(header->dataSize - 1);
}

// Sends message to receiver with arguments: first (when hasFirst), then the native's own
// arguments extrasFrom .. extrasFrom + extrasCount - 1, copied from its call slots. The
// answer is in the accumulator; the stack is as before. Anything the send allocates may
// move heap objects, so callers read their data addresses again afterwards.
inline void sendToElement(Machine* machine, MessageRecord* message, Value receiver, bool hasFirst,
                          Value first, int extrasFrom, int extrasCount) {
    int32_t count = extrasCount + (hasFirst ? 1 : 0);
    fqOverflow(machine, -(count + 2));
    for (int i = extrasCount - 1; i >= 0; --i)
        *--machine->stack = argument(machine, extrasFrom + i);
    if (hasFirst) *--machine->stack = first;
    *--machine->stack = makeInteger(count);
    *--machine->stack = receiver;
    fqCall(machine, message);
    fqOverflow(machine, count + 2);
    machine->stack += count + 2;
}

// The MESSAGE in argument i.
inline MessageRecord* messageArgument(Machine* machine, int i) {
    requireArguments(machine, i);
    Value value = argument(machine, i);
    if (value.tag != kTagMessage || value.payload == 0) fail(machine);
    return kernelPointer<MessageRecord>(value.payload);
}

// Indexes of gqKernelMessageNames used by these natives.
constexpr int kCompareMessage = 23;
constexpr int kFileMessage = 25;

} // namespace qel::natives
