// Core types of the toolbox: the scalar and record types every manager shares,
// the error codes, four-character codes and the big-endian helpers.
//
// The toolbox keeps the classic names (Rect, Point, OSErr, Handle...) because the
// natives are written against them. Coordinates are signed 16-bit, exactly as the
// drawing model defines them; a Rect is half-open: it covers the pixels with
// left <= h < right and top <= v < bottom. Data laid out in big-endian order
// (resources, flattened regions, media formats) converts at the boundary through
// the helpers at the end of this file, and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

// Marks an entry point of libostrel-toolbox; everything else stays hidden.
#define TOOLBOX_API __attribute__((visibility("default")))

using SInt8 = std::int8_t;
using UInt8 = std::uint8_t;
using SInt16 = std::int16_t;
using UInt16 = std::uint16_t;
using SInt32 = std::int32_t;
using UInt32 = std::uint32_t;
using SInt64 = std::int64_t;
using UInt64 = std::uint64_t;

using Boolean = bool;
using OSErr = std::int16_t;
using OSStatus = std::int32_t;
using OSType = std::uint32_t;
using FourCharCode = std::uint32_t;
using ResType = std::uint32_t;
using Size = long;            // byte count of a block; never negative for a valid block
using Ptr = char*;            // a non-relocatable block
using Handle = char**;        // a relocatable block: points at its master pointer
using UnsignedFixed = UInt32; // unsigned 16.16 fixed point (44100 Hz is 0xAC440000)
using Fixed = SInt32;         // signed 16.16 fixed point (1.0 is 0x10000)

// Error codes the toolbox reports (OSErr values).
enum : OSErr {
    noErr = 0,
    userCanceledErr = -128, // the user cancelled (a dialog's Cancel)
    ioErr = -36,            // a file could not be written or read
    paramErr = -50,         // an argument is out of range or malformed
    memFullErr = -108,      // not enough memory, or a locked block cannot grow
    nilHandleErr = -109,    // the handle is null, disposed or not a handle of ours
    memWZErr = -111,        // the pointer is not a block of ours
    memLockedErr = -117,    // the operation needs an unlocked block
    rgnOverflowErr = -147,  // a region grew beyond what its format can hold
    rgnDataErr = -149,      // flattened region data is malformed
    qdNoPortErr = -150,     // no port is current or the port is invalid
    cDepthErr = -157        // the pixel depth or format is not supported
};

// A point in 16-bit coordinates: v is the vertical, h the horizontal position.
struct Point {
    SInt16 v = 0;
    SInt16 h = 0;
};

// A half-open rectangle in 16-bit coordinates (top/left inside, bottom/right outside).
struct Rect {
    SInt16 top = 0;
    SInt16 left = 0;
    SInt16 bottom = 0;
    SInt16 right = 0;
};

// A colour with 16-bit components; 0xFFFF is full intensity.
struct RGBColor {
    UInt16 red = 0;
    UInt16 green = 0;
    UInt16 blue = 0;
};

// An 8 × 8 one-bit pattern: a byte per row, top row first, the most significant bit leftmost.
struct Pattern {
    UInt8 pat[8] = {};
};

// Makes a four-character code from its four characters, first character in the high byte.
constexpr FourCharCode MakeFourCharCode(std::string_view text) {
    FourCharCode code = 0;
    for (std::size_t index = 0; index < 4; ++index) {
        unsigned char character = index < text.size() ? static_cast<unsigned char>(text[index]) : ' ';
        code = (code << 8) | character;
    }
    return code;
}

// ---- Big-endian helpers: the one place that converts stored byte order. ----

// Reads an unsigned 16-bit big-endian number at bytes[0..1].
constexpr UInt16 ReadBigEndian16(const unsigned char* bytes) {
    return static_cast<UInt16>((bytes[0] << 8) | bytes[1]);
}

// Reads an unsigned 32-bit big-endian number at bytes[0..3].
constexpr UInt32 ReadBigEndian32(const unsigned char* bytes) {
    return (UInt32(bytes[0]) << 24) | (UInt32(bytes[1]) << 16) | (UInt32(bytes[2]) << 8) | UInt32(bytes[3]);
}

// Reads a signed 16-bit big-endian number at bytes[0..1].
constexpr SInt16 ReadBigEndianSigned16(const unsigned char* bytes) {
    return static_cast<SInt16>(ReadBigEndian16(bytes));
}

// Reads a signed 32-bit big-endian number at bytes[0..3].
constexpr SInt32 ReadBigEndianSigned32(const unsigned char* bytes) {
    return static_cast<SInt32>(ReadBigEndian32(bytes));
}

// Writes a 16-bit number as two big-endian bytes at bytes[0..1].
constexpr void WriteBigEndian16(unsigned char* bytes, UInt16 value) {
    bytes[0] = static_cast<unsigned char>(value >> 8);
    bytes[1] = static_cast<unsigned char>(value);
}

// Writes a 32-bit number as four big-endian bytes at bytes[0..3].
constexpr void WriteBigEndian32(unsigned char* bytes, UInt32 value) {
    bytes[0] = static_cast<unsigned char>(value >> 24);
    bytes[1] = static_cast<unsigned char>(value >> 16);
    bytes[2] = static_cast<unsigned char>(value >> 8);
    bytes[3] = static_cast<unsigned char>(value);
}

// Reads a big-endian 16-bit number at offset of data; false when it would read past the end.
constexpr bool ReadBigEndian16At(std::span<const unsigned char> data, std::size_t offset, UInt16& value) {
    if (offset > data.size() || data.size() - offset < 2) return false;
    value = ReadBigEndian16(data.data() + offset);
    return true;
}

// Reads a big-endian 32-bit number at offset of data; false when it would read past the end.
constexpr bool ReadBigEndian32At(std::span<const unsigned char> data, std::size_t offset, UInt32& value) {
    if (offset > data.size() || data.size() - offset < 4) return false;
    value = ReadBigEndian32(data.data() + offset);
    return true;
}

// Reads big-endian numbers in order from data, remembering whether anything ran past its
// end (a number read past it answers 0; nothing is ever read outside the data).
class BigEndianCursor {
  public:
    explicit BigEndianCursor(std::span<const unsigned char> data, std::size_t at = 0)
        : data_(data), at_(at) {}
    std::span<const unsigned char> data() const { return data_; }
    std::size_t at() const { return at_; }
    bool failed() const { return failed_; }
    // True when count more bytes lie ahead and nothing has failed yet.
    bool Has(std::size_t count) const {
        return !failed_ && at_ <= data_.size() && data_.size() - at_ >= count;
    }
    UInt32 U32() {
        UInt32 value = 0;
        if (!ReadBigEndian32At(data_, at_, value)) failed_ = true;
        at_ += 4;
        return value;
    }
    UInt16 U16() {
        UInt16 value = 0;
        if (!ReadBigEndian16At(data_, at_, value)) failed_ = true;
        at_ += 2;
        return value;
    }
    void Skip(std::size_t count) {
        if (Has(count))
            at_ += count;
        else
            failed_ = true;
    }
    // Skips a section preceded by its 32-bit length.
    void SkipSection() { Skip(U32()); }
    void MoveTo(std::size_t at) { at_ = at; }

  private:
    std::span<const unsigned char> data_;
    std::size_t at_;
    bool failed_ = false;
};
