// Reading a native's arguments and fields, and writing its answer, in the one way every
// host native uses.
//
// Arguments are counted from 1 (call slot 3 holds argument 1). A missing argument or one
// of the wrong tag raises kRuntimeFailure, as does a field of the wrong tag. STRING text
// is read through the kernel's conversions, which raise for anything but a STRING. Self
// is re-read from its call slot at every use, because a send may move it.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qel/errors.h"
#include "qel/heap.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace vessa {

// Self: call slot 1.
inline qel::Value self(qel::Machine* machine) {
    return machine->frame->slots[qel::kSlotSelf];
}

inline int32_t integerArgument(qel::Machine* machine, int n) {
    return qel::integerOf(qel::fqArgument(machine, n, qel::kTagInteger));
}
inline bool booleanArgument(qel::Machine* machine, int n) {
    return qel::fqArgument(machine, n, qel::kTagBoolean).payload != 0;
}
inline float realArgument(qel::Machine* machine, int n) {
    return std::bit_cast<float>(qel::fqArgument(machine, n, qel::kTagReal).payload);
}

// The text of a STRING value.
inline std::string stringText(qel::Machine* machine, qel::Value value) {
    machine->accumulator = value;
    int32_t size = fqToStringSize(machine);
    std::string text(static_cast<std::size_t>(size), '\0');
    fqToString(machine, text.data(), size);
    return text;
}

// The text of STRING argument n.
inline std::string stringArgument(qel::Machine* machine, int n) {
    int32_t count = qel::integerOf(machine->frame->slots[qel::kSlotCount]);
    if (n < 1 || count < n) fqJump(machine, qel::kRuntimeFailure);
    return stringText(machine, machine->frame->slots[qel::kSlotFirstArgument + n - 1]);
}

// The text of argument n, or nothing when it is NONE or left out.
inline std::optional<std::string> optionalStringArgument(qel::Machine* machine, int n) {
    int32_t count = qel::integerOf(machine->frame->slots[qel::kSlotCount]);
    if (n < 1 || count < n || machine->frame->slots[qel::kSlotFirstArgument + n - 1].tag == qel::kTagNone)
        return std::nullopt;
    return stringArgument(machine, n);
}

inline void answerInteger(qel::Machine* machine, int32_t value) {
    qel::fqAnswer(machine, qel::makeInteger(value));
}
inline void answerBoolean(qel::Machine* machine, bool value) {
    qel::fqAnswer(machine, qel::makeBoolean(value));
}
inline void answerReal(qel::Machine* machine, float value) {
    qel::fqAnswer(machine, qel::makeValue(qel::kTagReal, std::bit_cast<uint32_t>(value)));
}
// A new STRING of text (bytes as they are: the system encoding is UTF-8).
inline void answerString(qel::Machine* machine, std::string_view text) {
    fqFromString(machine, text.data(), static_cast<int32_t>(text.size()));
    qel::fqAnswer(machine, machine->accumulator);
}

// Field id of object, which must hold an INTEGER.
inline int32_t integerField(qel::Machine* machine, qel::Value object, uint16_t id) {
    qel::fqGetField(machine, object, id);
    fqVerify(machine, qel::kTagInteger);
    return qel::integerOf(machine->accumulator);
}

} // namespace vessa
