// Scan conversion of the shapes that become regions: ovals, outlines made of line
// edges (polygons), and the set pixels of 1-bit bitmaps.
//
// All three sample pixel centres: a pixel (x, y) belongs to a shape when the point
// (x + 1/2, y + 1/2) lies inside it. That makes a rectangle's oval or polygon cover
// exactly the rectangle's pixels at their widest, and keeps every test exact in
// integer arithmetic.
#include "quickdraw/region_record.h"

#include <toolbox/quickdraw.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace toolbox::quickdraw {

namespace {

using Wide = unsigned __int128; // products of four 16-bit spans need 64+ bits

// floor(numerator / denominator) for a positive denominator.
int64_t FloorDivide(int64_t numerator, int64_t denominator) {
    int64_t quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) --quotient;
    return quotient;
}

// ceil(numerator / denominator) for a positive denominator.
int64_t CeilDivide(int64_t numerator, int64_t denominator) {
    return -FloorDivide(-numerator, denominator);
}

} // namespace

// The oval inscribed in rect. In doubled coordinates centred on the oval, a pixel
// centre is (dx, dy) = (2x + 1 - (left + right), 2y + 1 - (top + bottom)) and lies
// inside when dx²·h² + dy²·w² <= w²·h².
void OvalRegion(const Rect& rect, pixman_region32_t* result) {
    int64_t width = int64_t(rect.right) - rect.left, height = int64_t(rect.bottom) - rect.top;
    std::vector<pixman_box32_t> boxes;
    if (width > 0 && height > 0) {
        Wide w2 = Wide(width * width), h2 = Wide(height * height);
        for (int64_t y = rect.top; y < rect.bottom; ++y) {
            int64_t dy = 2 * y + 1 - (int64_t(rect.top) + rect.bottom);
            Wide limit = w2 * (h2 - Wide(dy * dy)); // dx² · h² must not exceed this
            // Largest dx >= 0 inside: start from the floating estimate, then settle exactly.
            auto inside = [&](int64_t dx) { return Wide(dx * dx) * h2 <= limit; };
            int64_t dx =
                static_cast<int64_t>(static_cast<long double>(width) *
                                     std::sqrt(1.0L - static_cast<long double>(dy * dy) /
                                                          static_cast<long double>(height * height)));
            while (dx > 0 && !inside(dx))
                --dx;
            while (inside(dx + 1))
                ++dx;
            // dx must have the parity of (width + 1): the centres sit on every other doubled unit.
            if ((dx - (width + 1)) % 2 != 0) --dx;
            if (dx < 0) continue;
            int64_t first = (-dx - 1 + rect.left + rect.right) / 2;
            int64_t last = (dx - 1 + rect.left + rect.right) / 2;
            // (…)/2 above divides even numbers, so truncation is exact.
            boxes.push_back({static_cast<int32_t>(first), static_cast<int32_t>(y),
                             static_cast<int32_t>(last + 1), static_cast<int32_t>(y + 1)});
        }
    }
    SetRegionFromBoxes(result, boxes);
}

// The even-odd area of a set of edges: on each row the edges crossing the row's
// centre line are sorted, and pixels whose centres fall between the first and second
// crossing, third and fourth, and so on, are inside. A row with an odd crossing count
// (an outline left open) drops its last crossing.
void EdgesRegion(const std::vector<Edge>& edges, pixman_region32_t* result) {
    std::vector<pixman_box32_t> boxes;
    int top = INT32_MAX, bottom = INT32_MIN;
    for (const Edge& edge : edges) {
        if (edge.y0 == edge.y1) continue;
        top = std::min({top, edge.y0, edge.y1});
        bottom = std::max({bottom, edge.y0, edge.y1});
    }
    std::vector<int64_t> crossings;
    for (int y = top; y < bottom; ++y) {
        crossings.clear();
        for (const Edge& edge : edges) {
            int64_t x0 = edge.x0, y0 = edge.y0, x1 = edge.x1, y1 = edge.y1;
            if (y0 == y1) continue;
            if (y0 > y1) {
                std::swap(x0, x1);
                std::swap(y0, y1);
            }
            if (y < y0 || y >= y1) continue;
            // First pixel whose centre is at or right of the crossing: ceil(crossing - 1/2).
            int64_t numerator = (2 * x0 - 1) * (y1 - y0) + (2 * y + 1 - 2 * y0) * (x1 - x0);
            crossings.push_back(CeilDivide(numerator, 2 * (y1 - y0)));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t index = 0; index + 1 < crossings.size(); index += 2)
            boxes.push_back({static_cast<int32_t>(crossings[index]), y,
                             static_cast<int32_t>(crossings[index + 1]), y + 1});
    }
    SetRegionFromBoxes(result, boxes);
    ClampToPlane(result);
}

} // namespace toolbox::quickdraw

using namespace toolbox::quickdraw;

// Makes the region the set pixels of a 1-bit bitmap, one box per run of set bits.
OSErr BitMapToRegion(RgnHandle region, const BitMap* bitmap) {
    if (region == nullptr || bitmap == nullptr) return paramErr;
    const Rect& bounds = bitmap->bounds;
    int64_t width = int64_t(bounds.right) - bounds.left, height = int64_t(bounds.bottom) - bounds.top;
    if (bitmap->pixelSize != 1 || width < 0 || height < 0) return paramErr;
    if (width == 0 || height == 0) {
        SetEmptyRgn(region);
        return noErr;
    }
    if (bitmap->baseAddr == nullptr || bitmap->rowBytes < (width + 7) / 8) return paramErr;
    std::vector<pixman_box32_t> boxes;
    for (int64_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<const unsigned char*>(bitmap->baseAddr) + y * bitmap->rowBytes;
        int64_t x = 0;
        while (x < width) {
            while (x < width && !(row[x >> 3] & (0x80 >> (x & 7))))
                ++x;
            int64_t start = x;
            while (x < width && (row[x >> 3] & (0x80 >> (x & 7))))
                ++x;
            if (x > start)
                boxes.push_back({static_cast<int32_t>(bounds.left + start),
                                 static_cast<int32_t>(bounds.top + y), static_cast<int32_t>(bounds.left + x),
                                 static_cast<int32_t>(bounds.top + y + 1)});
        }
    }
    SetRegionFromBoxes(&region->region, boxes);
    return noErr;
}
