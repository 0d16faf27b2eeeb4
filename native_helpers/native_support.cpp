// What the host natives share (see native_support.h).
#include "native_support.h"

#include <bit>
#include <cstdlib>

#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/heap.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace vessa {

qel::Value selfOf(qel::Machine* machine) {
    return machine->frame->slots[qel::kSlotSelf];
}

// The count slot is checked before the argument slot is read. With two arguments, n = 2 reads
// kSlotFirstArgument + 1, while n = 3 raises; n = 0 raises too, since it would name the slot
// before the first argument.
qel::Value argumentAt(qel::Machine* machine, int n) {
    qel::Value* slots = machine->frame->slots;
    if (n < 1 || qel::integerOf(slots[qel::kSlotCount]) < n) fqJump(machine, qel::kRuntimeFailure);
    return slots[qel::kSlotFirstArgument + n - 1];
}

std::function<void()> failureRaiser(qel::Machine* machine, int32_t code) {
    // The callback keeps the machine's address, not a copy, so it must not be called after the
    // machine is gone.
    return [machine, code] { fqJump(machine, code); };
}

namespace {

// The two readings differ only for payloads other than 0 and 1: a payload of 2 is true under
// nonZero and false under exactlyOne.
bool isTrue(uint32_t payload, BooleanTruth truth) {
    return truth == BooleanTruth::nonZero ? payload != 0 : payload == gqTrue.payload;
}

} // namespace

// fqGetField leaves the field in the accumulator, where fqVerify checks its tag and integerOf then
// reads it. Nothing that changes the accumulator may come between these steps.
int32_t integerField(qel::Machine* machine, qel::Value object, uint16_t id) {
    qel::fqGetField(machine, object, id);
    fqVerify(machine, qel::kTagInteger);
    return qel::integerOf(machine->accumulator);
}

std::optional<int32_t> optionalIntegerField(qel::Machine* machine, qel::Value object, uint16_t id) {
    // NONE has to be recognised before fqVerify, which would raise for it as for any other tag
    // that is not INTEGER.
    if (qel::fqGetField(machine, object, id).tag == qel::kTagNone) return std::nullopt;
    fqVerify(machine, qel::kTagInteger);
    return qel::integerOf(machine->accumulator);
}

uint32_t booleanPayloadField(qel::Machine* machine, qel::Value object, uint16_t id) {
    qel::fqGetField(machine, object, id);
    fqVerify(machine, qel::kTagBoolean);
    return machine->accumulator.payload;
}

bool booleanField(qel::Machine* machine, qel::Value object, uint16_t id, BooleanTruth truth) {
    return isTrue(booleanPayloadField(machine, object, id), truth);
}

std::optional<bool> optionalBooleanField(qel::Machine* machine, qel::Value object, uint16_t id,
                                         BooleanTruth truth) {
    if (qel::fqGetField(machine, object, id).tag == qel::kTagNone) return std::nullopt;
    fqVerify(machine, qel::kTagBoolean);
    return isTrue(machine->accumulator.payload, truth);
}

void putIntegerField(qel::Machine* machine, uint16_t id, int32_t value) {
    qel::fqPutField(machine, selfOf(machine), id, qel::makeInteger(value));
}

int32_t integerArgument(qel::Machine* machine, int n) {
    return qel::integerOf(qel::fqArgument(machine, n, qel::kTagInteger));
}

uint32_t booleanPayloadArgument(qel::Machine* machine, int n) {
    return qel::fqArgument(machine, n, qel::kTagBoolean).payload;
}

bool booleanArgument(qel::Machine* machine, int n, BooleanTruth truth) {
    return isTrue(booleanPayloadArgument(machine, n), truth);
}

int32_t integerAnswer(qel::Machine* machine, qel::Value receiver, uint16_t id,
                      std::initializer_list<qel::Value> arguments) {
    return qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, id, receiver, arguments));
}

bool booleanAnswer(qel::Machine* machine, qel::Value receiver, uint16_t id, BooleanTruth truth) {
    return isTrue(qel::fqSendFor(machine, qel::kTagBoolean, id, receiver).payload, truth);
}

