// MakeSourceDescription: the in-place description of part of an offscreen. Row bytes are
// taken whole (an offscreen wider than 4095 pixels keeps its rows), and a rectangle that
// does not lie inside the offscreen, or a missing argument, is refused with paramErr.
#include <toolbox/gworld.h>
#include <toolbox/image_compression.h>
#include <toolbox/memory.h>
#include <toolbox/quickdraw.h>

#include <gtest/gtest.h>

#include "drawing/source_description.h"

namespace {

// Holds one 32-bit ARGB offscreen for the length of a scope. Rect lists top, left, bottom, right,
// so height comes before width. The constructor uses EXPECT because the ASSERT macros return from
// the function, which a constructor does not allow.
struct World {
    GWorldPtr world = nullptr;
    World(SInt16 width, SInt16 height) {
        const Rect bounds{0, 0, height, width};
        EXPECT_EQ(QTNewGWorld(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
    }
    ~World() { DisposeGWorld(world); }
};

TEST(SourceDescription, DescribesThePartInPlace) {
    struct Case {
        const char* name;
        SInt16 width, height;
        Rect part;
    };
    // The first part is 6 wide and 4 high. In the last case a row needs at least 5000 * 4 = 20000
    // bytes, more than the 16383 that 14 bits hold, so masked row bytes would show up in the size
    // and the address.
    const Case cases[] = {
        {"a part of a small world", 12, 8, Rect{2, 3, 6, 9}},
        {"the whole world", 12, 8, Rect{0, 0, 8, 12}},
        {"a world wider than 4095 pixels", 5000, 3, Rect{1, 4000, 3, 4999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world(c.width, c.height);
        ImageDescriptionHandle description = nullptr;
        Ptr address = nullptr;
        ASSERT_EQ(stratum::MakeSourceDescription(world.world, &c.part, &description, &address), noErr);
        ImageDescriptionFields fields;
        ASSERT_EQ(ReadImageDescription(description, fields), noErr);
        PixMapHandle pixels = GetGWorldPixMap(world.world);
        const SInt32 rowBytes = GetPixRowBytes(pixels);
        EXPECT_EQ(fields.codecType, kRawCodecType);
        EXPECT_EQ(fields.width, c.part.right - c.part.left);
        EXPECT_EQ(fields.height, c.part.bottom - c.part.top);
        EXPECT_EQ(fields.depth, 32);
        // The rows stay in place, so the size counts whole offscreen rows, not just the part's
        // width: 4 * rowBytes in the first case.
        EXPECT_EQ(fields.dataSize, SInt32(c.part.bottom - c.part.top) * rowBytes);
        // Four bytes per pixel: the first case starts 2 * rowBytes + 12 bytes past the base.
        EXPECT_EQ(address, GetPixBaseAddr(pixels) + c.part.top * rowBytes + c.part.left * 4);
        DisposeHandle(description);
    }
}

TEST(SourceDescription, RefusesWhatLiesOutsideOrIsMissing) {
    World world(10, 10);
    ImageDescriptionHandle description = nullptr;
    Ptr address = nullptr;
    // In order: a top above the offscreen, a bottom one row past its 10, an empty part (top equals
    // bottom), and a part wholly outside.
    const Rect outside[] = {Rect{-1, 0, 5, 5}, Rect{0, 0, 11, 10}, Rect{5, 5, 5, 8}, Rect{20, 20, 30, 30}};
    for (const Rect& part : outside)
        EXPECT_EQ(stratum::MakeSourceDescription(world.world, &part, &description, &address), paramErr)
            << part.top << "," << part.left << "," << part.bottom << "," << part.right;
    const Rect inside{0, 0, 2, 2};
    // Each of these four calls lacks one argument and has the others valid, so the missing one
    // alone causes the refusal.
    EXPECT_EQ(stratum::MakeSourceDescription(nullptr, &inside, &description, &address), paramErr);
    EXPECT_EQ(stratum::MakeSourceDescription(world.world, nullptr, &description, &address), paramErr);
    EXPECT_EQ(stratum::MakeSourceDescription(world.world, &inside, nullptr, &address), paramErr);
    EXPECT_EQ(stratum::MakeSourceDescription(world.world, &inside, &description, nullptr), paramErr);
    EXPECT_EQ(description, nullptr);
}

} // namespace
