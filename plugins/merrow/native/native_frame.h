// What the plug-in's natives share: their definition (MERROW_NATIVE), arguments checked
// for their tag, texts copied out of STRINGs, answers, fields, and buffers whose
// allocation failure raises the kernel's out-of-memory code (12).
//
// Heap objects move when a send collects: a native keeps them in its call slots and reads
// self and its arguments again after every send.
#pragma once

#include <bit>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "qel/errors.h"
#include "qel/machine.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "qel/value.h"

// A native of the plug-in: QEL_NATIVE with the entry hook of test builds in front, which
// reports the native's name to the program when it defines ostrelNativeEntered (so a test
// sees which native a selector reached).
#define MERROW_NATIVE(name)                                                                                  \
    static void name##Body(qel::Machine* machine);                                                           \
    QEL_NATIVE(name) {                                                                                       \
        merrow::noteEntry(#name);                                                                            \
        name##Body(machine);                                                                                 \
    }                                                                                                        \
    static void name##Body(qel::Machine* machine)

namespace merrow {

#if OSTREL_NATIVE_ENTRY_HOOK
// Reports the native entered to the program's ostrelNativeEntered, when it has one.
void noteEntry(const char* native);
#else
inline void noteEntry(const char*) {}
#endif

// ---- Arguments ----

// The receiver (call slot 1).
inline qel::Value selfOf(qel::Machine* machine) {
    return machine->frame->slots[qel::kSlotSelf];
}
// Argument n (1 first) of any tag; kRuntimeFailure when the call has fewer.
inline qel::Value argumentAt(qel::Machine* machine, int n) {
    qel::Value* slots = machine->frame->slots;
    if (n < 1 || qel::integerOf(slots[qel::kSlotCount]) < n) fqJump(machine, qel::kRuntimeFailure);
    return slots[qel::kSlotFirstArgument + n - 1];
}
inline int32_t integerArgument(qel::Machine* machine, int n) {
    return qel::integerOf(qel::fqArgument(machine, n, qel::kTagInteger));
}
// The low 16 bits of INTEGER argument n (QuickDraw coordinates, alert kinds and items).
inline int16_t shortArgument(qel::Machine* machine, int n) {
    return static_cast<int16_t>(static_cast<uint32_t>(integerArgument(machine, n)) & 0xFFFF);
}
inline bool booleanArgument(qel::Machine* machine, int n) {
    return qel::fqArgument(machine, n, qel::kTagBoolean).payload != 0;
}
inline float realArgument(qel::Machine* machine, int n) {
    return std::bit_cast<float>(qel::fqArgument(machine, n, qel::kTagReal).payload);
}

// The bytes of a STRING (any other value raises kRuntimeFailure).
std::string stringBytes(qel::Machine* machine, qel::Value value);
inline std::string stringArgument(qel::Machine* machine, int n) {
    return stringBytes(machine, argumentAt(machine, n));
}
// STRING argument n copied with its terminator into a buffer of size bytes, as the
// kernel's copy does: a text of size bytes or more raises kRuntimeFailure. The bytes
// answered stop at the first zero byte.
std::string boundedStringArgument(qel::Machine* machine, int n, int32_t size);
// The UTF-16 units of a STRING, in host order.
std::vector<uint16_t> stringUnits(qel::Machine* machine, qel::Value value);

// ---- Answers and fields ----

inline void answerNone(qel::Machine* machine) {
    qel::fqAnswer(machine, gqVoid);
}
inline void answerBoolean(qel::Machine* machine, bool value) {
    qel::fqAnswer(machine, value ? gqTrue : gqFalse);
}
inline void answerInteger(qel::Machine* machine, int32_t value) {
    qel::fqAnswer(machine, qel::makeInteger(value));
}
inline void answerReal(qel::Machine* machine, float value) {
    qel::fqAnswer(machine, qel::makeValue(qel::kTagReal, std::bit_cast<uint32_t>(value)));
}
// A new STRING of the bytes, taken as they are.
qel::Value newString(qel::Machine* machine, std::span<const uint8_t> bytes);
void answerBytes(qel::Machine* machine, std::span<const uint8_t> bytes);
// A new STRING of UTF-16 units in host order.
qel::Value newStringOfUnits(qel::Machine* machine, std::span<const uint16_t> units);
// Field id of self := INTEGER value.
void putIntegerField(qel::Machine* machine, uint16_t id, int32_t value);
// The BOOLEAN answer of message id sent to self without arguments.
bool askSelf(qel::Machine* machine, uint16_t id);

// ---- Buffers ----

// A container (std::string, std::vector) of count zeroed elements; a failed allocation
// raises 12.
template <typename Container> Container buffer(qel::Machine* machine, std::size_t count) {
    try {
        return Container(count, typename Container::value_type{});
    } catch (const std::bad_alloc&) {
        fqJump(machine, qel::kOutOfMemory);
    }
}

} // namespace merrow
