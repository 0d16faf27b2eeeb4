// Text out of qel: the accumulator's STRING or CHARACTER written into a native's buffer
// as plain bytes, system, script or UTF-16 text; the space each form needs; and the
// locks that keep a string or vector in place while a native reads it.
//
// Nothing here allocates, so the accumulator's bytes stay where they are while they are
// converted.

#include <algorithm>
#include <cstring>

#include "programs/machines_internal.h"
#include "qel/heap.h"
#include "qel/records.h"
#include "qel/text.h"
#include "text/encodings.h"
#include "text/string_conversions_internal.h"
#include "text/unicode_arguments.h"

using namespace qel;
using namespace qel::text;

namespace {

// A length byte holds at most this many bytes of text.
constexpr size_t kLongestPascalText = 255;

// The heap object in the accumulator whose class is one of the kernel's basic classes
// first to last; raises kRuntimeFailure for anything else.
HeapHeader* accumulatorObject(Machine* machine, int first, int last) {
    Value value = machine->accumulator;
    if (value.tag != kTagObject || value.payload == 0) fqJump(machine, kRuntimeFailure);
    if (gqKernel == nullptr || gqKernel->basicClasses == nullptr) fqJump(machine, kRuntimeFailure);
    HeapHeader* header = headerOf(value);
    for (int number = first; number <= last; ++number)
        if (header->objectClass == gqKernel->basicClasses[number]) return header;
    fqJump(machine, kRuntimeFailure);
}

// The code point in the accumulator, which must be a CHARACTER.
char32_t accumulatorCharacter(Machine* machine) {
    if (machine->accumulator.tag != kTagCharacter) fqJump(machine, kRuntimeFailure);
    return machine->accumulator.payload;
}

// The buffer of a NUL-terminated or length-prefixed result: size bytes, at least one.
std::span<uint8_t> prefixedBuffer(Machine* machine, void* buffer, int32_t size) {
    std::span<uint8_t> out = checkedBuffer(machine, buffer, size);
    if (out.empty()) fqJump(machine, kRuntimeFailure);
    return out;
}

// Writes the converted accumulator text into buffer and a NUL behind it.
template <typename Convert> int32_t toCString(Machine* machine, char* buffer, int32_t size, Convert convert) {
    std::span<uint8_t> out = prefixedBuffer(machine, buffer, size);
    ByteSink sink(out.first(out.size() - 1));
    raiseOnFailure(machine, convert(accumulatorString(machine), sink));
    out[sink.total()] = 0;
    return checkedCount(machine, sink.total() + 1);
}

// Writes a length byte and the converted accumulator text behind it; text longer than a
// length byte can count raises like text that does not fit the buffer.
template <typename Convert>
int32_t toPascalString(Machine* machine, unsigned char* buffer, int32_t size, Convert convert) {
    std::span<uint8_t> out = prefixedBuffer(machine, buffer, size);
    ByteSink sink(out.subspan(1, std::min(out.size() - 1, kLongestPascalText)));
    raiseOnFailure(machine, convert(accumulatorString(machine), sink));
    out[0] = static_cast<uint8_t>(sink.total());
    return checkedCount(machine, sink.total() + 1);
}

// Writes the converted accumulator text into buffer.
template <typename Convert> int32_t toString(Machine* machine, char* buffer, int32_t size, Convert convert) {
    ByteSink sink(checkedBuffer(machine, buffer, size));
    raiseOnFailure(machine, convert(accumulatorString(machine), sink));
    return checkedCount(machine, sink.total());
}

// Bytes the converted accumulator text needs.
template <typename Convert> int32_t convertedSize(Machine* machine, Convert convert) {
    ByteSink counter;
    raiseOnFailure(machine, convert(accumulatorString(machine), counter));
    return checkedCount(machine, counter.total());
}

// Writes the accumulator's CHARACTER, converted, into buffer.
template <typename Convert>
int32_t toCharacter(Machine* machine, char* buffer, int32_t size, Convert convert) {
    std::span<uint8_t> out = checkedBuffer(machine, buffer, size);
    uint8_t utf8[kLongestUtf8Sequence];
    size_t length = encodeUtf8(accumulatorCharacter(machine), utf8);
    if (length == 0) fqJump(machine, kRuntimeFailure);
    uint8_t converted[16];
    ByteSink sink{std::span(converted)};
    raiseOnFailure(machine, convert(std::span<const uint8_t>(utf8, length), sink));
    if (sink.total() > out.size()) fqJump(machine, kRuntimeFailure);
    std::memcpy(out.data(), converted, sink.total());
    return checkedCount(machine, sink.total());
}

// The bytes as they are.
LegacyStatus copyBytes(std::span<const uint8_t> input, ByteSink& sink) {
    return convertSystem(input, sink);
}

// A converter from UTF-8 to the script's encoding.
auto toScript(int16_t script) {
    return [script](std::span<const uint8_t> input, ByteSink& sink) {
        return convertScript(script, Direction::fromUtf8, input, sink);
    };
}

} // namespace

