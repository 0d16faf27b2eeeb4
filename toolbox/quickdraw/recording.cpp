// Region and polygon recording: OpenRgn/CloseRgn collect the outlines drawn while
// they are open, OpenPoly/ClosePoly collect a polygon's vertices.
#include "quickdraw/recording.h"

#include <memory>
#include <new>

using namespace toolbox::quickdraw;

// Starts a region recording on the current port, discarding one left open.
void OpenRgn() {
    GrafPtr port = CurrentPort();
    if (port == nullptr) return SetQDError(qdNoPortErr);
    try {
        port->regionRecording = std::make_unique<RegionRecording>();
        SetQDError(noErr);
    } catch (const std::bad_alloc&) {
        SetQDError(memFullErr);
    }
}

// Ends the recording: the region is the parity of the recorded areas and of the
// even-odd area of the recorded lines.
void CloseRgn(RgnHandle region) {
    GrafPtr port = CurrentPort();
    if (port == nullptr) return SetQDError(qdNoPortErr);
    std::unique_ptr<RegionRecording> recording = std::move(port->regionRecording);
    if (recording == nullptr || region == nullptr) return SetQDError(paramErr);
    pixman_region32_t lines;
    pixman_region32_init(&lines);
    EdgesRegion(recording->edges, &lines);
    RecordingParity(&recording->parity, &lines);
    pixman_region32_fini(&lines);
    pixman_region32_copy(&region->region, &recording->parity);
    ClampToPlane(&region->region);
    SetQDError(noErr);
}

// Starts recording a polygon on the current port.
PolyHandle OpenPoly() {
    GrafPtr port = CurrentPort();
    if (port == nullptr) {
        SetQDError(qdNoPortErr);
        return nullptr;
    }
    try {
        auto polygon = std::make_unique<PolygonRecord>();
        port->polygonRecording = std::make_unique<PolygonRecording>();
        port->polygonRecording->polygon = polygon.get();
        SetQDError(noErr);
        return polygon.release();
    } catch (const std::bad_alloc&) {
        SetQDError(memFullErr);
        return nullptr;
    }
}

// Ends the polygon recording; the polygon stays with its owner.
void ClosePoly() {
    if (GrafPtr port = CurrentPort(); port != nullptr) port->polygonRecording.reset();
}

// Releases a polygon.
void KillPoly(PolyHandle polygon) {
    if (GrafPtr port = CurrentPort();
        port != nullptr && port->polygonRecording != nullptr && port->polygonRecording->polygon == polygon)
        port->polygonRecording.reset();
    std::unique_ptr<PolygonRecord> owned(polygon);
}

// The polygon's area: its edges, closed from the last vertex back to the first.
void PolyToRgn(PolyHandle polygon, RgnHandle region) {
    if (polygon == nullptr || region == nullptr) return;
    std::vector<Edge> edges;
    const std::vector<Point>& points = polygon->points;
    for (std::size_t index = 0; index < points.size(); ++index) {
        const Point& from = points[index];
        const Point& to = points[(index + 1) % points.size()];
        edges.push_back({from.h, from.v, to.h, to.v});
    }
    EdgesRegion(edges, &region->region);
}

// Fills the polygon in the current port.
void PaintPoly(PolyHandle polygon) {
    ScopedRgn area;
    if (area.get() == nullptr) return;
    PolyToRgn(polygon, area);
    PaintRgn(area);
}