float realArgument(qel::Machine* machine, int n) {
    // The payload holds the bits of the float, so they are reinterpreted rather than converted:
    // 0x3F800000 reads as 1.0.
    return std::bit_cast<float>(qel::fqArgument(machine, n, qel::kTagReal).payload);
}

std::string stringText(qel::Machine* machine, qel::Value value) {
    // The accumulator carries the string to both calls below: the first measures it, the second
    // fills a buffer of exactly that size.
    machine->accumulator = value;
    int32_t size = fqToStringSize(machine);
    auto text = buffer<std::string>(machine, static_cast<std::size_t>(size));
    fqToString(machine, text.data(), size);
    return text;
}

std::string stringArgument(qel::Machine* machine, int n) {
    return stringText(machine, argumentAt(machine, n));
}

std::optional<std::string> optionalStringArgument(qel::Machine* machine, int n) {
    // Only an argument passed as NONE gives nothing; one that was not passed at all still raises
    // in argumentAt.
    if (argumentAt(machine, n).tag == qel::kTagNone) return std::nullopt;
    return stringArgument(machine, n);
}

std::string boundedStringArgument(qel::Machine* machine, int n, int32_t size) {
    auto copy = buffer<std::string>(machine, static_cast<std::size_t>(size));
    machine->accumulator = argumentAt(machine, n);
    fqToCString(machine, copy.data(), size);
    // Cuts the buffer at the terminator that fqToCString copied with the text: "abc" in a buffer
    // of 8 bytes is found to end at 3, and the five bytes after it are dropped.
    copy.resize(copy.find('\0'));
    return copy;
}

std::vector<uint16_t> stringUnits(qel::Machine* machine, qel::Value value) {
    machine->accumulator = value;
    int32_t count = fqToUnicodeStringSize(machine);
    if (count == 0) return {};
    auto units = buffer<std::vector<uint16_t>>(machine, static_cast<std::size_t>(count));
    // Set again so that the copy does not depend on what the size call left in the accumulator.
    machine->accumulator = value;
    fqToUnicodeString(machine, units.data(), count);
    return units;
}

