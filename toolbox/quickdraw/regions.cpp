// Regions: creation, set algebra, moving, scaling and queries over pixman.
#include "quickdraw/mapping.h"
#include "quickdraw/region_record.h"

#include <toolbox/quickdraw.h>

#include <algorithm>
#include <memory>
#include <new>

using namespace toolbox::quickdraw;

namespace toolbox::quickdraw {

// Cuts a region down to the 16-bit plane.
void ClampToPlane(pixman_region32_t* region) {
    pixman_box32_t* extents = pixman_region32_extents(region);
    if (extents->x1 >= kPlane.x1 && extents->y1 >= kPlane.y1 && extents->x2 <= kPlane.x2 &&
        extents->y2 <= kPlane.y2)
        return;
    pixman_region32_intersect_rect(region, region, kPlane.x1, kPlane.y1, kPlane.x2 - kPlane.x1,
                                   kPlane.y2 - kPlane.y1);
}

// Replaces region with the union of boxes, which pixman sorts and merges for us.
void SetRegionFromBoxes(pixman_region32_t* region, std::vector<pixman_box32_t>& boxes) {
    std::erase_if(boxes, [](const pixman_box32_t& box) { return box.x1 >= box.x2 || box.y1 >= box.y2; });
    pixman_region32_t made;
    if (!pixman_region32_init_rects(&made, boxes.data(), static_cast<int>(boxes.size()))) {
        pixman_region32_fini(&made);
        pixman_region32_clear(region);
        SetQDError(memFullErr);
        return;
    }
    pixman_region32_copy(region, &made);
    pixman_region32_fini(&made);
}

// Rect to pixman box; a rectangle without area gives an empty box.
pixman_box32_t BoxFromRect(const Rect& rect) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return {0, 0, 0, 0};
    return {rect.left, rect.top, rect.right, rect.bottom};
}

} // namespace toolbox::quickdraw

// Makes a new empty region.
RgnHandle NewRgn() {
    try {
        SetQDError(noErr);
        return std::make_unique<RegionRecord>().release();
    } catch (const std::bad_alloc&) {
        SetQDError(memFullErr);
        return nullptr;
    }
}

// Releases a region.
void DisposeRgn(RgnHandle region) {
    std::unique_ptr<RegionRecord> owned(region);
}

// Empties the region.
void SetEmptyRgn(RgnHandle region) {
    if (region != nullptr) pixman_region32_clear(&region->region);
}

// Makes the region one rectangle, or empty when the rectangle has no area.
void SetRectRgn(RgnHandle region, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    if (region == nullptr) return;
    if (right <= left || bottom <= top) {
        pixman_region32_clear(&region->region);
        return;
    }
    pixman_region32_fini(&region->region);
    pixman_region32_init_rect(&region->region, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top));
}

// Makes the region the rectangle.
void RectRgn(RgnHandle region, const Rect* rect) {
    if (rect != nullptr) SetRectRgn(region, rect->left, rect->top, rect->right, rect->bottom);
}

// Copies source into destination.
void CopyRgn(RgnHandle source, RgnHandle destination) {
    if (source != nullptr && destination != nullptr && source != destination)
        pixman_region32_copy(&destination->region, &source->region);
}

// destination = a ∪ b.
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle destination) {
    if (a != nullptr && b != nullptr && destination != nullptr)
        pixman_region32_union(&destination->region, &a->region, &b->region);
}

// destination = a ∩ b.
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle destination) {
    if (a != nullptr && b != nullptr && destination != nullptr)
        pixman_region32_intersect(&destination->region, &a->region, &b->region);
}

// destination = a minus b.
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle destination) {
    if (a != nullptr && b != nullptr && destination != nullptr)
        pixman_region32_subtract(&destination->region, &a->region, &b->region);
}

// destination = symmetric difference of a and b.
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle destination) {
    if (a == nullptr || b == nullptr || destination == nullptr) return;
    pixman_region32_t both, onlyA, onlyB;
    pixman_region32_init(&onlyA);
    pixman_region32_init(&onlyB);
    pixman_region32_init(&both);
    pixman_region32_subtract(&onlyA, &a->region, &b->region);
    pixman_region32_subtract(&onlyB, &b->region, &a->region);
    pixman_region32_union(&both, &onlyA, &onlyB);
    pixman_region32_copy(&destination->region, &both);
    pixman_region32_fini(&both);
    pixman_region32_fini(&onlyB);
    pixman_region32_fini(&onlyA);
}

// Moves the region, dropping what leaves the 16-bit plane.
void OffsetRgn(RgnHandle region, SInt16 dh, SInt16 dv) {
    if (region == nullptr) return;
    pixman_region32_translate(&region->region, dh, dv);
    ClampToPlane(&region->region);
}

