// DrawPicture: the picture scaled onto the destination (nearest pixel), blended by its
// alpha, and cut by the destination's bounds, the clip region and the port.
#include "../resources/resource_fixture.h"
#include "test_support.h"

#include <toolbox/pictures.h>

using test::World;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

// A 2 × 2 picture: red on the top row, blue on the bottom row.
PicHandle TwoRowPicture() {
    std::vector<unsigned char> rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    PicHandle picture = nullptr;
    EXPECT_EQ(NewPictureFromPNG(resource_test::MakePNG(2, 2, rgba), &picture), noErr);
    return picture;
}

} // namespace

TEST(PictureDrawing, ScalesOntoTheDestination) {
    struct Case {
        const char* name;
        Rect destination; // top, left, bottom, right
    };
    const Case cases[] = {
        {"enlarged", {2, 3, 12, 9}},
        {"same size", {0, 0, 2, 2}},
        {"stretched wide", {4, 0, 8, 20}},
    };
    PicHandle picture = TwoRowPicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world(20, 14);
        const Rect& d = c.destination;
        DrawPicture(picture, &d);
        int middle = (d.top + d.bottom) / 2;
        for (int v = 0; v < 14; ++v)
            for (int h = 0; h < 20; ++h) {
                bool inside = v >= d.top && v < d.bottom && h >= d.left && h < d.right;
                std::uint32_t expected = !inside ? kWhite : v < middle ? kRed : kBlue;
                ASSERT_EQ(world.pixel(h, v), expected) << h << "," << v;
            }
    }
    KillPicture(picture);
}

TEST(PictureDrawing, ClipsToTheClipRegionAndThePort) {
    PicHandle picture = TwoRowPicture();
    World world(10, 10);
    const Rect clip{0, 0, 10, 5};
    ClipRect(&clip);
    // Destination reaching past the port's bottom right: rows 5.. of 10 are blue.
    const Rect destination{0, 0, 20, 20};
    DrawPicture(picture, &destination);
    EXPECT_EQ(world.pixel(4, 0), kRed);
    EXPECT_EQ(world.pixel(4, 9), kRed);
    EXPECT_EQ(world.pixel(5, 0), kWhite);
    EXPECT_EQ(world.pixel(9, 9), kWhite);
    KillPicture(picture);
}

TEST(PictureDrawing, BlendsByAlphaAndSkipsWhatCannotBeDecoded) {
    World world(4, 4);
    // Half-transparent black over white gives mid grey.
    std::vector<unsigned char> rgba(16, 0);
    for (int pixel = 0; pixel < 4; ++pixel)
        rgba[std::size_t(pixel) * 4 + 3] = 128;
    PicHandle picture = nullptr;
    ASSERT_EQ(NewPictureFromPNG(resource_test::MakePNG(2, 2, rgba), &picture), noErr);
    const Rect all{0, 0, 4, 4};
    DrawPicture(picture, &all);
    std::uint32_t grey = world.pixel(1, 1);
    EXPECT_NEAR(int(grey & 0xFF), 127, 2);
    EXPECT_EQ(grey >> 24, 0xFFu);
    EXPECT_EQ(QDError(), noErr);
    // A record whose image is damaged draws nothing and says why.
    Handle damaged = reinterpret_cast<Handle>(picture);
    (*damaged)[kPictureHeaderSize + 20] ^= 0x55;
    const Rect corner{0, 0, 1, 1};
    PaintRect(&corner);
    DrawPicture(picture, &all);
    EXPECT_NE(QDError(), noErr);
    EXPECT_EQ(world.pixel(1, 1), grey);
    DrawPicture(picture, nullptr);
    EXPECT_EQ(QDError(), paramErr);
    KillPicture(picture);
}
