// The Unicode conversions of the native interface: argument checks and raises around the
// converters of unicode.cpp. Lengths and capacities are in bytes.

#include "qel/text.h"
#include "text/unicode.h"
#include "text/unicode_arguments.h"

using namespace qel;
using namespace qel::text;

extern "C" {

// The order of checks matters to what a caller sees: units are validated first, then the buffer,
// and a conversion that did not complete raises before any count is returned. A returned value
// therefore stands for the whole input, never for a prefix of it.
int32_t fqUCS2ToUTF8(Machine* machine, const uint16_t* units, int32_t length, char* buffer,
                     int32_t capacity) {
    auto input = checkedUnits<uint16_t>(machine, units, length);
    ConversionResult result = utf16ToUtf8(input, checkedBuffer(machine, buffer, capacity));
    raiseUnlessComplete(machine, result.status);
    return checkedCount(machine, result.written);
}

int32_t fqUCS4ToUTF8(Machine* machine, const uint32_t* codePoints, int32_t length, char* buffer,
                     int32_t capacity) {
    // The cast only renames the element type: char32_t has the size and representation of a 32-bit
    // unsigned integer, so no value changes.
    auto input = checkedUnits<uint32_t>(machine, reinterpret_cast<const char32_t*>(codePoints), length);
    ConversionResult result = ucs4ToUtf8(input, checkedBuffer(machine, buffer, capacity));
    raiseUnlessComplete(machine, result.status);
    return checkedCount(machine, result.written);
}

int32_t fqUTF8ToUCS2(Machine* machine, const char* text, int32_t length, uint16_t* buffer, int32_t capacity) {
    // The checked capacity is in bytes and the division rounds down, so an odd last byte is never
    // written: 7 bytes give room for 3 units.
    auto output = std::span(buffer, checkedBuffer(machine, buffer, capacity).size() / sizeof(uint16_t));
    ConversionResult result = utf8ToUtf16(checkedBytes(machine, text, length), output);
    raiseUnlessComplete(machine, result.status);
    // Scaled before the check, so the range test applies to the byte figure that is returned: 3
    // units answer 6.
    return checkedCount(machine, result.written * sizeof(uint16_t));
}

int32_t fqUTF8ToUCS4(Machine* machine, const char* text, int32_t length, uint32_t* buffer, int32_t capacity) {
    // As in fqUTF8ToUCS2, only whole elements count: 10 bytes hold 2 code points, and filling both
    // answers 8.
    auto output = std::span(reinterpret_cast<char32_t*>(buffer),
                            checkedBuffer(machine, buffer, capacity).size() / sizeof(uint32_t));
    ConversionResult result = utf8ToUcs4(checkedBytes(machine, text, length), output);
    raiseUnlessComplete(machine, result.status);
    return checkedCount(machine, result.written * sizeof(uint32_t));
}

// The count is passed on unscaled, while fqUTF8ToUCS2 answers bytes; a buffer sized from it needs
// sizeof(uint16_t) bytes for each unit.
int32_t fqUTF8ToUCS2CharacterCount(Machine* machine, const char* text, int32_t length) {
    return checkedCount(machine, countUtf8AsUtf16(checkedBytes(machine, text, length)));
}

int32_t fqUTF8ToUCS4CharacterCount(Machine* machine, const char* text, int32_t length) {
    return checkedCount(machine, countUtf8AsUcs4(checkedBytes(machine, text, length)));
}

int32_t fqUCS2ToUTF8ByteCount(Machine* machine, const uint16_t* units, int32_t length) {
    return checkedCount(machine, countUtf16AsUtf8(checkedUnits<uint16_t>(machine, units, length)));
}

// A 32-bit value can lie outside what UTF-8 encodes, so this count carries a status, and one that
// did not complete raises instead of answering a partial figure.
int32_t fqUCS4ToUTF8ByteCount(Machine* machine, const uint32_t* codePoints, int32_t length) {
    auto input = checkedUnits<uint32_t>(machine, reinterpret_cast<const char32_t*>(codePoints), length);
    CountResult result = countUcs4AsUtf8(input);
    raiseUnlessComplete(machine, result.status);
    return checkedCount(machine, result.units);
}

} // extern "C"
