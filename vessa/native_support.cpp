// What the host natives share (see native_support.h).
#include "native_support.h"

#include <bit>

#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/heap.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace vessa {

qel::Value selfOf(qel::Machine* machine) {
    return machine->frame->slots[qel::kSlotSelf];
}

// The count is checked before the slot is read, so with two arguments n = 3 raises instead of
// reading past them. The value's tag is left to the caller.
qel::Value argumentAt(qel::Machine* machine, int n) {
    qel::Value* slots = machine->frame->slots;
    if (n < 1 || qel::integerOf(slots[qel::kSlotCount]) < n) fqJump(machine, qel::kRuntimeFailure);
    return slots[qel::kSlotFirstArgument + n - 1];
}

// fqGetField leaves the field in the accumulator, where fqVerify checks its tag before it is read,
// so whatever the accumulator held before is lost.
int32_t integerField(qel::Machine* machine, qel::Value object, uint16_t id) {
    qel::fqGetField(machine, object, id);
    fqVerify(machine, qel::kTagInteger);
    return qel::integerOf(machine->accumulator);
}

int32_t integerArgument(qel::Machine* machine, int n) {
    return qel::integerOf(qel::fqArgument(machine, n, qel::kTagInteger));
}

bool booleanArgument(qel::Machine* machine, int n) {
    return qel::fqArgument(machine, n, qel::kTagBoolean).payload != 0;
}

float realArgument(qel::Machine* machine, int n) {
    return std::bit_cast<float>(qel::fqArgument(machine, n, qel::kTagReal).payload);
}

// Both conversions work on the accumulator: the first gives the size for the buffer, the second
// fills it. Nothing may change the accumulator between them.
std::string stringText(qel::Machine* machine, qel::Value value) {
    machine->accumulator = value;
    int32_t size = fqToStringSize(machine);
    std::string text(static_cast<std::size_t>(size), '\0');
    fqToString(machine, text.data(), size);
    return text;
}

std::string stringArgument(qel::Machine* machine, int n) {
    return stringText(machine, argumentAt(machine, n));
}

// Only an argument present as NONE gives nullopt; one left out raises in argumentAt before its tag
// is looked at.
std::optional<std::string> optionalStringArgument(qel::Machine* machine, int n) {
    if (argumentAt(machine, n).tag == qel::kTagNone) return std::nullopt;
    return stringArgument(machine, n);
}

void answerInteger(qel::Machine* machine, int32_t value) {
    qel::fqAnswer(machine, qel::makeInteger(value));
}

void answerReal(qel::Machine* machine, float value) {
    qel::fqAnswer(machine, qel::makeValue(qel::kTagReal, std::bit_cast<uint32_t>(value)));
}

// The length is passed along, so text needs no terminating zero. The new STRING arrives in the
// accumulator and is answered from there.
void answerString(qel::Machine* machine, std::string_view text) {
    fqFromString(machine, text.data(), static_cast<int32_t>(text.size()));
    qel::fqAnswer(machine, machine->accumulator);
}

void answerNone(qel::Machine* machine) {
    qel::fqAnswer(machine, gqVoid);
}

void answerBoolean(qel::Machine* machine, bool value) {
    qel::fqAnswer(machine, value ? gqTrue : gqFalse);
}

// Keeps the low 16 bits and raises nothing for a large INTEGER: 40000 becomes -25536.
SInt16 coordinateArgument(qel::Machine* machine, int n) {
    return static_cast<SInt16>(qel::fqArgument(machine, n, qel::kTagInteger).payload);
}

Rect rectangleArguments(qel::Machine* machine, int first) {
    SInt16 x = coordinateArgument(machine, first), y = coordinateArgument(machine, first + 1);
    SInt16 width = coordinateArgument(machine, first + 2), height = coordinateArgument(machine, first + 3);
    return rectangleAt(x, y, width, height);
}

// Far edges wrap modulo 2^16 through unsigned addition: left 32767 with width 1 gives right
// -32768. Rect takes its fields as top, left, bottom, right, unlike the parameters.
Rect rectangleAt(SInt16 left, SInt16 top, SInt16 width, SInt16 height) {
    auto wrap = [](SInt16 a, SInt16 b) {
        return static_cast<SInt16>(static_cast<UInt16>(a) + static_cast<UInt16>(b));
    };
    return Rect{top, left, wrap(top, height), wrap(left, width)};
}

// The low byte becomes the high byte: 255 gives 65280 and 256 gives 0. The shift is unsigned, so a
// negative value is cut the same way.
UInt16 colourComponent(int32_t value) {
    return static_cast<UInt16>(static_cast<uint32_t>(value) << 8);
}

RGBColor colourOfFields(qel::Machine* machine, qel::Value object, uint16_t red, uint16_t green,
                        uint16_t blue) {
    return RGBColor{colourComponent(integerField(machine, object, red)),
                    colourComponent(integerField(machine, object, green)),
                    colourComponent(integerField(machine, object, blue))};
}

// fqLockVector takes its vector from the accumulator. dataSize is in bytes, so 12 gives a span of
// 3 elements, to be used only while this object lives.
LockedVector::LockedVector(qel::Machine* machine, qel::Value vector) : machine_(machine) {
    machine->accumulator = vector;
    auto* first = static_cast<int32_t*>(fqLockVector(machine));
    elements_ = std::span<int32_t>(first, qel::headerOf(vector)->dataSize / 4);
}

LockedVector::~LockedVector() {
    fqUnlockVector(machine_);
}

namespace {

// The handle is registered first, then its id is put into self's field under protection. If that
// raises, the handle is released before the same code is raised again, so no registration stays
// behind without a field naming it.
void storeIdField(qel::Machine* machine, uint16_t id, uint32_t kind, void* object, qel::ValueTag tag) {
    uint32_t handle = fqRegisterHandle(machine, kind, object);
    qel::fqProtect(
        machine, [&] { qel::fqPutField(machine, selfOf(machine), id, qel::makeValue(tag, handle)); },
        [&](int32_t code) {
            fqReleaseHandle(machine, handle, kind);
            fqJump(machine, code);
        });
}

} // namespace

void storeHandleField(qel::Machine* machine, uint16_t id, uint32_t kind, void* object) {
    storeIdField(machine, id, kind, object, qel::kTagHandle);
}

void storePointerField(qel::Machine* machine, uint16_t id, uint32_t kind, void* object) {
    storeIdField(machine, id, kind, object, qel::kTagPointer);
}

} // namespace vessa
