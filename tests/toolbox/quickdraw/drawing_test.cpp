// Drawing into ports: worlds, colours, shapes, pens, clipping, origin and visible region.
#include "test_support.h"

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

// Counts the pixels of a world with a given value.
int CountPixels(const test::World& world, int width, int height, std::uint32_t value) {
    int count = 0;
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h)
            count += world.pixel(h, v) == value;
    return count;
}

TEST(Worlds, CreationAndAccessors) {
    test::World world(30, 20);
    ASSERT_EQ(world.status(), noErr);
    PixMapHandle pixels = GetPortPixMap(world.get());
    EXPECT_TRUE(LockPixels(pixels));
    EXPECT_EQ(GetPixDepth(pixels), 32);
    EXPECT_EQ(GetPixRowBytes(pixels), 120);
    EXPECT_NE(GetPixBaseAddr(pixels), nullptr);
    Rect bounds;
    GetPortBounds(world.get(), &bounds);
    EXPECT_EQ(bounds.right, 30);
    EXPECT_EQ(bounds.bottom, 20);
    EXPECT_EQ(CountPixels(world, 30, 20, kWhite), 600); // a new world is white
    CGrafPtr current = nullptr;
    GetGWorld(&current, nullptr);
    EXPECT_EQ(current, world.get());
}

