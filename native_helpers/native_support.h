// What the host natives share: arguments and fields checked for their tag, texts, QuickDraw
// values made from them, answers, vectors locked for direct access, and host objects
// stored in fields as handle-table ids.
//
// QuickDraw coordinates are signed 16-bit: a native takes the low 16 bits of each
// INTEGER, and sums wrap at 16 bits. A rectangle crosses from qel as four INTEGERs x, y,
// width and height: left x, top y, right x + width, bottom y + height. A colour is three
// INTEGERs 0 to 255, each shifted left by 8 into a 16-bit component (255 gives 0xFF00).
// Every reader raises kRuntimeFailure for a value of the wrong tag, and every copy out of
// the machine raises kOutOfMemory (12) when its buffer cannot be allocated.
//
// A BOOLEAN's payload is 0 or 1 when qel makes it, but natives may store other bits in it
// (the sound engine keeps a Boolean in the low 16 bits): readers take a BooleanTruth that
// says whether any payload but 0 is true or only gqTrue's payload is.
#pragma once

#include <toolbox/types.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qel/errors.h"
#include "qel/machine.h"
#include "qel/sends.h"
#include "qel/value.h"

namespace vessa {

// Raises a non-zero status (a toolbox result, a reader's code) as its own code.
inline void checkStatus(qel::Machine* machine, OSStatus status) {
    if (status != noErr) fqJump(machine, status);
}

// A callback that raises code in machine: for readers that know nothing of qel and report
// bad input by calling back (the callback does not return).
std::function<void()> failureRaiser(qel::Machine* machine, int32_t code = qel::kRuntimeFailure);

// A container (std::string, std::vector) of count zeroed elements; a failed allocation
// raises kOutOfMemory.
template <typename Container> Container buffer(qel::Machine* machine, std::size_t count) {
    try {
        return Container(count, typename Container::value_type{});
    } catch (const std::bad_alloc&) {
        fqJump(machine, qel::kOutOfMemory);
    }
}

// The running native's receiver (call slot 1; read it again after every send).
qel::Value selfOf(qel::Machine* machine);

// Runs a loader's body the way URL loaders report failures: a raise inside is stored as an
// INTEGER in self's field errorField (the loader's ERRORNUMBER), the machine's error is
// cleared and the native returns normally.
template <typename Body> void storingFailureIn(qel::Machine* machine, uint16_t errorField, Body&& body) {
    qel::fqProtect(machine, std::forward<Body>(body), [&](int32_t code) {
        qel::fqPutField(machine, selfOf(machine), errorField, qel::makeInteger(code));
        machine->error = 0;
    });
}

// ---- Arguments, fields and answers ----
// Argument n (1 first) of the running native, of any tag; kRuntimeFailure when absent.
qel::Value argumentAt(qel::Machine* machine, int n);
// Which BOOLEAN payloads read as true.
enum class BooleanTruth {
    nonZero,   // any payload but 0
    exactlyOne // only gqTrue's payload, 1
};

// The INTEGER field `id` of object.
int32_t integerField(qel::Machine* machine, qel::Value object, uint16_t id);
// The INTEGER field `id` of object, or nothing when it is NONE.
std::optional<int32_t> optionalIntegerField(qel::Machine* machine, qel::Value object, uint16_t id);
// The payload of object's BOOLEAN field `id`, as it is.
uint32_t booleanPayloadField(qel::Machine* machine, qel::Value object, uint16_t id);
// The BOOLEAN field `id` of object (and the same, nothing when it is NONE).
bool booleanField(qel::Machine* machine, qel::Value object, uint16_t id,
                  BooleanTruth truth = BooleanTruth::nonZero);
std::optional<bool> optionalBooleanField(qel::Machine* machine, qel::Value object, uint16_t id,
                                         BooleanTruth truth = BooleanTruth::nonZero);
// self's field `id` := INTEGER value.
void putIntegerField(qel::Machine* machine, uint16_t id, int32_t value);
// INTEGER, BOOLEAN and REAL argument n.
int32_t integerArgument(qel::Machine* machine, int n);
bool booleanArgument(qel::Machine* machine, int n, BooleanTruth truth = BooleanTruth::nonZero);
float realArgument(qel::Machine* machine, int n);
// The payload of BOOLEAN argument n, as it is.
uint32_t booleanPayloadArgument(qel::Machine* machine, int n);
// The INTEGER and BOOLEAN answers of message id sent to receiver with arguments.
int32_t integerAnswer(qel::Machine* machine, qel::Value receiver, uint16_t id,
                      std::initializer_list<qel::Value> arguments = {});
bool booleanAnswer(qel::Machine* machine, qel::Value receiver, uint16_t id,
                   BooleanTruth truth = BooleanTruth::nonZero);
// The UTF-8 text of a STRING value, however long; anything else raises kRuntimeFailure.
std::string stringText(qel::Machine* machine, qel::Value value);
// The text of STRING argument n.
std::string stringArgument(qel::Machine* machine, int n);
// The text of STRING argument n, or nothing when it is NONE.
std::optional<std::string> optionalStringArgument(qel::Machine* machine, int n);
// STRING argument n copied with its terminator into a buffer of size bytes, as the
// kernel's copy does: a text of size bytes or more raises kRuntimeFailure. The bytes
// answered stop at the first zero byte.
std::string boundedStringArgument(qel::Machine* machine, int n, int32_t size);
// The UTF-16 units of a STRING, in host order.
std::vector<uint16_t> stringUnits(qel::Machine* machine, qel::Value value);
// A new STRING of the bytes, taken as they are, or of UTF-16 units in host order.
qel::Value newString(qel::Machine* machine, std::span<const uint8_t> bytes);
qel::Value newStringOfUnits(qel::Machine* machine, std::span<const uint16_t> units);
// The native's answer: NONE, a BOOLEAN, an INTEGER, a REAL, or a new STRING of UTF-8 text
// or of bytes taken as they are.
void answerNone(qel::Machine* machine);
void answerBoolean(qel::Machine* machine, bool value);
void answerInteger(qel::Machine* machine, int32_t value);
void answerReal(qel::Machine* machine, float value);
void answerString(qel::Machine* machine, std::string_view text);
void answerBytes(qel::Machine* machine, std::span<const uint8_t> bytes);

// ---- QuickDraw values ----

// The low 16 bits of INTEGER argument n (QuickDraw coordinates, alert kinds and items).
SInt16 coordinateArgument(qel::Machine* machine, int n);
// The rectangle of the INTEGER arguments first to first + 3 (x, y, width, height).
Rect rectangleArguments(qel::Machine* machine, int first);
// The rectangle at (left, top), width wide and height high, each sum wrapping at 16 bits.
Rect rectangleAt(SInt16 left, SInt16 top, SInt16 width, SInt16 height);
// A QuickDraw component of a colour value 0 to 255 (kept to 16 bits).
UInt16 colourComponent(int32_t value);
// The colour of object's three INTEGER fields red, green and blue.
RGBColor colourOfFields(qel::Machine* machine, qel::Value object, uint16_t red, uint16_t green,
                        uint16_t blue);

// ---- Vectors and host objects ----

// The 4-byte elements of a vector (VECTOR, INTEGERS, REALS...), locked for the scope: the
// machine collects nothing until the lock ends, so the elements stay where they are.
// Anything but such a vector raises kRuntimeFailure.
class LockedVector {
  public:
    LockedVector(qel::Machine* machine, qel::Value vector);
    ~LockedVector();
    LockedVector(const LockedVector&) = delete;
    LockedVector& operator=(const LockedVector&) = delete;
    std::span<int32_t> elements() const { return elements_; }

