// QuickDraw internals: open region and polygon recordings, and the drawing
// primitives that the shape calls share.
#pragma once

#include "quickdraw/region_record.h"

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <vector>

// A polygon: its vertices in order; closed implicitly when filled.
struct PolygonRecord {
    std::vector<Point> points;
};

// An open OpenRgn recording: the parity of every recorded area, and the line edges
// whose even-odd area joins it when the recording closes.
struct RegionRecording {
    pixman_region32_t parity;
    std::vector<toolbox::quickdraw::Edge> edges;

    RegionRecording() { pixman_region32_init(&parity); }
    ~RegionRecording() { pixman_region32_fini(&parity); }
    RegionRecording(const RegionRecording&) = delete;
    RegionRecording& operator=(const RegionRecording&) = delete;
};

// An open OpenPoly recording: the polygon that LineTo extends.
struct PolygonRecording {
    PolygonRecord* polygon = nullptr;
};

namespace toolbox::quickdraw {

// What a fill does to each pixel it reaches.
enum class FillKind { Fore, Back, Invert };

// One 8-bit channel of the blend mode: source × weight + destination × (65535 − weight), rounded.
inline std::uint32_t MixChannel(std::uint32_t source, std::uint32_t destination, std::uint32_t weight) {
    return (source * weight + destination * (65535 - weight) + 32767) / 65535;
}

// Fills area (local coordinates of port) within the port's clip, visible region and bounds.
void FillArea(GrafPort& port, pixman_region32_t* area, FillKind kind);

// Adds an area to the port's open region recording (parity: a second cover removes it).
void RecordArea(GrafPort& port, pixman_region32_t* area);

// parity := parity XOR area.
void RecordingParity(pixman_region32_t* parity, pixman_region32_t* area);

// The area that drawing into port may touch: bounds ∩ visible ∩ clip (local coordinates).
void DrawableArea(GrafPort& port, pixman_region32_t* result);

} // namespace toolbox::quickdraw