TEST(Worlds, BadParametersAreRefused) {
    struct Case {
        const char* name;
        OSType format;
        Rect bounds;
        OSErr expected;
    } cases[] = {
        {"empty bounds", 0, {0, 0, 0, 0}, paramErr},
        {"inverted bounds", 0, {10, 10, 0, 0}, paramErr},
        {"unknown format", MakeFourCharCode("yuvs"), {0, 0, 10, 10}, cDepthErr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        GWorldPtr world = reinterpret_cast<GWorldPtr>(1);
        EXPECT_EQ(QTNewGWorld(&world, test.format, &test.bounds, nullptr, nullptr, 0), test.expected);
        EXPECT_EQ(world, nullptr);
    }
    GWorldPtr world = nullptr;
    Rect bounds{0, 0, 4, 4};
    EXPECT_EQ(NewGWorld(&world, 8, &bounds, nullptr, nullptr, 0), cDepthErr);
}

TEST(Worlds, DisposingTheCurrentWorldLeavesNoPort) {
    GWorldPtr world = nullptr;
    Rect bounds{0, 0, 4, 4};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    DisposeGWorld(world);
    EXPECT_EQ(CurrentPort(), nullptr);
    PaintRect(&bounds); // must not touch freed pixels
    EXPECT_EQ(QDError(), qdNoPortErr);
}

TEST(Painting, RectsInForeBackAndInverted) {
    test::World world(20, 20);
    RGBColor red{0xFF00, 0, 0}, blue{0, 0, 0xFFFF};
    RGBForeColor(&red);
    RGBBackColor(&blue);
    Rect paint{0, 0, 5, 10}, erase{10, 10, 12, 20}, invert{0, 5, 5, 15};
    PaintRect(&paint);
    EraseRect(&erase);
    InvertRect(&invert);
    EXPECT_EQ(world.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(world.pixel(4, 4), 0xFFFF0000u);
    EXPECT_EQ(world.pixel(7, 2), 0xFF00FFFFu); // red inverted
    EXPECT_EQ(world.pixel(12, 2), kBlack);     // white inverted
    EXPECT_EQ(world.pixel(10, 10), 0xFF0000FFu);
    EXPECT_EQ(world.pixel(19, 11), 0xFF0000FFu);
    EXPECT_EQ(world.pixel(19, 12), kWhite);
    RGBColor back;
    GetForeColor(&back);
    EXPECT_EQ(back.red, 0xFF00);
}

// A band that runs past the world's bounds (as a gradient's last band does) paints the
// part inside and nothing else; one wholly outside paints nothing.
TEST(Painting, RectsPastTheBoundsAreCutOff) {
    test::World world(6, 4);
    const RGBColor red{0xFF00, 0, 0};
    RGBForeColor(&red);
    const Rect past{2, 1, 6, 8}; // rows 2 to 5 and columns 1 to 7 of a 6-by-4 world
    PaintRect(&past);
    for (int v = 0; v < 4; ++v)
        for (int h = 0; h < 6; ++h)
            EXPECT_EQ(world.pixel(h, v), v >= 2 && h >= 1 ? 0xFFFF0000u : kWhite) << h << ", " << v;
    const Rect beyond{4, 0, 6, 6}, before{-3, -9, -1, 2};
    PaintRect(&beyond);
    PaintRect(&before);
    EXPECT_EQ(CountPixels(world, 6, 4, 0xFFFF0000u), 10);
}

TEST(Painting, FramesUseThePenInsideTheShape) {
    test::World world(20, 20);
    PenSize(3, 1);
    Rect frame{2, 2, 12, 17};
    FrameRect(&frame);
    // Left and right sides three pixels wide, top and bottom one pixel high, all inside the rectangle.
    for (int v = 2; v < 12; ++v)
        for (int h = 2; h < 17; ++h) {
            bool onFrame = v == 2 || v == 11 || h < 5 || h >= 14;
            ASSERT_EQ(world.pixel(h, v) == kBlack, onFrame) << h << "," << v;
        }
    EXPECT_EQ(CountPixels(world, 20, 20, kBlack), 2 * 15 + 2 * 3 * 8);
    PenNormal();
}

TEST(Painting, FrameOvalIsTheOvalMinusTheInsetOval) {
    test::World world(40, 40);
    Rect oval{0, 0, 40, 40}, inner{1, 1, 39, 39};
    FrameOval(&oval);
    ScopedRgn outer, hole;
    OpenRgn();
    FrameOval(&oval);
    CloseRgn(outer);
    OpenRgn();
    FrameOval(&inner);
    CloseRgn(hole);
    for (int v = 0; v < 40; ++v)
        for (int h = 0; h < 40; ++h) {
            Point point{SInt16(v), SInt16(h)};
            bool expected = PtInRgn(point, outer) && !PtInRgn(point, hole);
            ASSERT_EQ(world.pixel(h, v) == kBlack, expected) << h << "," << v;
        }
}

TEST(Painting, LinesFollowThePen) {
    test::World world(20, 20);
    MoveTo(2, 3);
    LineTo(8, 3);
    for (int h = 2; h <= 8; ++h)
        EXPECT_EQ(world.pixel(h, 3), kBlack);
    EXPECT_EQ(world.pixel(9, 3), kWhite);
    PenSize(2, 2);
    MoveTo(10, 10);
    LineTo(10, 14);
    EXPECT_EQ(CountPixels(world, 20, 20, kBlack), 7 + 2 * 6);
    Point pen;
    GetPen(&pen);
    EXPECT_EQ(pen.v, 14);
    PenNormal();
    MoveTo(0, 0);
    LineTo(4, 4); // a diagonal touches exactly one pixel per step
    for (int step = 0; step <= 4; ++step)
        EXPECT_EQ(world.pixel(step, step), kBlack);
}

TEST(Clipping, PaintStaysInsideAnLShapedClip) {
    test::World world(30, 30);
    ScopedRgn clip;
    test::RegionFromRects(clip, {{0, 0, 10, 30}, {10, 0, 30, 10}});
    SetClip(clip);
    Rect all{0, 0, 30, 30};
    PaintRect(&all);
    for (int v = 0; v < 30; ++v)
        for (int h = 0; h < 30; ++h)
            ASSERT_EQ(world.pixel(h, v) == kBlack, v < 10 || h < 10) << h << "," << v;
    ScopedRgn readBack;
    GetClip(readBack);
    EXPECT_TRUE(EqualRgn(readBack, clip));
}

TEST(Clipping, ClipStaysInLocalCoordinatesAfterSetOrigin) {
    test::World world(20, 20);
    Rect clip{0, 0, 5, 5};
    ClipRect(&clip);
    SetOrigin(-10, -10); // local (-10,-10) is now the top-left pixel
    Rect bounds;
    GetPortBounds(world.get(), &bounds);
    EXPECT_EQ(bounds.left, -10);
    EXPECT_EQ(bounds.bottom, 10);
    Rect all{-20, -20, 20, 20};
    PaintRect(&all);
    // The clip (0,0)-(5,5) in local coordinates now lies at pixels (10,10)-(15,15).
    SetOrigin(0, 0);
    for (int v = 0; v < 20; ++v)
        for (int h = 0; h < 20; ++h)
            ASSERT_EQ(world.pixel(h, v) == kBlack, h >= 10 && h < 15 && v >= 10 && v < 15) << h << "," << v;
}

TEST(Clipping, VisibleRegionLimitsDrawingAndMovesWithTheOrigin) {
    test::World world(20, 20);
    ScopedRgn visible;
    SetRectRgn(visible, 0, 0, 10, 20);
    SetPortVisibleRegion(world.get(), visible);
    SetOrigin(5, 0); // visible region follows the pixels: local 5..15 are pixels 0..10
    Rect all{-100, -100, 100, 100};
    PaintRect(&all);
    SetOrigin(0, 0);
    EXPECT_EQ(world.pixel(9, 5), kBlack);
    EXPECT_EQ(world.pixel(10, 5), kWhite);
}

TEST(Regions, PaintEraseAndFrameRegions) {
    test::World world(30, 30);
    ScopedRgn shape;
    test::RegionFromRects(shape, {{0, 0, 10, 30}, {10, 0, 30, 10}});
    PaintRgn(shape);
    EXPECT_EQ(CountPixels(world, 30, 30, kBlack), 300 + 200);
    EraseRgn(shape);
    EXPECT_EQ(CountPixels(world, 30, 30, kWhite), 900);
    FrameRgn(shape);
    // The frame of the L is its one-pixel inside border: area minus the L shrunk by one.
    ScopedRgn inner;
    CopyRgn(shape, inner);
    InsetRgn(inner, 1, 1);
    for (int v = 0; v < 30; ++v)
        for (int h = 0; h < 30; ++h) {
            Point point{SInt16(v), SInt16(h)};
            ASSERT_EQ(world.pixel(h, v) == kBlack, PtInRgn(point, shape) && !PtInRgn(point, inner))
                << h << "," << v;
        }
}

} // namespace

namespace {

// GetCPixel reads the current port: each 8-bit component replicated to 16 bits, black
// outside the port's rectangle (also after SetOrigin moves it) and with no port current.
TEST(Worlds, GetCPixelReadsTheCurrentPort) {
    {
        test::World world(20, 10);
        const RGBColor paint{0xAB00, 0x1200, 0xFF00};
        RGBForeColor(&paint);
        Rect box{2, 3, 5, 8};
        PaintRect(&box);
        struct Case {
            SInt16 h, v;
            RGBColor expected;
        };
        const Case cases[] = {
            {3, 2, {0xABAB, 0x1212, 0xFFFF}}, // painted
            {0, 0, {0xFFFF, 0xFFFF, 0xFFFF}}, // white
            {20, 0, {0, 0, 0}},               // outside
            {-1, 5, {0, 0, 0}},               // outside
        };
        for (const Case& test : cases) {
            RGBColor colour{1, 1, 1};
            GetCPixel(test.h, test.v, &colour);
            EXPECT_EQ(colour.red, test.expected.red) << test.h << "," << test.v;
            EXPECT_EQ(colour.green, test.expected.green) << test.h << "," << test.v;
            EXPECT_EQ(colour.blue, test.expected.blue) << test.h << "," << test.v;
        }
        SetOrigin(10, 0); // local (13, 2) is the painted pixel now
        RGBColor moved;
        GetCPixel(13, 2, &moved);
        EXPECT_EQ(moved.red, 0xABAB);
    }
    CGrafPtr saved = nullptr;
    GetGWorld(&saved, nullptr);
    SetGWorld(nullptr, nullptr);
    RGBColor none{1, 1, 1};
    GetCPixel(0, 0, &none);
    EXPECT_EQ(none.red + none.green + none.blue, 0);
    SetGWorld(saved, nullptr);
}

} // namespace
