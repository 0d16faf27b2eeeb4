// QuickDraw internals: the record behind a RgnHandle and helpers shared by the
// region, recording and drawing code.
#pragma once

#include <toolbox/regions.h>

#include <pixman.h>

#include <vector>

// The record behind a RgnHandle: one pixman region, always within the 16-bit plane.
struct RegionRecord {
    pixman_region32_t region;

    RegionRecord() { pixman_region32_init(&region); }
    ~RegionRecord() { pixman_region32_fini(&region); }
    RegionRecord(const RegionRecord&) = delete;
    RegionRecord& operator=(const RegionRecord&) = delete;
};

namespace toolbox::quickdraw {

// The plane that 16-bit coordinates can describe, as a half-open box.
inline constexpr pixman_box32_t kPlane{-32768, -32768, 32767, 32767};

// A pixman region for the scope of one call.
struct Area {
    pixman_region32_t region;
    Area() { pixman_region32_init(&region); }
    ~Area() { pixman_region32_fini(&region); }
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;
    pixman_region32_t* get() { return &region; }
};

// Stores the result of the current call for QDError.
void SetQDError(OSErr result);

// Cuts a region down to the 16-bit plane.
void ClampToPlane(pixman_region32_t* region);

// Replaces region with the union of boxes (any order, any overlap); empty boxes are skipped.
void SetRegionFromBoxes(pixman_region32_t* region, std::vector<pixman_box32_t>& boxes);

// Rect to pixman box (no area gives an empty box).
pixman_box32_t BoxFromRect(const Rect& rect);

// The area of the oval inscribed in the rectangle, as row spans.
void OvalRegion(const Rect& rect, pixman_region32_t* result);

// An edge of a recorded outline, in 16-bit plane coordinates.
struct Edge {
    int x0, y0, x1, y1;
};
// The even-odd area enclosed by the edges (pixel centres sampled).
void EdgesRegion(const std::vector<Edge>& edges, pixman_region32_t* result);

} // namespace toolbox::quickdraw
