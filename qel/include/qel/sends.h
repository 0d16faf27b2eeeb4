// Calling qel from native code: message sends, fields and new instances by Q_ identifier.
//
// Each helper follows the kernel's protocol for natives: it reserves stack with fqOverflow,
// pushes what the call takes, calls the fq...ID function and pops again, so the stack is as
// it was when it returns. The answer is also left in the accumulator. Identifiers resolve
// through the module of the current frame (a native's own module, or the module a callback
// frame names). Any Value held across one of these calls may move with a collection unless
// it sits in the native's call slots: re-read heap objects from there afterwards.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>

#include "qel/errors.h"
#include "qel/interpreter.h"
#include "qel/module.h"
#include "qel/objects.h"

namespace qel {

// Sends message `id` to receiver with a row of arguments; answers the result.
inline Value fqSend(Machine* machine, uint16_t id, Value receiver, std::span<const Value> arguments) {
    auto count = static_cast<int32_t>(arguments.size());
    fqOverflow(machine, -(count + 2));
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument)
        *--machine->stack = *argument;
    *--machine->stack = makeInteger(count);
    *--machine->stack = receiver;
    fqCallID(machine, id);
    machine->stack += count + 2;
    return machine->accumulator;
}

// Sends message `id` to receiver with the arguments; answers the result.
inline Value fqSend(Machine* machine, uint16_t id, Value receiver,
                    std::initializer_list<Value> arguments = {}) {
    return fqSend(machine, id, receiver, std::span<const Value>(arguments.begin(), arguments.size()));
}

// Sends message `id` and raises kRuntimeFailure unless the answer has the tag.
inline Value fqSendFor(Machine* machine, int32_t tag, uint16_t id, Value receiver,
                       std::initializer_list<Value> arguments = {}) {
    fqSend(machine, id, receiver, arguments);
    fqVerify(machine, tag);
    return machine->accumulator;
}

// The field `id` of object.
inline Value fqGetField(Machine* machine, Value object, uint16_t id) {
    fqOverflow(machine, -1);
    *--machine->stack = object;
    fqGetID(machine, id);
    machine->stack += 1;
    return machine->accumulator;
}

// Field `id` of object := value.
inline void fqPutField(Machine* machine, Value object, uint16_t id, Value value) {
    fqOverflow(machine, -2);
    *--machine->stack = value;
    *--machine->stack = object;
    fqPutID(machine, id);
    machine->stack += 2;
}

// A new default instance of the class `id`.
inline Value fqCreate(Machine* machine, uint16_t id) {
    fqCreateID(machine, id);
    return machine->accumulator;
}

// The Value of slot `id` (a global, a named object, a class...).
inline Value fqFetch(Machine* machine, uint16_t id) {
    fqFetchID(machine, id);
    return machine->accumulator;
}

// Writes the native's answer: call slot 0 and the accumulator.
inline void fqAnswer(Machine* machine, Value value) {
    machine->frame->slots[kSlotResult] = value;
    machine->accumulator = value;
}

// Argument n (1 first) of the running native, which must carry tag (else kRuntimeFailure).
inline Value fqArgument(Machine* machine, int n, int32_t tag) {
    Value* slots = machine->frame->slots;
    if (n < 1 || integerOf(slots[kSlotCount]) < n) fqJump(machine, kRuntimeFailure);
    Value argument = slots[kSlotFirstArgument + n - 1];
    if (argument.tag != tag) fqJump(machine, kRuntimeFailure);
    return argument;
}

} // namespace qel
