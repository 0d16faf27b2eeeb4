// Field readers and the big-endian byte writer shared by the layout builders.
#include "resources/resource_block.h"

#include <limits>

namespace toolbox::resources {

namespace {

// Numbers beyond this magnitude are refused before any range check could overflow.
constexpr SInt64 kLargestMagnitude = SInt64{1} << 40;

// Parses a bare token as a signed decimal or 0x-hexadecimal integer; false if it is not one.
bool ParseInteger(std::string_view text, SInt64& value) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    SInt64 magnitude = 0;
    for (char character : text) {
        int digit;
        if (character >= '0' && character <= '9')
            digit = character - '0';
        else if (base == 16 && character >= 'a' && character <= 'f')
            digit = character - 'a' + 10;
        else if (base == 16 && character >= 'A' && character <= 'F')
            digit = character - 'A' + 10;
        else
            return false;
        magnitude = magnitude * base + digit;
        if (magnitude > kLargestMagnitude) return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

// The token at index, or a failure saying what is missing.
const Token& TokenAt(const SourceLine& line, std::size_t index, const char* wanted) {
    if (index >= line.tokens.size())
        throw ParseFailure{line.number, std::string("missing ") + wanted + " after '" +
                                            std::string(line.tokens[0].text) + "'"};
    return line.tokens[index];
}

} // namespace

// The line's first token as a keyword.
std::string_view Keyword(const SourceLine& line) {
    const Token& token = line.tokens.at(0);
    if (token.kind != TokenKind::Bare)
        throw ParseFailure{line.number, "a line starts with a field name, not " + DescribeToken(token)};
    return token.text;
}

// Requires exactly count tokens on the line.
void ExpectTokenCount(const SourceLine& line, std::size_t count) {
    if (line.tokens.size() < count) TokenAt(line, line.tokens.size(), "a value");
    if (line.tokens.size() > count)
        throw ParseFailure{line.number, "unexpected " + DescribeToken(line.tokens[count]) + " after '" +
                                            line.tokens[0].text + "'"};
}

// Requires at least count tokens on the line.
void ExpectAtLeastTokens(const SourceLine& line, std::size_t count) {
    if (line.tokens.size() < count) TokenAt(line, line.tokens.size(), "a value");
}

// Token index as an integer in [minimum, maximum].
SInt64 NumberAt(const SourceLine& line, std::size_t index, SInt64 minimum, SInt64 maximum) {
    const Token& token = TokenAt(line, index, "a number");
    SInt64 value = 0;
    if (token.kind != TokenKind::Bare || !ParseInteger(token.text, value))
        throw ParseFailure{line.number, "expected a number, found " + DescribeToken(token)};
    if (value < minimum || value > maximum)
        throw ParseFailure{line.number, "number " + token.text + " is outside " + std::to_string(minimum) +
                                            " to " + std::to_string(maximum)};
    return value;
}

// Token index as a signed 16-bit number.
SInt16 Signed16At(const SourceLine& line, std::size_t index) {
    return static_cast<SInt16>(
        NumberAt(line, index, std::numeric_limits<SInt16>::min(), std::numeric_limits<SInt16>::max()));
}

// Token index as a string of at most maximumBytes bytes.
const std::string& StringAt(const SourceLine& line, std::size_t index, std::size_t maximumBytes) {
    const Token& token = TokenAt(line, index, "a string");
    if (token.kind != TokenKind::String)
        throw ParseFailure{line.number, "expected a string, found " + DescribeToken(token)};
    if (token.text.size() > maximumBytes)
        throw ParseFailure{line.number, "string of " + std::to_string(token.text.size()) +
                                            " bytes is longer than " + std::to_string(maximumBytes)};
    return token.text;
}

// Token index as a bare word.
std::string_view WordAt(const SourceLine& line, std::size_t index) {
    const Token& token = TokenAt(line, index, "a word");
    if (token.kind != TokenKind::Bare)
        throw ParseFailure{line.number, "expected a word, found " + DescribeToken(token)};
    return token.text;
}

// Tokens index .. index + 3 as a rectangle.
Rect RectAt(const SourceLine& line, std::size_t index) {
    Rect rect;
    rect.top = Signed16At(line, index);
    rect.left = Signed16At(line, index + 1);
    rect.bottom = Signed16At(line, index + 2);
    rect.right = Signed16At(line, index + 3);
    return rect;
}

// Reads "keyword NUMBER" as a signed 16-bit field.
void ReadSigned16Field(const SourceLine& line, std::optional<SInt16>& field) {
    if (field) RepeatedField(line);
    ExpectTokenCount(line, 2);
    field = Signed16At(line, 1);
}

// Reads "keyword NUMBER" as a 32-bit reference constant, written signed or unsigned.
void ReadReferenceField(const SourceLine& line, std::optional<SInt32>& field) {
    if (field) RepeatedField(line);
    ExpectTokenCount(line, 2);
    field = static_cast<SInt32>(NumberAt(line, 1, INT32_MIN, UINT32_MAX));
}

// Reads "keyword STRING".
void ReadStringField(const SourceLine& line, std::optional<std::string>& field) {
    if (field) RepeatedField(line);
    ExpectTokenCount(line, 2);
    field = StringAt(line, 1);
}

// Reads "keyword TOP LEFT BOTTOM RIGHT".
void ReadRectField(const SourceLine& line, std::optional<Rect>& field) {
    if (field) RepeatedField(line);
    ExpectTokenCount(line, 5);
    field = RectAt(line, 1);
}

// Reads a lone "keyword" as a flag of the given value.
void ReadFlagField(const SourceLine& line, std::optional<bool>& field, bool value) {
    if (field) RepeatedField(line);
    ExpectTokenCount(line, 1);
    field = value;
}

// Throws "unknown field".
void UnknownField(const SourceLine& line, const ResourceBlock& block) {
    throw ParseFailure{line.number, "unknown field " + DescribeToken(line.tokens[0]) + " in a " +
                                        DescribeType(block.type) + " resource"};
}

// Throws a failure for a repeated field.
void RepeatedField(const SourceLine& line) {
    throw ParseFailure{line.number, "field " + DescribeToken(line.tokens[0]) + " given twice"};
}

// Throws a failure at the block's header.
void BlockFailure(const ResourceBlock& block, std::string message) {
    throw ParseFailure{block.line,
                       DescribeType(block.type) + " " + std::to_string(block.id) + ": " + message};
}

// Spells a type code for messages.
std::string DescribeType(ResType type) {
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned char character = static_cast<unsigned char>(type >> shift);
        text.push_back(character >= 0x20 && character < 0x7F ? static_cast<char>(character) : '?');
    }
    return text + "'";
}

// Appends a 16-bit number, high byte first.
void ByteWriter::Put16(unsigned value) {
    Put8(value >> 8);
    Put8(value);
}

// Appends a 32-bit number, high byte first.
void ByteWriter::Put32(UInt32 value) {
    Put16(value >> 16);
    Put16(value & 0xFFFF);
}

// Appends a rectangle as top, left, bottom, right.
void ByteWriter::PutRect(const Rect& rect) {
    Put16(static_cast<UInt16>(rect.top));
    Put16(static_cast<UInt16>(rect.left));
    Put16(static_cast<UInt16>(rect.bottom));
    Put16(static_cast<UInt16>(rect.right));
}

// Appends a length-prefixed string.
void ByteWriter::PutPascalString(std::string_view text) {
    Put8(static_cast<unsigned>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

// Pads to an even size.
void ByteWriter::AlignToWord() {
    if (bytes_.size() % 2 != 0) Put8(0);
}

} // namespace toolbox::resources