namespace qel::text {

std::span<const uint8_t> accumulatorString(Machine* machine) {
    HeapHeader* header = accumulatorObject(machine, kClassString, kClassString);
    if (header->dataSize == 0) fqJump(machine, kRuntimeFailure);
    return std::span(reinterpret_cast<const uint8_t*>(dataOf(header)), header->dataSize - 1);
}

} // namespace qel::text

extern "C" {

int32_t fqToCString(Machine* machine, char* buffer, int32_t size) {
    return toCString(machine, buffer, size, copyBytes);
}

int32_t fqToPascalString(Machine* machine, unsigned char* buffer, int32_t size) {
    return toPascalString(machine, buffer, size, copyBytes);
}

int32_t fqToString(Machine* machine, char* buffer, int32_t size) {
    return toString(machine, buffer, size, copyBytes);
}

int32_t fqToScriptCString(Machine* machine, int16_t script, char* buffer, int32_t size) {
    return toCString(machine, buffer, size, toScript(script));
}

int32_t fqToScriptPascalString(Machine* machine, int16_t script, unsigned char* buffer, int32_t size) {
    return toPascalString(machine, buffer, size, toScript(script));
}

int32_t fqToScriptString(Machine* machine, int16_t script, char* buffer, int32_t size) {
    return toString(machine, buffer, size, toScript(script));
}

int32_t fqToSystemCString(Machine* machine, char* buffer, int32_t size) {
    return toCString(machine, buffer, size, convertSystem);
}

int32_t fqToSystemPascalString(Machine* machine, unsigned char* buffer, int32_t size) {
    return toPascalString(machine, buffer, size, convertSystem);
}

int32_t fqToSystemString(Machine* machine, char* buffer, int32_t size) {
    return toString(machine, buffer, size, convertSystem);
}

int32_t fqToUnicodeString(Machine* machine, uint16_t* buffer, int32_t capacity) {
    if (capacity < 0 || capacity > INT32_MAX / 2) fqJump(machine, kRuntimeFailure);
    auto output = std::span(buffer, checkedBuffer(machine, buffer, capacity * 2).size() / 2);
    ConversionResult result = utf8ToUtf16(accumulatorString(machine), output);
    raiseUnlessComplete(machine, result.status);
    return checkedCount(machine, result.written);
}

int32_t fqToScriptCharacter(Machine* machine, int16_t script, char* buffer, int32_t size) {
    return toCharacter(machine, buffer, size, toScript(script));
}

int32_t fqToSystemCharacter(Machine* machine, char* buffer, int32_t size) {
    return toCharacter(machine, buffer, size, convertSystem);
}

int32_t fqToStringSize(Machine* machine) {
    return checkedCount(machine, accumulatorString(machine).size());
}

int32_t fqToScriptStringSize(Machine* machine, int16_t script) {
    return convertedSize(machine, toScript(script));
}

int32_t fqToSystemStringSize(Machine* machine) {
    return convertedSize(machine, convertSystem);
}

int32_t fqToUnicodeStringSize(Machine* machine) {
    return checkedCount(machine, countUtf8AsUtf16(accumulatorString(machine)));
}

char* fqLockString(Machine* machine) {
    auto* text = const_cast<char*>(reinterpret_cast<const char*>(accumulatorString(machine).data()));
    lowerCollectCount(machine);
    return text;
}

void fqUnlockString(Machine* machine) {
    raiseCollectCount(machine);
}

void* fqLockVector(Machine* machine) {
    HeapHeader* header = accumulatorObject(machine, kClassVector, kClassReals);
    lowerCollectCount(machine);
    return dataOf(header);
}

void fqUnlockVector(Machine* machine) {
    raiseCollectCount(machine);
}

} // extern "C"