// Shrinks or grows the region on every side by eroding or dilating its boxes.
void InsetRgn(RgnHandle region, SInt16 dh, SInt16 dv) {
    if (region == nullptr || (dh == 0 && dv == 0)) return;
    pixman_region32_t* area = &region->region;
    if (dh < 0 || dv < 0) {
        // Growing: every box grows; growing and shrinking in one call handle each axis in turn.
        int growH = std::max(0, -int(dh)), growV = std::max(0, -int(dv));
        int count = 0;
        pixman_box32_t* boxes = pixman_region32_rectangles(area, &count);
        std::vector<pixman_box32_t> grown(boxes, boxes + count);
        for (pixman_box32_t& box : grown) {
            box.x1 -= growH;
            box.x2 += growH;
            box.y1 -= growV;
            box.y2 += growV;
        }
        SetRegionFromBoxes(area, grown);
        ClampToPlane(area);
    }
    if (dh > 0 || dv > 0) {
        // Shrinking is erosion by a box, done one axis at a time: a point stays when
        // every point within the inset along that axis is in the region too.
        int shrinkH = std::max(0, int(dh)), shrinkV = std::max(0, int(dv));
        pixman_region32_t original, moved;
        pixman_region32_init(&original);
        pixman_region32_init(&moved);
        for (int axis = 0; axis < 2; ++axis) {
            int reach = axis == 0 ? shrinkH : shrinkV;
            pixman_region32_copy(&original, area);
            for (int step = 1; step <= reach && pixman_region32_not_empty(area); ++step) {
                for (int sign : {-1, 1}) {
                    pixman_region32_copy(&moved, &original);
                    pixman_region32_translate(&moved, axis == 0 ? sign * step : 0,
                                              axis == 1 ? sign * step : 0);
                    pixman_region32_intersect(area, area, &moved);
                }
            }
        }
        pixman_region32_fini(&moved);
        pixman_region32_fini(&original);
    }
}

// Scales and moves every box of the region from source to destination.
void MapRgn(RgnHandle region, const Rect* source, const Rect* destination) {
    if (region == nullptr || source == nullptr || destination == nullptr) return;
    long sourceWidth = source->right - source->left, sourceHeight = source->bottom - source->top;
    if (sourceWidth <= 0 || sourceHeight <= 0) return;
    long destinationWidth = destination->right - destination->left;
    long destinationHeight = destination->bottom - destination->top;
    int count = 0;
    pixman_box32_t* boxes = pixman_region32_rectangles(&region->region, &count);
    std::vector<pixman_box32_t> mapped;
    mapped.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        const pixman_box32_t& box = boxes[index];
        mapped.push_back({static_cast<int32_t>(toolbox::quickdraw::MapCoordinate(
                              box.x1, source->left, sourceWidth, destination->left, destinationWidth)),
                          static_cast<int32_t>(toolbox::quickdraw::MapCoordinate(
                              box.y1, source->top, sourceHeight, destination->top, destinationHeight)),
                          static_cast<int32_t>(toolbox::quickdraw::MapCoordinate(
                              box.x2, source->left, sourceWidth, destination->left, destinationWidth)),
                          static_cast<int32_t>(toolbox::quickdraw::MapCoordinate(
                              box.y2, source->top, sourceHeight, destination->top, destinationHeight))});
    }
    SetRegionFromBoxes(&region->region, mapped);
    ClampToPlane(&region->region);
}

// True when the region has no area.
Boolean EmptyRgn(RgnHandle region) {
    return region == nullptr || !pixman_region32_not_empty(&region->region);
}

// True when both regions cover the same points.
Boolean EqualRgn(RgnHandle a, RgnHandle b) {
    if (a == nullptr || b == nullptr) return a == b;
    return pixman_region32_equal(&a->region, &b->region);
}

// True when the pixel at point lies in the region.
Boolean PtInRgn(Point point, RgnHandle region) {
    if (region == nullptr) return false;
    return pixman_region32_contains_point(&region->region, point.h, point.v, nullptr);
}

// True when the rectangle and the region share area.
Boolean RectInRgn(const Rect* rect, RgnHandle region) {
    if (rect == nullptr || region == nullptr) return false;
    pixman_box32_t box = BoxFromRect(*rect);
    if (box.x1 >= box.x2) return false;
    return pixman_region32_contains_rectangle(&region->region, &box) != PIXMAN_REGION_OUT;
}

// The bounding box of the region.
Rect* GetRegionBounds(RgnHandle region, Rect* bounds) {
    if (bounds == nullptr) return nullptr;
    *bounds = Rect{};
    if (region == nullptr || !pixman_region32_not_empty(&region->region)) return bounds;
    const pixman_box32_t* extents = pixman_region32_extents(&region->region);
    SetRect(bounds, static_cast<SInt16>(extents->x1), static_cast<SInt16>(extents->y1),
            static_cast<SInt16>(extents->x2), static_cast<SInt16>(extents->y2));
    return bounds;
}

// True when the region is one rectangle or empty.
Boolean IsRegionRectangular(RgnHandle region) {
    return region == nullptr || pixman_region32_n_rects(&region->region) <= 1;
}

// The boxes of the region in banded order.
std::vector<Rect> GetRegionRects(RgnHandle region) {
    std::vector<Rect> rects;
    if (region == nullptr) return rects;
    int count = 0;
    pixman_box32_t* boxes = pixman_region32_rectangles(&region->region, &count);
    for (int index = 0; index < count; ++index)
        rects.push_back({static_cast<SInt16>(boxes[index].y1), static_cast<SInt16>(boxes[index].x1),
                         static_cast<SInt16>(boxes[index].y2), static_cast<SInt16>(boxes[index].x2)});
    return rects;
}
