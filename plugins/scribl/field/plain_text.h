// Plain text as a field receives it: line ends folded to CR, and the test that tells
// UTF-8 text from bytes of an older encoding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scribl {

// The kind of the last line end of a text.
enum class LineEnd {
    None,  // the text has no line end
    CrLf,  // CR LF, or a lone LF
    LoneCr // a CR with no LF after it
};

struct FoldedText {
    size_t kept;     // bytes left at the start of the buffer
    LineEnd lastEnd; // kind of the last line end seen
};

// Rewrites count bytes in place: each CR LF pair and each lone LF becomes one CR (a lone
// CR stays). Answers the bytes kept and the kind of the last line end.
FoldedText foldLineEnds(uint8_t* bytes, size_t count);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
// beyond U+10FFFF).
bool isUtf8(const uint8_t* bytes, size_t count);

} // namespace scribl
