// Natives of GENERATOR that write literals in the forms the qel lexer reads back.
//
// Every value is written so that compiling the text gives the same value again: strings
// and characters escape quotes, backslashes and every byte outside printable ASCII as
// \$XX; rationals are written as their raw 16.16 payload over 65536; reals with six
// decimals (a NaN or an infinity has no literal and is refused rather than written as
// text that would not compile). Numbers are formatted without the C library's locale.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "natives/natives_generator.h"
#include "natives/natives_sequence.h"

using namespace qel;
using namespace qel::natives;

namespace {

// Argument 1, which must carry tag.
Value taggedArgument(Machine* machine, int32_t tag) {
    requireArguments(machine, 1);
    Value value = argument(machine, 1);
    if (value.tag != tag) fail(machine);
    return value;
}

// The text of the STRING argument i (valid until the next allocation).
std::string_view stringArgument(Machine* machine, int i) {
    requireArguments(machine, i);
    HeapHeader* header = byteObject(machine, argument(machine, i));
    return {dataOf(header), static_cast<size_t>(stringLength(machine, header))};
}

// "\$" and two upper-case hexadecimal digits of a byte.
void appendByteEscape(std::string& out, uint8_t byte) {
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\$%2.2X", byte);
    out += escape;
}

// A decimal 32-bit integer.
std::string decimal(int32_t n) {
    return std::to_string(n);
}

} // namespace

namespace qel::natives {

// The character literal of a code point.
std::string characterLiteral(uint32_t c) {
    if (c == '\'') return "'\\''";
    if (c == '\\') return "'\\\\'";
    if (c >= 32 && c <= 126) return std::string{'\'', static_cast<char>(c), '\''};
    char literal[16];
    int digits = c <= 0xFF ? 2 : c <= 0xFFFF ? 4 : 8;
    std::snprintf(literal, sizeof literal, "'\\$%0*X'", digits, c);
    return literal;
}

// The string literal of some bytes.
std::string stringLiteral(std::string_view bytes) {
    std::string out = "\"";
    for (char ch : bytes) {
        auto byte = static_cast<uint8_t>(ch);
        if (byte == '"')
            out += "\\\"";
        else if (byte == '\\')
            out += "\\\\";
        else if (byte < 32 || byte > 126)
            appendByteEscape(out, byte);
        else
            out += ch;
    }
    return out + "\"";
}

// "O_", the name in upper case with every byte that is not a letter or digit as "_",
// "_" and the number; a negative number is written as "N" and its magnitude, so the
// whole stays one identifier.
std::string identifierText(std::string_view name, int32_t number) {
    std::string out = "O_";
    for (char ch : name) {
        if (ch >= 'a' && ch <= 'z')
            out += static_cast<char>(ch - 'a' + 'A');
        else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
            out += ch;
        else
            out += '_';
    }
    out += '_';
    if (number < 0) out += 'N';
    uint32_t magnitude = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    return out + std::to_string(magnitude);
}

// The real literal of a finite float: its value with six decimals.
std::string realLiteral(float value) {
    char text[64];
    std::to_chars_result written =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6);
    return std::string(text, written.ptr);
}

} // namespace qel::natives

// "void".
void GeneratorEchoNone(Machine* machine) {
    writeGeneratorText(machine, "void");
    answer(machine, gqVoid);
}

// "true" or "false".
void GeneratorEchoBoolean(Machine* machine) {
    writeGeneratorText(machine, taggedArgument(machine, kTagBoolean).payload != 0 ? "true" : "false");
    answer(machine, gqVoid);
}

// The INTEGER in decimal.
void GeneratorEchoInteger(Machine* machine) {
    writeGeneratorText(machine, decimal(integerOf(taggedArgument(machine, kTagInteger))));
    answer(machine, gqVoid);
}

// The RATIONAL as its raw payload over 65536, which the lexer reads back exactly.
void GeneratorEchoRational(Machine* machine) {
    writeGeneratorText(machine, decimal(integerOf(taggedArgument(machine, kTagRational))) + ":65536");
    answer(machine, gqVoid);
}

// The REAL with six decimals; a NaN or an infinity raises.
void GeneratorEchoReal(Machine* machine) {
    uint32_t bits = taggedArgument(machine, kTagReal).payload;
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) fail(machine);
    writeGeneratorText(machine, realLiteral(value));
    answer(machine, gqVoid);
}

// A character literal.
void GeneratorEchoCharacter(Machine* machine) {
    writeGeneratorText(machine, characterLiteral(taggedArgument(machine, kTagCharacter).payload));
    answer(machine, gqVoid);
}

// A string literal.
void GeneratorEchoString(Machine* machine) {
    writeGeneratorText(machine, stringLiteral(stringArgument(machine, 1)));
    answer(machine, gqVoid);
}

// An identifier made of a name and a number.
void GeneratorEchoIdentifier(Machine* machine) {
    int32_t number = integerArgument(machine, 2);
    writeGeneratorText(machine, identifierText(stringArgument(machine, 1), number));
    answer(machine, gqVoid);
}

// The text as it is.
void GeneratorEchoText(Machine* machine) {
    std::string text(stringArgument(machine, 1));
    writeGeneratorText(machine, text);
    answer(machine, gqVoid);
}
