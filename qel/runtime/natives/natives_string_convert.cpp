// Natives of STRING that read a value of another class out of the text: booleans,
// numbers, characters, and classes, messages and programs by name.
//
// A text that holds no such value answers NONE; only text that is not well-formed UTF-8
// raises, in the conversions that decode it. Numbers are read in the C locale whatever
// the process locale is, so a saved "2.5" reads back as 2.5 everywhere.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "natives/natives_sequence.h"
#include "qel/names.h"
#include "text/unicode.h"

using namespace qel;
using namespace qel::natives;

namespace {

// Self's text; its NUL terminator lies right behind it.
std::span<const uint8_t> selfText(Machine* machine) {
    HeapHeader* header = byteObject(machine, slot(machine, kSlotSelf));
    return {reinterpret_cast<const uint8_t*>(dataOf(header)),
            static_cast<size_t>(stringLength(machine, header))};
}

// Self's text as a NUL-terminated C string (cut at an embedded NUL).
const char* selfCString(Machine* machine) {
    return reinterpret_cast<const char*>(selfText(machine).data());
}

// Skips white space the way a scanf conversion does.
const char* skipSpace(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return text;
}

// Reads a "%ld" number: white space, an optional sign, digits. Saturates at the 32-bit
// limits; false when no digit follows.
bool readInteger(const char*& text, int32_t& value) {
    const char* p = skipSpace(text);
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    int64_t magnitude = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        magnitude = std::min<int64_t>(magnitude * 10 + (*p - '0'), int64_t{1} << 32);
    int64_t signedValue = negative ? -magnitude : magnitude;
    value = static_cast<int32_t>(std::clamp<int64_t>(signedValue, INT32_MIN, INT32_MAX));
    text = p;
    return true;
}

// The one visible record a count of the highest visibility level found, or null.
template <typename Record> Record* onlyRecord(int32_t count, Record* record) {
    return count == 1 ? record : nullptr;
}

} // namespace

// true or false spelled in any letter case; NONE for other text.
void StringToBoolean(Machine* machine) {
    const char* text = selfCString(machine);
    size_t length = selfText(machine).size();
    Value result = gqVoid;
    if (length == 4 && fqCompareName(text, "true") == 0) result = gqTrue;
    if (length == 5 && fqCompareName(text, "false") == 0) result = gqFalse;
    answer(machine, result);
}

// The CHARACTER of a text of exactly one character; NONE otherwise.
void StringToCharacter(Machine* machine) {
    std::span<const uint8_t> text = selfText(machine);
    if (!text::isValidUtf8(text)) fail(machine);
    text::DecodedCharacter decoded = text::decodeUtf8(text);
    bool single = !text.empty() && decoded.length == text.size();
    answer(machine, single ? makeValue(kTagCharacter, decoded.codePoint) : gqVoid);
}

// A new CHARACTERS of the code points of the text.
void StringToCharacters(Machine* machine) {
    std::span<const uint8_t> text = selfText(machine);
    if (!text::isValidUtf8(text)) fail(machine);
    size_t count = text::countUtf8AsUcs4(text);
    if (count > static_cast<size_t>(INT32_MAX / 4)) fail(machine);
    fqCreateVector(machine, basicClassOf(machine, kClassCharacters), static_cast<int32_t>(count * 4),
                   nullptr);
    answer(machine, machine->accumulator);
    auto* codePoints = reinterpret_cast<char32_t*>(dataOf(headerOf(machine->accumulator)));
    text::utf8ToUcs4(selfText(machine), std::span<char32_t>(codePoints, count));
}

// A "%ld" number; NONE when the text does not begin with one.
void StringToInteger(Machine* machine) {
    const char* text = selfCString(machine);
    int32_t value = 0;
    answer(machine, readInteger(text, value) ? makeInteger(value) : gqVoid);
}

// A "%ld:%ld" rational: numerator x 65536 / denominator, truncated and saturated; a
// missing or zero denominator counts as 1. NONE when not even the numerator is there.
void StringToRational(Machine* machine) {
    const char* text = selfCString(machine);
    int32_t numerator = 0;
    if (!readInteger(text, numerator)) {
        answer(machine, gqVoid);
        return;
    }
    int32_t denominator = 0;
    if (*text == ':') {
        ++text;
        if (!readInteger(text, denominator)) denominator = 0;
    }
    if (denominator == 0) denominator = 1;
    double value = std::trunc(static_cast<double>(numerator) * 65536.0 / static_cast<double>(denominator));
    int32_t payload = static_cast<int32_t>(
        std::clamp(value, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
    answer(machine, makeValue(kTagRational, static_cast<uint32_t>(payload)));
}

// A "%f" number in single precision; NONE when the text does not begin with one.
void StringToReal(Machine* machine) {
    const char* text = skipSpace(selfCString(machine));
    if (*text == '+' && text[1] != '-') ++text;
    const char* end = text + std::strlen(text);
    float value = 0;
    std::from_chars_result read = std::from_chars(text, end, value, std::chars_format::general);
    if (read.ec == std::errc::result_out_of_range) {
        // Too large or too small for a float: the nearest float, as strtof gives.
        value = std::strtof(std::string(text, read.ptr).c_str(), nullptr);
    } else if (read.ec != std::errc{}) {
        answer(machine, gqVoid);
        return;
    }
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    answer(machine, makeValue(kTagReal, bits));
}

// Always NONE.
void StringToNone(Machine* machine) {
    answer(machine, gqVoid);
}

// The program of that name when exactly one is visible at the highest level; else NONE.
void StringToMachine(Machine* machine) {
    ProgramRecord* record = nullptr;
    int32_t count = fqCountPrograms(selfCString(machine), &record);
    record = onlyRecord(count, record);
    answer(machine, record != nullptr ? makeValue(kTagMachine, kernelOffset(record)) : gqVoid);
}

// The class of that name when exactly one is visible at the highest level; else NONE.
void StringToType(Machine* machine) {
    ClassRecord* record = nullptr;
    int32_t count = fqCountClasses(selfCString(machine), &record);
    record = onlyRecord(count, record);
    answer(machine, record != nullptr ? makeValue(kTagType, kernelOffset(record)) : gqVoid);
}

// The global message of that name; NONE when there is none.
void StringToMessage(Machine* machine) {
    MessageRecord* record = fqGetMessage(selfCString(machine), nullptr);
    answer(machine, record != nullptr ? makeValue(kTagMessage, kernelOffset(record)) : gqVoid);
}
