// UTF-8 and UTF-16, one character at a time, for every part of the system that reads
// names and text from outside: file names, layer names in image files, drawn text.
//
// Decoding follows RFC 3629: at most four bytes, code points up to U+10FFFF, no encoded
// surrogates, no over-long forms. It never fails; it says whether the character was
// valid, so each caller keeps its own policy for bad input (a U+FFFD, a byte read in a
// legacy encoding, or a refusal). An invalid UTF-8 prefix is a byte that cannot start a
// sequence, or the longest start of a sequence that cannot be completed (a missing
// continuation byte, an over-long form, a surrogate, a value above U+10FFFF, the end of
// the input); its length is where decoding should resume for a caller that replaces it,
// so an invalid byte never swallows the character behind it. In UTF-16 a lone surrogate
// is an invalid prefix of one unit.
#pragma once

#include <cstddef>
#include <span>

#include <toolbox/types.h>

namespace toolbox::text {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr std::size_t kLongestUtf8Sequence = 4;

// One character decoded from the front of some text.
struct DecodedCharacter {
    char32_t codePoint; // the character, or kReplacementCharacter for an invalid prefix
    std::size_t length; // input units (bytes or 16-bit units) it took; 0 only for empty input
    bool valid;         // false when codePoint stands for an invalid prefix
};

// True for the code points UTF-8 and UTF-16 can carry: not a surrogate, at most U+10FFFF.
constexpr bool IsScalarValue(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// The UTF-8 character at the front of bytes.
TOOLBOX_API DecodedCharacter DecodeUtf8(std::span<const unsigned char> bytes);
// The UTF-16 character at the front of units (a surrogate pair is one character).
TOOLBOX_API DecodedCharacter DecodeUtf16(std::span<const UInt16> units);
// Writes the UTF-8 form of c into out (room for kLongestUtf8Sequence bytes) and answers
// its length; a value that is not a scalar value is written as U+FFFD.
TOOLBOX_API std::size_t EncodeUtf8(char32_t c, unsigned char* out);

} // namespace toolbox::text
