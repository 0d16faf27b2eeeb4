// Core types, big-endian helpers and the injectable clock.
#include <toolbox/clock.h>
#include <toolbox/types.h>

#include <gtest/gtest.h>

namespace {

TEST(FourCharCodes, FirstCharacterIsTheHighByte) {
    EXPECT_EQ(MakeFourCharCode("PICT"), 0x50494354u);
    // A short code is padded on the right with spaces: 'a' is 0x61, 'b' is 0x62, and two 0x20
    // bytes fill the rest.
    EXPECT_EQ(MakeFourCharCode("ab"), 0x61622020u);
}

TEST(BigEndian, ReadsAndWritesInStoredOrder) {
    unsigned char bytes[4] = {};
    WriteBigEndian32(bytes, 0x12345678);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[3], 0x78);
    EXPECT_EQ(ReadBigEndian32(bytes), 0x12345678u);
    // The 16-bit write replaces the first two bytes only; 0xFFFE read back as signed is 65534 -
    // 65536 = -2.
    WriteBigEndian16(bytes, 0xFFFE);
    EXPECT_EQ(ReadBigEndianSigned16(bytes), -2);
    UInt32 value = 0;
    EXPECT_TRUE(ReadBigEndian32At(std::span<const unsigned char>(bytes, 4), 0, value));
    // Four bytes from offset 1 would end at 5, past the span's 4.
    EXPECT_FALSE(ReadBigEndian32At(std::span<const unsigned char>(bytes, 4), 1, value));
    UInt16 half = 0;
    EXPECT_FALSE(ReadBigEndian16At(std::span<const unsigned char>(bytes, 4), 5, half));
}

TEST(Clock, ManualSourceDrivesTicksAndMicroseconds) {
    ManualClock clock;
    SetClockSource(&clock);
    EXPECT_EQ(TickCount(), 0u);
    clock.AdvanceTicks(3);
    EXPECT_EQ(TickCount(), 3u);
    clock.AdvanceMicroseconds(1000000);
    // A tick is a sixtieth of a second, so one million microseconds add 60 to the 3 already there.
    EXPECT_EQ(TickCount(), 63u);
    UnsignedWide wide;
    Microseconds(&wide);
    EXPECT_EQ(wide.hi, 0u);
    EXPECT_EQ(wide.lo, MicrosecondsNow());
    clock.AdvanceMicroseconds(UInt64{1} << 33);
    Microseconds(&wide);
    // 2^33 / 2^32 = 2, and the second or so counted before is too small to carry into the high
    // word.
    EXPECT_EQ(wide.hi, 2u);
    // The source points at a local, so it must be dropped before the clock goes out of scope.
    SetClockSource(nullptr);
}

TEST(Clock, SystemSourceNeverGoesBackwards) {
    UInt64 first = MicrosecondsNow();
    UInt64 second = MicrosecondsNow();
    EXPECT_LE(first, second);
}

} // namespace
