// Text into qel: native byte strings, system, script and UTF-16 text become STRING
// values, and single characters CHARACTER values, in the machine's accumulator.
//
// Encoded text is measured by a counting pass before it is converted, so the scratch
// space always fits the UTF-8 form, however much larger than the source that is (a
// Mac Roman byte can need three UTF-8 bytes).

#include <cstring>

#include "qel/heap.h"
#include "qel/objects.h"
#include "qel/records.h"
#include "qel/text.h"
#include "text/encodings.h"
#include "text/string_conversions_internal.h"
#include "text/unicode_arguments.h"

using namespace qel;
using namespace qel::text;

namespace qel::text {

ConversionScratch::ConversionScratch(Machine* machine, size_t bytes) : data(nullptr), size(bytes) {
    size_t freeStack = static_cast<size_t>(machine->stack - machine->stackLimit) * sizeof(Value);
    if (bytes <= freeStack) {
        data = reinterpret_cast<uint8_t*>(machine->stackLimit);
        return;
    }
    owned.reset(static_cast<uint8_t*>(std::malloc(bytes)));
    if (owned == nullptr) fqJump(machine, kRuntimeFailure);
    data = owned.get();
}

} // namespace qel::text

namespace {

// accumulator = a STRING of the bytes; the bytes must not lie in a movable heap object,
// since making the STRING may collect.
void makeString(Machine* machine, std::span<const uint8_t> bytes) {
    fqCreateString(machine, checkedCount(machine, bytes.size()), reinterpret_cast<const char*>(bytes.data()));
}

// Converts input to UTF-8 in scratch space sized by a counting pass; answers the text.
template <typename Convert>
std::span<const uint8_t> convertToScratch(Machine* machine, std::span<const uint8_t> input,
                                          const ConversionScratch& scratch, Convert convert) {
    ByteSink sink(scratch.bytes());
    raiseOnFailure(machine, convert(input, sink));
    return scratch.bytes().first(sink.total());
}

// UTF-8 bytes a conversion makes of input.
template <typename Convert>
size_t measure(Machine* machine, std::span<const uint8_t> input, Convert convert) {
    ByteSink counter;
    raiseOnFailure(machine, convert(input, counter));
    return counter.total();
}

// accumulator = a STRING of input converted to UTF-8.
template <typename Convert>
void makeConvertedString(Machine* machine, std::span<const uint8_t> input, Convert convert) {
    ConversionScratch scratch(machine, measure(machine, input, convert));
    makeString(machine, convertToScratch(machine, input, scratch, convert));
}

// accumulator = the CHARACTER input converts to; raises unless it makes exactly one.
template <typename Convert>
void makeConvertedCharacter(Machine* machine, std::span<const uint8_t> input, Convert convert) {
    ConversionScratch scratch(machine, measure(machine, input, convert));
    std::span<const uint8_t> text = convertToScratch(machine, input, scratch, convert);
    DecodedCharacter decoded = decodeUtf8(text);
    if (text.empty() || decoded.length != text.size()) fqJump(machine, kRuntimeFailure);
    machine->accumulator = makeValue(kTagCharacter, decoded.codePoint);
}

// The bytes of a NUL-terminated string.
std::span<const uint8_t> cStringBytes(Machine* machine, const char* text) {
    if (text == nullptr) fqJump(machine, kRuntimeFailure);
    return std::span(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

// The bytes behind the length byte of a length-prefixed string.
std::span<const uint8_t> pascalStringBytes(Machine* machine, const unsigned char* text) {
    if (text == nullptr) fqJump(machine, kRuntimeFailure);
    return std::span(text + 1, text[0]);
}

// A converter from the script's encoding to UTF-8.
auto fromScript(int16_t script) {
    return [script](std::span<const uint8_t> input, ByteSink& sink) {
        return convertScript(script, Direction::toUtf8, input, sink);
    };
}

} // namespace

extern "C" {

void fqFromCString(Machine* machine, const char* text) {
    makeString(machine, cStringBytes(machine, text));
}

void fqFromPascalString(Machine* machine, const unsigned char* text) {
    makeString(machine, pascalStringBytes(machine, text));
}

void fqFromString(Machine* machine, const char* data, int32_t length) {
    makeString(machine, checkedBytes(machine, data, length));
}

void fqFromScriptCString(Machine* machine, int16_t script, const char* text) {
    makeConvertedString(machine, cStringBytes(machine, text), fromScript(script));
}

void fqFromScriptPascalString(Machine* machine, int16_t script, const unsigned char* text) {
    makeConvertedString(machine, pascalStringBytes(machine, text), fromScript(script));
}

void fqFromScriptString(Machine* machine, int16_t script, const char* data, int32_t length) {
    makeConvertedString(machine, checkedBytes(machine, data, length), fromScript(script));
}

void fqFromSystemCString(Machine* machine, const char* text) {
    makeConvertedString(machine, cStringBytes(machine, text), convertSystem);
}

void fqFromSystemPascalString(Machine* machine, const unsigned char* text) {
    makeConvertedString(machine, pascalStringBytes(machine, text), convertSystem);
}

void fqFromSystemString(Machine* machine, const char* data, int32_t length) {
    makeConvertedString(machine, checkedBytes(machine, data, length), convertSystem);
}

void fqFromUnicodeString(Machine* machine, const uint16_t* units, int32_t count) {
    if (count < 0 || count > INT32_MAX / 2) fqJump(machine, kRuntimeFailure);
    auto input = checkedUnits<uint16_t>(machine, units, count * 2);
    ConversionScratch scratch(machine, countUtf16AsUtf8(input));
    ConversionResult result = utf16ToUtf8(input, scratch.bytes());
    raiseUnlessComplete(machine, result.status);
    makeString(machine, scratch.bytes().first(result.written));
}

void fqFromScriptCharacter(Machine* machine, int16_t script, const char* data, int32_t length) {
    makeConvertedCharacter(machine, checkedBytes(machine, data, length), fromScript(script));
}

void fqFromSystemCharacter(Machine* machine, const char* data, int32_t length) {
    makeConvertedCharacter(machine, checkedBytes(machine, data, length), convertSystem);
}

} // extern "C"