qel::Value newString(qel::Machine* machine, std::span<const uint8_t> bytes) {
    // The length is passed along with the bytes, so they need no terminator. The new string is
    // left in the accumulator, from which it is returned.
    fqFromString(machine, reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    return machine->accumulator;
}

qel::Value newStringOfUnits(qel::Machine* machine, std::span<const uint16_t> units) {
    fqFromUnicodeString(machine, units.data(), static_cast<int32_t>(units.size()));
    return machine->accumulator;
}

void answerInteger(qel::Machine* machine, int32_t value) {
    qel::fqAnswer(machine, qel::makeInteger(value));
}

void answerReal(qel::Machine* machine, float value) {
    qel::fqAnswer(machine, qel::makeValue(qel::kTagReal, std::bit_cast<uint32_t>(value)));
}

void answerString(qel::Machine* machine, std::string_view text) {
    answerBytes(machine, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void answerBytes(qel::Machine* machine, std::span<const uint8_t> bytes) {
    qel::fqAnswer(machine, newString(machine, bytes));
}

void answerNone(qel::Machine* machine) {
    qel::fqAnswer(machine, gqVoid);
}

void answerBoolean(qel::Machine* machine, bool value) {
    // Answers one of the two shared values, so the result reads the same under either
    // BooleanTruth.
    qel::fqAnswer(machine, value ? gqTrue : gqFalse);
}

SInt16 coordinateArgument(qel::Machine* machine, int n) {
    // Keeps the low 16 bits without a range check: 70000 (0x11170) becomes 4464 (0x1170).
    return static_cast<SInt16>(qel::fqArgument(machine, n, qel::kTagInteger).payload);
}

Rect rectangleArguments(qel::Machine* machine, int first) {
    SInt16 x = coordinateArgument(machine, first), y = coordinateArgument(machine, first + 1);
    SInt16 width = coordinateArgument(machine, first + 2), height = coordinateArgument(machine, first + 3);
    return rectangleAt(x, y, width, height);
}

Rect rectangleAt(SInt16 left, SInt16 top, SInt16 width, SInt16 height) {
    // Adds the unsigned forms and cuts the sum back to 16 bits, so an edge past the range wraps
    // instead of being clamped: 32760 + 10 gives -32766.
    auto wrap = [](SInt16 a, SInt16 b) {
        return static_cast<SInt16>(static_cast<UInt16>(a) + static_cast<UInt16>(b));
    };
    // A Rect lists top, left, bottom, right, not x before y: left 10, top 20, width 100 and height
    // 50 give {20, 10, 70, 110}.
    return Rect{top, left, wrap(top, height), wrap(left, width)};
}

UInt16 colourComponent(int32_t value) {
    // The shift is done unsigned and the result cut to 16 bits, so bits above the low eight are
    // lost: 128 gives 0x8000, but 256 gives 0.
    return static_cast<UInt16>(static_cast<uint32_t>(value) << 8);
}

RGBColor colourOfFields(qel::Machine* machine, qel::Value object, uint16_t red, uint16_t green,
                        uint16_t blue) {
    // Braces evaluate their items from left to right, so the fields are read in the order red,
    // green, blue, and each read is done with the accumulator before the next one starts.
    return RGBColor{colourComponent(integerField(machine, object, red)),
                    colourComponent(integerField(machine, object, green)),
                    colourComponent(integerField(machine, object, blue))};
}

LockedVector::LockedVector(qel::Machine* machine, qel::Value vector) : machine_(machine) {
    machine->accumulator = vector;
    // The lock comes before the header is read, so a value that is not such a vector raises here
    // and headerOf is not reached. dataSize counts bytes: 12 bytes make 3 elements.
    auto* first = static_cast<int32_t*>(fqLockVector(machine));
    elements_ = std::span<int32_t>(first, qel::headerOf(vector)->dataSize / 4);
}

// Runs only for an object whose constructor finished, so a lock that raised is not followed by an
// unlock.
LockedVector::~LockedVector() {
    fqUnlockVector(machine_);
}

namespace {

void storeIdField(qel::Machine* machine, uint16_t id, uint32_t kind, void* object, qel::ValueTag tag) {
    // Registered outside the protected part: if this raises, there is no id yet to release. If
    // storing the field raises, the handler releases the id and raises the same code again,
    // leaving object itself untouched.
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

void storeBufferFields(qel::Machine* machine, char* block, int32_t size, uint16_t dataField,
                       uint16_t sizeField) {
    // 0 stands for "not registered yet" and tells the failure handler whether there is an id to
    // release. Registration is inside the protected part here, unlike in storeIdField, because the
    // block must be freed even when registering it fails.
    uint32_t id = 0;
    qel::fqProtect(
        machine,
        [&] {
            id = fqRegisterBuffer(machine, block, static_cast<uint32_t>(size));
            qel::fqPutField(machine, selfOf(machine), dataField, qel::makeValue(qel::kTagPointer, id));
            qel::fqPutField(machine, selfOf(machine), sizeField, qel::makeInteger(size));
        },
        [&](int32_t code) {
            // The id goes before the memory, so the handle table does not name a block that has
            // already been freed.
            if (id != 0) fqReleaseHandle(machine, id, qel::kBufferHandleKind);
            std::free(block);
            fqJump(machine, code);
        });
}

void freeBufferField(qel::Machine* machine, uint16_t dataField) {
    qel::Value data = qel::fqGetField(machine, selfOf(machine), dataField);
    if (data.tag != qel::kTagPointer) fqJump(machine, qel::kRuntimeFailure);
    // The look-up must precede the release, because the block's address can only be had while its
    // id is still registered.
    void* block = fqLookupBuffer(machine, data.payload, nullptr);
    fqReleaseHandle(machine, data.payload, qel::kBufferHandleKind);
    std::free(block);
    // With the field at NONE, a second call stops at the tag check above instead of freeing the
    // block again.
    qel::fqPutField(machine, selfOf(machine), dataField, gqVoid);
}

} // namespace vessa
