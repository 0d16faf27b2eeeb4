// One resource block of a resource file and the helpers that layout builders use to
// read its field lines and to write big-endian bytes.
#pragma once

#include "resources/resource_lexer.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolbox::resources {

// Reads a file named by a resource (a picture's PNG) relative to the resource file.
// Returns false and sets error (a short reason, without file or line) when it cannot.
using ResourceFileLoader =
    std::function<bool(std::string_view relativePath, std::vector<unsigned char>& bytes, std::string& error)>;

// A block between "resource 'TYPE' ID" and "end": its header and its field lines.
struct ResourceBlock {
    ResType type = 0;
    SInt16 id = 0;
    std::string name;
    int line = 0;                  // line of the "resource" header
    std::vector<SourceLine> lines; // field lines, each with at least one token
};

// ---- Reading fields. Each throws ParseFailure naming the line on a mistake. ----

// The line's first token as a keyword (a bare word).
std::string_view Keyword(const SourceLine& line);
// Requires exactly count tokens on the line, keyword included.
void ExpectTokenCount(const SourceLine& line, std::size_t count);
// Requires at least count tokens on the line, keyword included.
void ExpectAtLeastTokens(const SourceLine& line, std::size_t count);
// Token index as an integer between minimum and maximum (decimal or 0x hex, signed).
SInt64 NumberAt(const SourceLine& line, std::size_t index, SInt64 minimum, SInt64 maximum);
// Token index as a signed 16-bit number.
SInt16 Signed16At(const SourceLine& line, std::size_t index);
// Token index as a string of at most maximumBytes bytes.
const std::string& StringAt(const SourceLine& line, std::size_t index, std::size_t maximumBytes = 255);
// Token index as a bare word.
std::string_view WordAt(const SourceLine& line, std::size_t index);
// Tokens index .. index + 3 as a rectangle written top, left, bottom, right.
Rect RectAt(const SourceLine& line, std::size_t index);
// Throws "unknown field" for the line's keyword in a block of that type.
[[noreturn]] void UnknownField(const SourceLine& line, const ResourceBlock& block);
// Throws a failure for a field that occurs twice in one block.
[[noreturn]] void RepeatedField(const SourceLine& line);
// Throws a failure at the block's header line.
[[noreturn]] void BlockFailure(const ResourceBlock& block, std::string message);
// Single-valued fields "keyword VALUE" (or a lone "keyword" for flags): each reads the
// line into field and refuses a field that is already set.
void ReadSigned16Field(const SourceLine& line, std::optional<SInt16>& field);
void ReadReferenceField(const SourceLine& line, std::optional<SInt32>& field); // signed or unsigned 32-bit
void ReadStringField(const SourceLine& line, std::optional<std::string>& field);
void ReadRectField(const SourceLine& line, std::optional<Rect>& field);
void ReadFlagField(const SourceLine& line, std::optional<bool>& field, bool value);

// Spells a type code for messages: 'STR#'.
std::string DescribeType(ResType type);

// ---- Writing the layouts: big-endian, bounds-free appends. ----

// Accumulates a resource's bytes in big-endian order.
class ByteWriter {
  public:
    // Appends one byte.
    void Put8(unsigned value) { bytes_.push_back(static_cast<unsigned char>(value)); }
    // Appends a 16-bit number, high byte first.
    void Put16(unsigned value);
    // Appends a 32-bit number, high byte first.
    void Put32(UInt32 value);
    // Appends a rectangle as top, left, bottom, right.
    void PutRect(const Rect& rect);
    // Appends a length byte and the bytes of text (at most 255, checked by the readers).
    void PutPascalString(std::string_view text);
    // Appends a zero byte when the size is odd, so the next field starts on a word.
    void AlignToWord();
    // Size so far.
    std::size_t Size() const { return bytes_.size(); }
    // Hands the bytes over.
    std::vector<unsigned char> Take() { return std::move(bytes_); }

  private:
    std::vector<unsigned char> bytes_;
};

} // namespace toolbox::resources
