// Writing and walking the line buffer.
#include "layout/line_buffer.h"

#include <toolbox/types.h>

#include <algorithm>
#include <limits>

namespace scribl::lines {

namespace {

// Packs lines into the big-endian records of the line buffer and unpacks them again. Writing
// appends a header and its runs to a growing byte vector, with numbers too large for their field
// clamped, and a terminator header closes the list. On the way back, read checks that a header and
// its runs fit; storedRun and firstOffset rely on that check. Both directions spell out the same
// byte positions, so a change to one needs the matching change in the other.
template <typename T> T saturate(int64_t value) {
    return static_cast<T>(
        std::clamp<int64_t>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// Clamping keeps the sign: 40000 is stored as 32767, where plain truncation would give -25536.
void put16(uint8_t* at, int64_t value) {
    WriteBigEndian16(at, static_cast<UInt16>(saturate<int16_t>(value)));
}
void put32(uint8_t* at, int64_t value) {
    WriteBigEndian32(at, static_cast<UInt32>(saturate<int32_t>(value)));
}

// A null line means the terminator: bytes 4 to 13 then keep the zeros its caller filled in.
void writeHeader(uint8_t* at, int32_t top, const Line* line, int32_t runCount) {
    put32(at, top);
    if (line != nullptr) {
        put16(at + 4, line->ascent);
        put16(at + 6, line->descent);
        at[8] = static_cast<uint8_t>(saturate<int8_t>(line->leading));
        at[9] = line->alignment;
        put16(at + 10, line->left);
        put16(at + 12, line->width);
    }
    put16(at + 14, runCount);
}

} // namespace

void writeLine(std::vector<uint8_t>& out, const Line& line) {
    // Kept as an index because the resize may move the storage; pointers are taken only
    // afterwards.
    size_t at = out.size();
    out.resize(at + kHeaderSize + kRunSize * line.runs.size(), 0);
    writeHeader(out.data() + at, line.top, &line, static_cast<int32_t>(line.runs.size()));
    uint8_t* run = out.data() + at + kHeaderSize;
    for (const Run& r : line.runs) {
        put32(run, r.offset);
        put32(run + 4, r.style);
        if (r.isText()) {
            put32(run + 8, r.length);
            put32(run + 12, r.extra);
        } else if (r.isTab()) {
            put16(run + 8, r.width);
            run[10] = 0;    // leader count
            run[11] = 0x20; // leader character
        } else {
            put16(run + 8, r.width);
            put16(run + 10, r.height);
            put16(run + 12, r.code);
            put16(run + 14, r.top);
        }
        run += kRunSize;
    }
}

void writeTerminator(std::vector<uint8_t>& out, int32_t top) {
    size_t at = out.size();
    out.resize(at + kHeaderSize, 0);
    writeHeader(out.data() + at, top, nullptr, -1);
}

StoredLine LineWalker::read(size_t at) const {
    // The first test keeps the unsigned subtraction in the second from wrapping.
    if (at > buffer_.size() || buffer_.size() - at < kHeaderSize) failWith(fail_);
    const uint8_t* header = buffer_.data() + at;
    StoredLine line;
    line.at = at;
    line.top = ReadBigEndianSigned32(header);
    line.ascent = ReadBigEndianSigned16(header + 4);
    line.descent = ReadBigEndianSigned16(header + 6);
    line.leading = static_cast<int8_t>(header[8]);
    line.alignment = header[9];
    line.left = ReadBigEndianSigned16(header + 10);
    line.width = ReadBigEndianSigned16(header + 12);
    line.runCount = ReadBigEndianSigned16(header + 14);
    // With 40 bytes left after the header two runs fit, so a count of 3 fails.
    if (line.runCount > 0 && (buffer_.size() - at - kHeaderSize) / kRunSize < size_t(line.runCount))
        failWith(fail_);
    return line;
}

// Makes no bounds check of its own: line must come from read on this same buffer, and index must
// lie below its run count.
Run storedRun(std::span<const uint8_t> buffer, const StoredLine& line, int index) {
    const uint8_t* at = buffer.data() + line.at + kHeaderSize + kRunSize * size_t(index);
    Run run;
    run.offset = ReadBigEndianSigned32(at);
    run.style = ReadBigEndianSigned32(at + 4);
    if (run.isText()) {
        run.length = ReadBigEndianSigned32(at + 8);
        run.extra = ReadBigEndianSigned32(at + 12);
    } else {
        run.width = ReadBigEndianSigned16(at + 8);
        if (run.isPicture()) {
            run.height = ReadBigEndianSigned16(at + 10);
            run.code = ReadBigEndianSigned16(at + 12);
            run.top = ReadBigEndianSigned16(at + 14);
        }
    }
    return run;
}

int32_t LineWalker::firstOffset(const StoredLine& line, int32_t fallback) const {
    return line.runCount > 0 ? storedRun(buffer_, line, 0).offset : fallback;
}

} // namespace scribl::lines
