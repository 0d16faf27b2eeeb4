// The fixed records of a styled text field's buffers, in their stored form: big-endian
// numbers at fixed offsets, read and written only through the helpers below.
//
//   paragraph record (48 bytes)   style record (16 bytes)     block buffer (16-byte records)
//    0 alignment        u8         0 font index      s16       block header: text offset s32,
//    1 space before     u8         2 face bits       u8          paragraph index s32,
//    2 line spacing     s8         3 red, 4 green,   u8          reserved 32, run count s32
//    3 space after      u8           5 blue                    run: text offset s32,
//    4 first indent     s16        6 size            s16         style word s32, data 8 bytes
//    6 left indent      s16        8 extra spacing   s16       sentinel: text length + 1,
//    8 right indent     s16       10 baseline shift  s16         paragraph, reserved, -1
//   10 tab count        s16       12 reserved        u32
//   12 default tab: kind u8, leader u8, interval s16
//   16 eight tab stops: kind u8, leader u8, position s16
#pragma once

#include <toolbox/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace scribl::records {

inline constexpr size_t kParagraphSize = 48;
inline constexpr size_t kStyleSize = 16;
inline constexpr size_t kBlockRecordSize = 16;

// Paragraph record offsets.
inline constexpr size_t kAlignment = 0, kSpaceBefore = 1, kLineSpacing = 2, kSpaceAfter = 3, kFirstIndent = 4,
                        kLeftIndent = 6, kRightIndent = 8, kTabCount = 10, kDefaultTab = 12, kTabStops = 16;
// Style record offsets.
inline constexpr size_t kFont = 0, kFace = 2, kRed = 3, kGreen = 4, kBlue = 5, kSize = 6, kExtraSpacing = 8,
                        kBaselineShift = 10, kStyleReserved = 12;
// Block header and run offsets.
inline constexpr size_t kTextOffset = 0, kParagraphIndex = 4, kRunCount = 12, kStyleWord = 4;

// Tab kinds and the default tab a paragraph made from plain text has.
inline constexpr uint8_t kTabLeft = 0x10, kLeaderSpace = 0x20;
inline constexpr int16_t kDefaultTabInterval = 36;
// Face bits of a style record.
inline constexpr uint8_t kFaceBold = 1, kFaceItalic = 2, kFaceUnderline = 4, kFaceStrike = 8;
// The run count that ends the block buffer.
inline constexpr int32_t kSentinelRunCount = -1;

inline void putU8(uint8_t* record, size_t offset, int32_t value) {
    record[offset] = static_cast<uint8_t>(value);
}
inline void put16(uint8_t* record, size_t offset, int32_t value) {
    WriteBigEndian16(record + offset, static_cast<UInt16>(value));
}
inline void put32(uint8_t* record, size_t offset, int32_t value) {
    WriteBigEndian32(record + offset, static_cast<UInt32>(value));
}
inline int32_t get32(const uint8_t* record, size_t offset) {
    return ReadBigEndianSigned32(record + offset);
}

// A 16-byte block buffer record: four 32-bit numbers.
inline std::array<uint8_t, kBlockRecordSize> blockRecord(int32_t first, int32_t second, int32_t third,
                                                         int32_t fourth) {
    std::array<uint8_t, kBlockRecordSize> record{};
    put32(record.data(), 0, first);
    put32(record.data(), 4, second);
    put32(record.data(), 8, third);
    put32(record.data(), 12, fourth);
    return record;
}

// The index of the first record of data, from index 0 up, whose bytes equal record's;
// -1 when none does. data holds records of record's size one after another.
int32_t findRecord(std::span<const uint8_t> data, std::span<const uint8_t> record);

} // namespace scribl::records
