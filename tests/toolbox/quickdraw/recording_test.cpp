// Region recording: rectangles, ovals and polygons recorded with OpenRgn/CloseRgn
// compared with independently computed pixel sets, and with what painting fills.
#include "test_support.h"

namespace {

using test::Grid;
using test::RegionMatches;

// A region recorded from the drawing calls in draw, on a scratch world.
template <typename Draw> void Record(RgnHandle region, Draw draw) {
    test::World world(8, 8);
    OpenRgn();
    draw();
    CloseRgn(region);
}

// Reference oval: pixels whose centres satisfy the ellipse equation, in floating point.
Grid OvalGrid(const Rect& rect) {
    Grid grid(rect.left - 2, rect.top - 2, rect.right - rect.left + 4, rect.bottom - rect.top + 4);
    double cx = (rect.left + rect.right) / 2.0, cy = (rect.top + rect.bottom) / 2.0;
    double rx = (rect.right - rect.left) / 2.0, ry = (rect.bottom - rect.top) / 2.0;
    for (int v = rect.top; v < rect.bottom; ++v)
        for (int h = rect.left; h < rect.right; ++h) {
            double dx = (h + 0.5 - cx) / rx, dy = (v + 0.5 - cy) / ry;
            grid.set(h, v, dx * dx + dy * dy <= 1.0 + 1e-12);
        }
    return grid;
}

TEST(Recording, RectangleIsTheRectangle) {
    ScopedRgn recorded, expected;
    Rect rect{5, 10, 25, 40};
    Record(recorded, [&] { FrameRect(&rect); });
    RectRgn(expected, &rect);
    EXPECT_TRUE(EqualRgn(recorded, expected));
    Record(recorded, [&] { PaintRect(&rect); });
    EXPECT_TRUE(EqualRgn(recorded, expected));
}

TEST(Recording, OvalsMatchTheEllipseOfPixelCentres) {
    const Rect ovals[] = {{0, 0, 10, 10}, {3, -4, 20, 31}, {0, 0, 1, 1}, {0, 0, 2, 7}, {-50, -60, 51, 61}};
    for (const Rect& rect : ovals) {
        SCOPED_TRACE(testing::Message()
                     << rect.top << "," << rect.left << "," << rect.bottom << "," << rect.right);
        ScopedRgn recorded;
        Record(recorded, [&] { FrameOval(&rect); });
        EXPECT_TRUE(RegionMatches(recorded, OvalGrid(rect)));
        Rect bounds;
        GetRegionBounds(recorded, &bounds);
        EXPECT_TRUE(EqualRect(&bounds, &rect)); // touches all four sides
    }
}

TEST(Recording, PolygonsFillByPixelCentres) {
    // Right triangle (0,0) (10,0) (0,10): a pixel is inside when its centre lies strictly left of
    // the diagonal h + v = 10; a centre exactly on it belongs to the pixel on the right, outside.
    ScopedRgn triangle;
    Record(triangle, [] {
        MoveTo(0, 0);
        LineTo(10, 0);
        LineTo(0, 10);
        LineTo(0, 0);
    });
    Grid expected(-2, -2, 14, 14);
    for (int v = 0; v < 10; ++v)
        for (int h = 0; h < 10; ++h)
            expected.set(h, v, h + v + 1 < 10);
    EXPECT_TRUE(RegionMatches(triangle, expected));

    // A square outline recorded as lines is the square's rectangle.
    ScopedRgn square, rect;
    Record(square, [] {
        MoveTo(3, 4);
        LineTo(13, 4);
        LineTo(13, 9);
        LineTo(3, 9);
        LineTo(3, 4);
    });
    SetRectRgn(rect, 3, 4, 13, 9);
    EXPECT_TRUE(EqualRgn(square, rect));
}

TEST(Recording, OutlinesWithoutAreaGiveAnEmptyRegion) {
    ScopedRgn region;
    Record(region, [] {
        MoveTo(5, 5);
        LineTo(5, 5); // a one-point polygon, closed back onto itself
    });
    EXPECT_TRUE(EmptyRgn(region));
    Record(region, [] {
        MoveTo(0, 0);
        LineTo(10, 10);
        LineTo(0, 0); // there and back: no area
    });
    EXPECT_TRUE(EmptyRgn(region));
}

TEST(Recording, ShapesCombineByParity) {
    // Separate frames add up; a frame inside another cuts a hole.
    ScopedRgn strips;
    Record(strips, [] {
        for (int index = 0; index < 4; ++index) {
            Rect strip{SInt16(index * 5), 0, SInt16(index * 5 + 5), SInt16(10 + index)};
            FrameRect(&strip);
        }
    });
    Grid expected(-2, -2, 30, 30);
    for (int index = 0; index < 4; ++index)
        expected.addRect({SInt16(index * 5), 0, SInt16(index * 5 + 5), SInt16(10 + index)});
    EXPECT_TRUE(RegionMatches(strips, expected));

    ScopedRgn ring;
    Record(ring, [] {
        Rect outer{0, 0, 20, 20}, inner{5, 5, 15, 15};
        FrameRect(&outer);
        FrameRect(&inner);
    });
    EXPECT_TRUE(PtInRgn(Point{2, 2}, ring));
    EXPECT_FALSE(PtInRgn(Point{10, 10}, ring));
}

TEST(Recording, RecordingDrawsNothingAndPaintingMatchesTheRecordedArea) {
    test::World world(64, 64);
    Rect oval{4, 6, 50, 60};
    ScopedRgn recorded;
    OpenRgn();
    PaintOval(&oval);
    CloseRgn(recorded);
    EXPECT_EQ(world.pixel(30, 30), 0xFFFFFFFFu); // nothing drawn while recording
    PaintOval(&oval);
    for (int v = 0; v < 64; ++v)
        for (int h = 0; h < 64; ++h)
            ASSERT_EQ(world.pixel(h, v) == 0xFF000000u, bool(PtInRgn(Point{SInt16(v), SInt16(h)}, recorded)))
                << h << "," << v;
}

TEST(Polygons, PaintPolyFillsThePolygon) {
    test::World world(20, 20);
    PolyHandle polygon = OpenPoly();
    ASSERT_NE(polygon, nullptr);
    MoveTo(2, 2);
    LineTo(12, 2);
    LineTo(12, 7);
    LineTo(2, 7);
    ClosePoly();
    PaintPoly(polygon);
    ScopedRgn area, rect;
    PolyToRgn(polygon, area);
    SetRectRgn(rect, 2, 2, 12, 7);
    EXPECT_TRUE(EqualRgn(area, rect));
    EXPECT_EQ(world.pixel(2, 2), 0xFF000000u);
    EXPECT_EQ(world.pixel(11, 6), 0xFF000000u);
    EXPECT_EQ(world.pixel(12, 6), 0xFFFFFFFFu);
    KillPoly(polygon);
}

} // namespace
