// The flattened region form: exact bytes for small cases, round trips, and refusal
// of malformed data.
#include "test_support.h"

#include <toolbox/memory.h>

#include <random>

namespace {

using Bytes = std::vector<unsigned char>;

// Big-endian words to bytes.
Bytes Words(std::initializer_list<int> words) {
    // Each word gives two bytes, high byte first, so 0x7FFF becomes 7F FF. The bytes are built by
    // shifting, so the expected data doesn't depend on the host's byte order.
    Bytes bytes;
    for (int word : words) {
        bytes.push_back(static_cast<unsigned char>((word >> 8) & 0xFF));
        bytes.push_back(static_cast<unsigned char>(word & 0xFF));
    }
    return bytes;
}

// A record starts with its size in bytes and the bounds as top, left, bottom, right; a plain
// rectangle stops there at 10 bytes. Other shapes add rows: a vertical position, the columns where
// coverage flips, then 0x7FFF, with one more 0x7FFF at the end. In the L, row 10 lists only 10 and
// 20, because columns 10 to 20 switch off there while 0 to 10 carry on.
TEST(RegionFlatten, ExactBytes) {
    struct Case {
        const char* name;
        std::vector<Rect> rects;
        Bytes expected;
    } cases[] = {
        {"empty", {}, Words({10, 0, 0, 0, 0})},
        {"rectangle", {{20, 10, 70, 110}}, Words({10, 20, 10, 70, 110})},
        // An L: rows 0-10 cover x 0-20, rows 10-20 cover x 0-10.
        {"L shape",
         {{0, 0, 10, 20}, {10, 0, 20, 10}},
         Words({36, 0, 0, 20, 20, 0, 0, 20, 0x7FFF, 10, 10, 20, 0x7FFF, 20, 0, 10, 0x7FFF, 0x7FFF})},
        // Two separate boxes one above the other with a gap between.
        {"gap", {{0, 0, 2, 4}, {5, 0, 7, 4}}, Words({44,     0, 0, 7, 4,      0, 0, 4, 0x7FFF, 2,     0, 4,
                                                     0x7FFF, 5, 0, 4, 0x7FFF, 7, 0, 4, 0x7FFF, 0x7FFF})},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScopedRgn region;
        test::RegionFromRects(region, test.rects);
        Bytes data;
        ASSERT_EQ(FlattenRegion(region, data), noErr);
        EXPECT_EQ(data, test.expected);
        // The size query must agree with the bytes really written, since a caller may use it to
        // reserve space.
        EXPECT_EQ(GetRegionFlattenedSize(region), static_cast<Size>(test.expected.size()));
        ScopedRgn back;
        ASSERT_EQ(UnflattenRegion(data, back), noErr);
        EXPECT_TRUE(EqualRgn(region, back));
    }
}

TEST(RegionFlatten, RoundTripsExactlyForRandomRegions) {
    // The fixed seed repeats the same generator sequence on each run, so a reported round can be
    // reproduced.
    std::mt19937 random(99);
    std::uniform_int_distribution<int> position(-300, 300), size(1, 80), count(1, 12);
    for (int round = 0; round < 200; ++round) {
        ScopedRgn region, piece;
        int pieces = count(random);
        for (int index = 0; index < pieces; ++index) {
            int left = position(random), top = position(random);
            SetRectRgn(piece, SInt16(left), SInt16(top), SInt16(left + size(random)),
                       SInt16(top + size(random)));
            // Pieces 2, 5, 8 and 11 are cut out and the others are combined by parity, which
            // leaves holes and broken rows that a plain union would fill in. The region is operand
            // and destination at once, so each step builds on the last.
            if (index % 3 == 2)
                DiffRgn(region, piece, region);
            else
                XorRgn(region, piece, region);
        }
        Bytes data;
        ASSERT_EQ(FlattenRegion(region, data), noErr);
        ScopedRgn back;
        ASSERT_EQ(UnflattenRegion(data, back), noErr);
        ASSERT_TRUE(EqualRgn(region, back)) << "round " << round;
        // Flattening the restored region must give identical bytes, which is stricter than
        // EqualRgn: the same area has to be written in one form only.
        Bytes again;
        ASSERT_EQ(FlattenRegion(back, again), noErr);
        ASSERT_EQ(data, again) << "round " << round;
    }
}

TEST(RegionFlatten, ThroughMemoryManagerHandles) {
    ScopedRgn region, back;
    test::RegionFromRects(region, {{0, 0, 10, 20}, {10, 0, 20, 10}});
    // The handle starts at zero bytes, so RgnToHandle has to resize it to hold the 36-byte L
    // record.
    Handle handle = NewHandle(0);
    ASSERT_EQ(RgnToHandle(region, handle), noErr);
    EXPECT_EQ(GetHandleSize(handle), 36);
    ASSERT_EQ(HandleToRgn(handle, back), noErr);
    EXPECT_TRUE(EqualRgn(region, back));
    DisposeHandle(handle);
    EXPECT_NE(HandleToRgn(nullptr, back), noErr);
}

TEST(RegionFlatten, TrailingBytesAfterTheRecordAreIgnored) {
    // The size word says 10, so the record ends after the bounds; the last two words lie beyond it
    // and must not be read as rows.
    Bytes data = Words({10, 1, 2, 3, 4, 0x1234, 0x5678});
    ScopedRgn region;
    ASSERT_EQ(UnflattenRegion(data, region), noErr);
    Rect bounds;
    GetRegionBounds(region, &bounds);
    EXPECT_EQ(bounds.top, 1);
    EXPECT_EQ(bounds.right, 4);
}

TEST(RegionFlatten, MalformedDataIsRefusedAndLeavesTheRegionAlone) {
    // Each entry is named after the rule it breaks. In "rows out of order" the 14 words match the
    // stated size of 28, so a length check alone can't reject it; the reader has to notice that
    // row 2 follows row 5. In "coverage never closed" row 0 switches columns 0 to 10 on and no
    // later row switches them off.
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"no bytes", {}},
        {"short header", Words({10, 0, 0})},
        {"size below header", Words({8, 0, 0, 0, 0})},
        {"size past the data", Words({40, 0, 0, 20, 20})},
        {"odd size", Bytes{0, 11, 0, 0, 0, 0, 0, 1, 0, 1, 0}},
        {"inverted bounds", Words({10, 5, 0, 0, 5})},
        {"missing final marker", Words({20, 0, 0, 10, 10, 0, 0, 10, 0x7FFF, 10})},
        {"odd count of positions", Words({20, 0, 0, 10, 10, 0, 0, 5, 10, 0x7FFF, 0x7FFF})},
        {"positions out of order", Words({28, 0, 0, 10, 10, 0, 5, 0, 0x7FFF, 10, 0, 5, 0x7FFF, 0x7FFF})},
        {"repeated position", Words({28, 0, 0, 10, 10, 0, 5, 5, 0x7FFF, 10, 0, 10, 0x7FFF, 0x7FFF})},
        {"rows out of order", Words({28, 0, 0, 10, 10, 5, 0, 10, 0x7FFF, 2, 0, 10, 0x7FFF, 0x7FFF})},
        {"row below bounds", Words({28, 0, 0, 10, 10, 0, 0, 10, 0x7FFF, 11, 0, 10, 0x7FFF, 0x7FFF})},
        {"position outside bounds", Words({28, 0, 0, 10, 10, 0, 0, 12, 0x7FFF, 10, 0, 12, 0x7FFF, 0x7FFF})},
        {"coverage never closed", Words({20, 0, 0, 10, 10, 0, 0, 10, 0x7FFF, 0x7FFF})},
        {"marker before the size ends",
         Words({32, 0, 0, 10, 10, 0, 0, 10, 0x7FFF, 10, 0, 10, 0x7FFF, 0x7FFF, 0, 0})},
        {"row runs past the size", Words({18, 0, 0, 10, 10, 0, 0, 10, 0x7FFF, 10, 0, 10, 0x7FFF, 0x7FFF})},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScopedRgn region, before;
        // The region starts non-empty so that a failed read which clears or partly fills it shows
        // up against the copy.
        SetRectRgn(region, 1, 2, 3, 4);
        CopyRgn(region, before);
        EXPECT_NE(UnflattenRegion(test.data, region), noErr);
        EXPECT_TRUE(EqualRgn(region, before));
    }
}

TEST(RegionFlatten, RegionsTooLargeForTheFormatAreRefused) {
    ScopedRgn region, piece;
    // Coordinates stay below 10000, so only the record's length is at issue. Row 0 flips 5000
    // columns, row 1 flips 10000 (one set of boxes ends, the other begins) and row 2 flips 5000.
    // With header, row numbers and markers that makes 20012 words, or 40024 bytes.
    for (int index = 0; index < 5000; ++index) { // a checkerboard row of 5000 one-pixel boxes
        SetRectRgn(piece, SInt16(2 * index), SInt16(index % 2), SInt16(2 * index + 1), SInt16(index % 2 + 1));
        UnionRgn(region, piece, region);
    }
    Bytes data;
    EXPECT_EQ(FlattenRegion(region, data), rgnOverflowErr);
}

} // namespace
