// Layer collections: making, freeing what any record holds, the format table, and the
// region helpers with the stored-size limit.
#include "layers/clip_regions.h"
#include "layers/layer_collection.h"

#include <toolbox/image_compression.h>

#include <gtest/gtest.h>

#include <vector>

namespace stratum {
namespace {

TEST(Collection, StartsEmptyWithRoomForOneMoreRecord) {
    CollectionPointer collection(ImageLayer_NewCollection(3));
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->capacity, 3);
    EXPECT_EQ(collection->count, 0);
    EXPECT_EQ(collection->deferredCount, 0);
    EXPECT_EQ(collection->ownedData, nullptr);
    for (SInt32 index = 0; index <= 3; ++index) {
        EXPECT_EQ(collection->records[index].image, nullptr);
        EXPECT_EQ(collection->records[index].name[0], 0);
    }
    EXPECT_EQ(ImageLayer_NewCollection(-1), nullptr);
}

TEST(Collection, FreeingNullOrEmptyDoesNothingElse) {
    ImageLayer_Collection_Free(nullptr);
    ImageLayer_Collection_Free(ImageLayer_NewCollection(0));
}

// Records outside count hold things too when a chunk file filled them through a select;
// under the leak checker this fails unless all of them are released.
TEST(Collection, FreeingReleasesWhatEveryRecordHolds) {
    LayerCollection* collection = ImageLayer_NewCollection(2);
    ASSERT_NE(collection, nullptr);
    collection->count = 1;
    const Rect bounds{0, 0, 4, 4};
    for (SInt32 index = 0; index <= 2; ++index) {
        LayerRecord& record = collection->records[index];
        ASSERT_EQ(NewGWorld(&record.image, 32, &bounds, nullptr, nullptr, 0), noErr);
        record.compressedData = NewHandle(16);
        record.region = NewRgn();
        record.buttonRegion = NewRgn();
        record.toggleRegion = NewRgn();
    }
    collection->ownedData.reset(new unsigned char[8]);
    ImageLayer_Collection_Free(collection);
}

TEST(Formats, ChooseCodecAndDepth) {
    struct Case {
        SInt32 format;
        bool known;
        OSType codec;
        SInt16 depth;
    } cases[] = {
        {0, false, 0, 0},
        {1, true, kPNGCodecType, 0},
        {2, true, kPNGCodecType, 24},
        {3, true, kPNGCodecType, 8},
        {4, true, kPNGCodecType, 40},
        {5, true, kPNGCodecType, 4},
        {6, true, kPNGCodecType, 36},
        {7, true, kPNGCodecType, 2},
        {8, true, kPNGCodecType, 34},
        {9, true, kPNGCodecType, 1},
        {10, true, kJPEGCodecType, 0},
        {11, false, 0, 0},
        {-1, false, 0, 0},
    };
    for (const Case& c : cases) {
        OSType codec = 0;
        SInt16 depth = 0;
        EXPECT_EQ(CompressionForFormat(c.format, codec, depth), c.known) << c.format;
        if (!c.known) continue;
        EXPECT_EQ(codec, c.codec) << c.format;
        EXPECT_EQ(depth, c.depth) << c.format;
    }
}

TEST(ClipRegions, CopyAddOffsetAndFree) {
    RgnHandle square = NewRgn();
    SetRectRgn(square, 0, 0, 10, 10);
    RgnHandle copy = OS_ClipRegion_Copy(square);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(EqualRgn(copy, square));
    OS_ClipRegion_Offset(copy, 20, 5);
    OS_ClipRegion_Add(square, copy);
    Rect bounds;
    GetRegionBounds(square, &bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, 30);
    EXPECT_EQ(bounds.bottom, 15);
    EXPECT_EQ(CheckStoredRegionSize(square), noErr);
    OS_ClipRegion_Free(copy);
    OS_ClipRegion_Free(square);
    OS_ClipRegion_Free(nullptr);
}

// Dots on every other pixel of every other row: each row differs from the one above at
// every dot, so the inversion rows outgrow 32767 bytes.
TEST(ClipRegions, StoredSizeAbove32767BytesIsRefused) {
    constexpr SInt16 kSide = 256;
    std::vector<unsigned char> bits(kSide / 8 * kSide, 0);
    for (SInt16 row = 0; row < kSide; row += 2)
        for (SInt16 column = 0; column < kSide; column += 2)
            bits[row * (kSide / 8) + column / 8] |= 0x80 >> (column % 8);
    BitMap bitmap;
    bitmap.baseAddr = reinterpret_cast<Ptr>(bits.data());
    bitmap.rowBytes = kSide / 8;
    bitmap.bounds = Rect{0, 0, kSide, kSide};
    bitmap.pixelSize = 1;
    RgnHandle dots = NewRgn();
    ASSERT_EQ(BitMapToRegion(dots, &bitmap), noErr);
    EXPECT_GT(GetRegionFlattenedSize(dots), kLargestFlattenedRegion);
    EXPECT_EQ(CheckStoredRegionSize(dots), kRegionTooBig);
    DisposeRgn(dots);
}

} // namespace
} // namespace stratum