  private:
    qel::Machine* machine_;
    std::span<int32_t> elements_;
};

// Registers object under kind and stores its id as a HANDLE in self's field `id`. When
// either step raises, the id is released again and the raise goes on: the object is then
// still the caller's to dispose of, and it is self's once this returns.
void storeHandleField(qel::Machine* machine, uint16_t id, uint32_t kind, void* object);
// The same with the id stored as a POINTER.
void storePointerField(qel::Machine* machine, uint16_t id, uint32_t kind, void* object);

// ---- Byte buffers of the memory loaders ----
// A memory loader's data is a block from the system allocator registered in the handle
// table as a buffer (qel::kBufferHandleKind) of its size, so KERNEL.LoadFileBuffer and the
// other readers of such POINTERs check what they read against it.

// Hands block (size bytes; std::free releases it) to self: its POINTER in field dataField,
// size as an INTEGER in sizeField. The block is self's once this returns; when a step
// raises, the block is freed, its id released and the raise goes on.
void storeBufferFields(qel::Machine* machine, char* block, int32_t size, uint16_t dataField,
                       uint16_t sizeField);
// Frees the buffer self's field dataField points to, releases its id and sets the field to
// NONE; anything but the POINTER of a live buffer raises kRuntimeFailure.
void freeBufferField(qel::Machine* machine, uint16_t dataField);

} // namespace vessa
