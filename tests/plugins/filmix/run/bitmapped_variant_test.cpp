// The bitmapped variant: CREATE's bitmap by mode (alpha modes keep the picture's alpha in a
// 32-bit ARGB world, the others get the device's format), offset blits that draw only what
// lies inside, the port's colours restored, and TRANSFORM through mirror and rotate
// matrices, restoring the current world also when it raises.

#include "filmix_support.h"
#include "image_fixtures_filmix.h"

namespace {

using namespace filmix_test;

constexpr std::uint32_t kBackdrop = 0xFF102030;
constexpr int kStage = 64;

class BitmappedVariant : public FilmixTest {
  protected:
    // The stage (roots[0]), an element (roots[1]), an importer variant (roots[3]) of file and
    // its bitmapped variant (roots[4]) for mode.
    GWorldPtr prepare(const PictureFile& file, int32_t mode, int32_t elementMode = 0) {
        GWorldPtr stage = newWorld(kStage, kStage, kBackdrop);
        makeStage(stage);
        makeElement(Rect{0, 0, kStage, kStage}, elementMode);
        EXPECT_EQ(importerVariant(3, file.bytes), 0);
        EXPECT_EQ(bitmappedVariant(4, 3, mode), 0) << mode;
        return stage;
    }
    GWorldPtr bitmap() {
        const Value data = fieldFx(roots[4], fx::Q_DATA);
        EXPECT_EQ(data.tag, qel::kTagPointer);
        GWorldPtr world = nullptr;
        EXPECT_EQ(run([&] {
                      world = static_cast<GWorldPtr>(
                          fqLookupHandle(machine, data.payload, vessa::kGraphicsWorldKind));
                  }),
                  0);
        return world;
    }
    int32_t blitBitmap(const Placement& placement) {
        const Rect& box = placement.box;
        const Value offsetX = placement.offset ? integer(placement.offset->first) : gqVoid;
        const Value offsetY = placement.offset ? integer(placement.offset->second) : gqVoid;
        return sendIn(kFilmix, fx::Q_BLIT, roots[4],
                      {roots[1], integer(box.left), integer(box.top), integer(box.right - box.left),
                       integer(box.bottom - box.top), offsetX, offsetY});
    }
};

// Which modes keep the alpha of a PNG with alpha.
TEST_F(BitmappedVariant, CreateMakesTheBitmapTheModeNeeds) {
    const PictureFile png = PictureFiles()[0];
    struct Case {
        int32_t mode;
        bool keepsAlpha;
    };
    const Case cases[] = {{256, true}, {257, true}, {258, true}, {260, true}, {261, true}, {259, false},
                          {0, false},  {64, false}, {32, false}, {36, false}, {-1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        prepare(png, c.mode);
        GWorldPtr world = bitmap();
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->pixMap.pixelFormat, c.keepsAlpha ? OSType{k32ARGBPixelFormat} : OSType{0});
        EXPECT_EQ(fieldFx(roots[4], fx::Q_WIDTH), integer(kPictureWidth));
        EXPECT_EQ(fieldFx(roots[4], fx::Q_HEIGHT), integer(kPictureHeight));
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) {
                const std::uint32_t expected =
                    c.keepsAlpha ? png.picture.at(x, y) : png.picture.at(x, y) | 0xFF000000u;
                ASSERT_EQ(pixelOf(world, x, y), expected) << x << "," << y;
            }
    }
}

// Offset blits draw the part inside the box and the stage, at its place; a box wholly off
// the picture or the stage draws nothing and returns normally.
TEST_F(BitmappedVariant, OffsetBlitsDrawOnlyWhatIsInside) {
    const PictureFile gif = PictureFiles()[2];
    const Rect everywhere{0, 0, kStage, kStage};
    const Placement placements[] = {
        {Rect{10, 10, 20, 20}, std::make_pair(-4, -3), everywhere},           // cropped by the box
        {Rect{55, 58, 70, 80}, std::make_pair(0, 0), everywhere},             // partly off the stage
        {Rect{-5, -6, 6, 8}, std::make_pair(2, 1), everywhere},               // off the top-left
        {Rect{10, 10, 30, 40}, std::make_pair(kPictureWidth, 0), everywhere}, // beyond the picture
        {Rect{70, 70, 80, 80}, std::make_pair(0, 0), everywhere},             // off the stage
        {Rect{6, 5, 30, 37}, std::nullopt, Rect{10, 0, 20, 64}},              // stretched, clipped
    };
    for (const Placement& placement : placements) {
        SCOPED_TRACE(placement.box.left);
        GWorldPtr stage = prepare(gif, 0);
        if (!EqualRect(&placement.clip, &everywhere)) makeElement(placement.clip, 0);
        const Picture before = pictureOf(stage);
        EXPECT_EQ(blitBitmap(placement), 0);
        EXPECT_TRUE(SamePixels(pictureOf(stage), ExpectedBlit(gif.picture, before, placement, 0, {})));
    }
}

