// Line-end folding and the UTF-8 test.
#include "field/plain_text.h"

namespace scribl {

// Prepares incoming bytes in two passes that takeText runs in order: foldLineEnds shortens the
// text in place, then isUtf8 judges just the bytes kept. lastEnd outlives the folding because the
// original line ends can no longer be told apart afterwards, and the caller's choice of conversion
// depends on them.
FoldedText foldLineEnds(uint8_t* bytes, size_t count) {
    constexpr uint8_t kCR = 0x0D, kLF = 0x0A;
    FoldedText result{0, LineEnd::None};
    for (size_t index = 0; index < count; ++index) {
        uint8_t byte = bytes[index];
        if (byte == kCR && index + 1 < count && bytes[index + 1] == kLF) {
            result.lastEnd = LineEnd::CrLf;
            // Skips the LF; byte still holds the CR stored below.
            ++index;
        } else if (byte == kLF) {
            result.lastEnd = LineEnd::CrLf;
            byte = kCR;
        } else if (byte == kCR) {
            result.lastEnd = LineEnd::LoneCr;
        }
        // kept never passes index, so no unread byte is overwritten: A CR LF B becomes A CR B,
        // kept 3.
        bytes[result.kept++] = byte;
    }
    return result;
}

bool isUtf8(const uint8_t* bytes, size_t count) {
    size_t index = 0;
    while (index < count) {
        uint8_t lead = bytes[index];
        if (lead < 0x80) {
            ++index;
            continue;
        }
        size_t length;
        char32_t codePoint;
        char32_t smallest;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, codePoint = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, codePoint = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, codePoint = lead & 0x07, smallest = 0x10000;
        } else {
            return false;
        }
        if (count - index < length) return false;
        for (size_t next = 1; next < length; ++next) {
            uint8_t trail = bytes[index + next];
            if ((trail & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (trail & 0x3F);
        }
        // Rejects C0 80, for example: it decodes to 0, below the 0x80 a two-byte form must reach.
        if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        index += length;
    }
    return true;
}

} // namespace scribl
