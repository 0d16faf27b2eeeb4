// Helpers shared by the QuickDraw tests: owned worlds, pixel grids as references,
// and comparison of a region with a grid.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace test {

// A world released at the end of the scope; also makes it current while alive.
class World {
  public:
    World(SInt16 width, SInt16 height) {
        Rect bounds{0, 0, height, width};
        result = QTNewGWorld(&world, 0, &bounds, nullptr, nullptr, 0);
        GetGWorld(&saved, nullptr);
        if (world != nullptr) SetGWorld(world, nullptr);
    }
    ~World() {
        SetGWorld(saved, nullptr);
        DisposeGWorld(world);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    GWorldPtr get() const { return world; }
    OSErr status() const { return result; }
    std::uint32_t pixel(int h, int v) const {
        return GetPortPixel(world, static_cast<SInt16>(h), static_cast<SInt16>(v));
    }

  private:
    GWorldPtr world = nullptr;
    CGrafPtr saved = nullptr;
    OSErr result = noErr;
};

// A set of pixels in a small window of the plane, used as the reference for region tests.
struct Grid {
    int left, top, width, height;
    std::vector<bool> cells;
    Grid(int left, int top, int width, int height)
        : left(left), top(top), width(width), height(height), cells(std::size_t(width) * height) {}
    bool at(int h, int v) const { return cells[std::size_t(v - top) * width + (h - left)]; }
    void set(int h, int v, bool value) { cells[std::size_t(v - top) * width + (h - left)] = value; }
    void addRect(const Rect& rect) {
        for (int v = rect.top; v < rect.bottom; ++v)
            for (int h = rect.left; h < rect.right; ++h)
                set(h, v, true);
    }
};

// Compares a region with a grid cell by cell (PtInRgn), and reports the first few differences.
inline ::testing::AssertionResult RegionMatches(RgnHandle region, const Grid& grid) {
    int differences = 0;
    std::string text;
    for (int v = grid.top; v < grid.top + grid.height; ++v)
        for (int h = grid.left; h < grid.left + grid.width; ++h)
            if (PtInRgn(Point{static_cast<SInt16>(v), static_cast<SInt16>(h)}, region) != grid.at(h, v)) {
                if (++differences <= 5)
                    text += " (" + std::to_string(h) + "," + std::to_string(v) +
                            ")=" + (grid.at(h, v) ? "expected in" : "expected out");
            }
    if (differences == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differences << " pixels differ:" << text;
}

// A region made from a list of rectangles.
inline void RegionFromRects(RgnHandle region, const std::vector<Rect>& rects) {
    SetEmptyRgn(region);
    ScopedRgn piece;
    for (const Rect& rect : rects) {
        RectRgn(piece, &rect);
        UnionRgn(region, piece, region);
    }
}

} // namespace test
