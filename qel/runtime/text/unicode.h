// Unicode forms: UTF-8, UTF-16 and UCS-4, converted without a machine.
//
// Every STRING holds UTF-8 and every CHARACTER one code point, so these converters sit
// under all text that enters or leaves qel. They follow RFC 3629: sequences of at most
// four bytes, code points up to U+10FFFF, no encoded surrogates.
//
// Decoding never fails on bad input. A byte that cannot start a sequence, and the longest
// prefix of a sequence that cannot be completed (a missing continuation byte, an
// over-long form, an encoded surrogate, a value above U+10FFFF, the end of the input),
// each decode as one U+FFFD, and decoding resumes at the first byte that did not belong
// to that prefix. So an invalid byte never swallows the character behind it. UTF-16 is
// decoded the same way: a lone surrogate becomes U+FFFD.
//
// UCS-4 input comes from CHARACTER values and vectors, which qel code makes; a value that
// is not a Unicode scalar value (a surrogate or anything above U+10FFFF) is refused
// rather than encoded into text that no decoder would accept.
//
// The converters write into caller buffers of a fixed capacity and report when the
// output does not fit; counting functions answer the exact space needed first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qel::text {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kLargestCodePoint = 0x10FFFF;
constexpr size_t kLongestUtf8Sequence = 4;

// How a conversion ended.
enum class ConversionStatus {
    complete,        // all input converted
    outputFull,      // the next character did not fit into the rest of the output
    invalidInput,    // a UCS-4 value that is not a scalar value
    misalignedInput, // a byte length that is not a whole number of units
};

// Outcome of a conversion: the status and how many output units were written.
struct ConversionResult {
    ConversionStatus status;
    size_t written; // output units (bytes, 16-bit units or code points) written before it stopped
};

// Outcome of a count: the status (complete or invalidInput) and the output units needed.
struct CountResult {
    ConversionStatus status;
    size_t units;
};

// One character decoded from the front of some text.
struct DecodedCharacter {
    char32_t codePoint; // the character, or kReplacementCharacter for an invalid prefix
    size_t length;      // input units it consumed; at least 1 unless the input was empty
    bool valid;         // false when codePoint replaced an invalid prefix
};

// True for the code points UTF-8 and UTF-16 can carry: not a surrogate, at most U+10FFFF.
constexpr bool isScalarValue(char32_t c) {
    return c <= kLargestCodePoint && (c < 0xD800 || c > 0xDFFF);
}

// Bytes the UTF-8 form of a scalar value takes (1 to 4); 0 for any other value.
size_t utf8Length(char32_t c);
// Writes the UTF-8 form of c into out (room for kLongestUtf8Sequence bytes); answers its
// length, or 0 (nothing written) when c is not a scalar value.
size_t encodeUtf8(char32_t c, uint8_t* out);
// Decodes the character at the front of text (see the file comment for invalid input).
DecodedCharacter decodeUtf8(std::span<const uint8_t> text);
// Decodes the character at the front of UTF-16 units; a lone surrogate gives U+FFFD.
DecodedCharacter decodeUtf16(std::span<const uint16_t> units);

// UTF-8 to code points; invalid input gives U+FFFD.
ConversionResult utf8ToUcs4(std::span<const uint8_t> text, std::span<char32_t> out);
// UTF-8 to UTF-16; characters above U+FFFF become surrogate pairs.
ConversionResult utf8ToUtf16(std::span<const uint8_t> text, std::span<uint16_t> out);
// UTF-16 to UTF-8; a surrogate pair becomes one four-byte sequence.
ConversionResult utf16ToUtf8(std::span<const uint16_t> units, std::span<uint8_t> out);
// Code points to UTF-8; stops with invalidInput at a value that is not a scalar value.
ConversionResult ucs4ToUtf8(std::span<const char32_t> codePoints, std::span<uint8_t> out);

// True when text holds only well-formed UTF-8, for callers that refuse bad text instead
// of reading it with replacements.
bool isValidUtf8(std::span<const uint8_t> text);

// Code points utf8ToUcs4 makes of text.
size_t countUtf8AsUcs4(std::span<const uint8_t> text);
// 16-bit units utf8ToUtf16 makes of text.
size_t countUtf8AsUtf16(std::span<const uint8_t> text);
// Bytes utf16ToUtf8 makes of units.
size_t countUtf16AsUtf8(std::span<const uint16_t> units);
// Bytes ucs4ToUtf8 makes of codePoints, or invalidInput.
CountResult countUcs4AsUtf8(std::span<const char32_t> codePoints);

} // namespace qel::text
