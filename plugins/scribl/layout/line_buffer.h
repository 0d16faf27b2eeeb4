// The line buffer: the field's text broken into lines, each a 16-byte header and its
// 16-byte runs, ended by a terminator header (run count -1). Big-endian.
//
//   header: top s32, ascent s16, descent s16, leading s8, alignment u8, left edge s16,
//           width s16, run count s16
//   run:    text offset s32, style word s32, then by the style word
//           text (>= 0):    byte length s32, justification extra 16.16
//           tab gap (-1):   gap width s16, leader count u8, leader character u8, 0 s32
//           picture (<= -2): width s16, height s16, alignment code s16, top from baseline s16
//
// Layout builds lines as Line values and writes them with writeLine, which saturates the
// narrow fields; readers walk the stored form with LineWalker, which keeps every read
// inside the buffer and fails when a record would leave it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <span>
#include <vector>

namespace scribl::lines {

// What a reader does when a stored buffer is malformed: natives raise kRuntimeFailure. It
// must not return; failWith makes sure.
using Failure = std::function<void()>;
[[noreturn]] inline void failWith(const Failure& fail) {
    fail();
    std::abort();
}

inline constexpr size_t kHeaderSize = 16, kRunSize = 16;
inline constexpr int32_t kTabStyle = -1;
inline constexpr uint8_t kJustified = 0, kLeft = 0x10, kRight = 0x20, kCentre = 0x30, kEndsAtTab = 0x40;

struct Run {
    int32_t offset = 0;
    int32_t style = 0;
    int32_t length = 0; // text run: bytes in this line
    int32_t extra = 0;  // text run: justification extra (16.16)
    int32_t width = 0;  // picture or tab gap run
    int32_t height = 0; // picture run
    int32_t code = 0;   // picture run: alignment code
    int32_t top = 0;    // picture run: top relative to the baseline
    bool isText() const { return style >= 0; }
    bool isTab() const { return style == kTabStyle; }
    bool isPicture() const { return style <= -2; }
};

struct Line {
    int32_t top = 0;
    int32_t ascent = 0, descent = 0, leading = 0;
    uint8_t alignment = 0;
    int32_t left = 0, width = 0;
    std::vector<Run> runs;
    int32_t bottom() const { return top + ascent + descent + leading; }
};

// Appends the stored form of line (or the terminator with top when terminator).
void writeLine(std::vector<uint8_t>& out, const Line& line);
void writeTerminator(std::vector<uint8_t>& out, int32_t top);

// One stored header and its runs, read from the buffer.
struct StoredLine {
    size_t at = 0; // byte position of the header
    int32_t top = 0;
    int16_t ascent = 0, descent = 0;
    int8_t leading = 0;
    uint8_t alignment = 0;
    int16_t left = 0, width = 0;
    int16_t runCount = 0; // negative on the terminator
    bool terminator() const { return runCount < 0; }
    int32_t bottom() const { return top + ascent + descent + leading; }
};

// Reads the stored run index of line; the record lies inside the buffer (checked by the walker).
Run storedRun(std::span<const uint8_t> buffer, const StoredLine& line, int index);

// Walks the stored lines from the first.
class LineWalker {
  public:
    LineWalker(Failure fail, std::span<const uint8_t> buffer) : fail_(std::move(fail)), buffer_(buffer) {}
    // The line at position at; fails when its header or runs leave the buffer.
    StoredLine read(size_t at) const;
    // The line after line (line must not be the terminator).
    StoredLine next(const StoredLine& line) const {
        return read(line.at + kHeaderSize + kRunSize * size_t(line.runCount));
    }
    // The first offset of the line's text (its first run's offset), or fallback for a line without runs.
    int32_t firstOffset(const StoredLine& line, int32_t fallback) const;
    std::span<const uint8_t> buffer() const { return buffer_; }

  private:
    Failure fail_;
    std::span<const uint8_t> buffer_;
};

// The end of a run: its offset + its length, or + 1 for a tab gap or picture run.
inline int32_t runEnd(const Run& run) {
    return run.isText() ? run.offset + run.length : run.offset + 1;
}

} // namespace scribl::lines