// Blend sets the operation colour and transparent the background colour for the draw only.
TEST_F(BitmappedVariant, ThePortsColoursAreRestored) {
    const PictureFile bmp = PictureFiles()[3];
    const RGBColor operation{0x1100, 0x2200, 0x3300}, background{0x4400, 0x5500, 0x6600};
    for (int32_t mode : {32, 36}) {
        GWorldPtr stage = prepare(bmp, 0, mode);
        setField(roots[1], Q_RED, integer(255));
        setField(roots[1], Q_GREEN, integer(255));
        setField(roots[1], Q_BLUE, integer(255));
        CGrafPtr saved = nullptr;
        GetGWorld(&saved, nullptr);
        SetGWorld(stage, nullptr);
        OpColor(&operation);
        RGBBackColor(&background);
        SetGWorld(saved, nullptr);
        const Picture before = pictureOf(stage);
        const Placement placement{Rect{6, 5, 30, 37}, std::nullopt, Rect{0, 0, kStage, kStage}};
        EXPECT_EQ(blitBitmap(placement), 0);
        RGBColor after;
        GetPortOpColor(stage, &after);
        EXPECT_EQ(after.red, operation.red) << mode;
        GetPortBackColor(stage, &after);
        EXPECT_EQ(after.red, background.red) << mode;
        // The element's white served the mode: as blend's weights, and as the colour
        // transparent leaves out.
        const RGBColor white{0xFF00, 0xFF00, 0xFF00};
        EXPECT_TRUE(SamePixels(pictureOf(stage), ExpectedBlit(bmp.picture, before, placement, mode, white)))
            << mode;
    }
}

// TRANSFORM through the kinds' matrices: mirrored both ways, and a quarter turn.
TEST_F(BitmappedVariant, TransformMirrorsAndTurns) {
    const PictureFile gif = PictureFiles()[2];
    const int width = kPictureWidth, height = kPictureHeight;
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        GWorldPtr stage = prepare(gif, 0);
        Value matrix{};
        if (which == 0) {
            roots[5] = createIn(kFilmix, fx::Q_CQTMIRRORIMAGEKIND);
            matrix = sendFx(fx::Q_CREATEMATRIX, roots[5],
                            {gqTrue, gqTrue, integer(4), integer(6), integer(width), integer(height)});
        } else {
            roots[5] = createIn(kFilmix, fx::Q_CQTROTATEIMAGEKIND);
            const Value side = sendFx(fx::Q_ADJUSTWIDTH, roots[5], {gqVoid, integer(width), integer(height)});
            EXPECT_EQ(side, integer(20)); // the diagonal of 16 by 12
            matrix = sendFx(fx::Q_CREATEMATRIX, roots[5],
                            {integer(90), integer(4), integer(6), integer(width), integer(height)});
        }
        const Picture before = pictureOf(stage);
        EXPECT_EQ(sendIn(kFilmix, fx::Q_TRANSFORM, roots[4], {roots[1], matrix}), 0);
        sendFx(fx::Q_DELETEMATRIX, roots[5], {matrix});
        Picture expected = before;
        for (int v = 0; v < height; ++v)
            for (int u = 0; u < width; ++u) {
                int x = 0, y = 0;
                if (which == 0) { // (u, v) -> (width - 1 - u, height - 1 - v) at (4, 6)
                    x = 4 + width - 1 - u;
                    y = 6 + height - 1 - v;
                } else { // turned clockwise about the centre (8, 6), centred in the 20 square at (4, 6)
                    x = 4 + 10 - 6 + (height - 1 - v);
                    y = 6 + 10 - 8 + u;
                }
                expected.at(x, y) = gif.picture.at(u, v);
            }
        EXPECT_TRUE(SamePixels(pictureOf(stage), expected));
    }
}

// A TRANSFORM that raises (the element's mode is no INTEGER) has made the stage's offscreen
// current: the world current before is current again.
TEST_F(BitmappedVariant, TransformRestoresTheWorldWhenItRaises) {
    prepare(PictureFiles()[2], 0);
    roots[5] = createIn(kFilmix, fx::Q_CQTMIRRORIMAGEKIND);
    const Value matrix = sendFx(fx::Q_CREATEMATRIX, roots[5],
                                {gqFalse, gqFalse, integer(0), integer(0), integer(4), integer(4)});
    setField(roots[1], Q_MODE, gqVoid);
    harness::CurrentWorld current(4, 4);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_TRANSFORM, roots[4], {roots[1], matrix}), qel::kRuntimeFailure);
    EXPECT_EQ(CurrentPort(), current.get());
    sendFx(fx::Q_DELETEMATRIX, roots[5], {matrix});
    // DELETE frees the bitmap once.
    EXPECT_EQ(sendIn(kFilmix, fx::Q_DELETE, roots[4], {}), 0);
    EXPECT_EQ(fieldFx(roots[4], fx::Q_DATA), gqVoid);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_DELETE, roots[4], {}), qel::kRuntimeFailure);
}

} // namespace
