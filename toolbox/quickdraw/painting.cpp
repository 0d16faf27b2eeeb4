// Drawing into the current port: colours and pen, the rectangle, oval and region
// shapes, lines, and the fill that clips every pixel to what the port may touch.
#include "quickdraw/recording.h"

#include <algorithm>
#include <cstdlib>

using namespace toolbox::quickdraw;

namespace {

// The current port, noting qdNoPortErr when there is none.
GrafPtr DrawingPort() {
    GrafPtr port = CurrentPort();
    SetQDError(port == nullptr ? qdNoPortErr : noErr);
    return port;
}

// Sets area to a rectangle (empty when it has none).
void SetRectArea(pixman_region32_t* area, const Rect& rect) {
    pixman_box32_t box = BoxFromRect(rect);
    pixman_region32_clear(area);
    if (box.x1 < box.x2)
        pixman_region32_union_rect(area, area, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);
}

// The frame of an area: the area minus the area shrunk by the pen on every side.
void FrameOfArea(GrafPort& port, pixman_region32_t* area) {
    ScopedRgn inner;
    if (inner.get() == nullptr) return;
    pixman_region32_copy(&inner.get()->region, area);
    InsetRgn(inner, std::max<SInt16>(port.penSize.h, 0), std::max<SInt16>(port.penSize.v, 0));
    pixman_region32_subtract(area, area, &inner.get()->region);
}

// Records the area when a region recording is open, else fills it.
void PaintOrRecord(GrafPort& port, pixman_region32_t* area, FillKind kind) {
    if (port.regionRecording != nullptr) {
        RecordArea(port, area);
        return;
    }
    FillArea(port, area, kind);
}

// The pen-wide frame of a rectangle.
void FrameRectArea(GrafPort& port, const Rect& rect, pixman_region32_t* area) {
    SetRectArea(area, rect);
    if (port.penSize.h <= 0 || port.penSize.v <= 0) {
        pixman_region32_clear(area);
        return;
    }
    Rect inner = rect;
    InsetRect(&inner, port.penSize.h, port.penSize.v);
    pixman_box32_t box = BoxFromRect(inner);
    if (box.x1 < box.x2) {
        pixman_region32_t hole;
        pixman_region32_init_rect(&hole, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);
        pixman_region32_subtract(area, area, &hole);
        pixman_region32_fini(&hole);
    }
}

// A pixel of the fore colour blended over below with the port's operation colour.
std::uint32_t BlendPixel(std::uint32_t ink, std::uint32_t below, const RGBColor& weights) {
    return 0xFF000000u | MixChannel((ink >> 16) & 0xFF, (below >> 16) & 0xFF, weights.red) << 16 |
           MixChannel((ink >> 8) & 0xFF, (below >> 8) & 0xFF, weights.green) << 8 |
           MixChannel(ink & 0xFF, below & 0xFF, weights.blue);
}

// True when a background pattern has any bit set (all clear erases with the back colour alone).
bool PatternHasInk(const Pattern& pattern) {
    return std::any_of(std::begin(pattern.pat), std::end(pattern.pat), [](UInt8 row) { return row != 0; });
}

// The pattern's bit at a local point; the pattern repeats every 8 pixels from (0, 0).
bool PatternBit(const Pattern& pattern, int h, int v) {
    return (pattern.pat[v & 7] >> (7 - (h & 7))) & 1;
}

} // namespace

namespace toolbox::quickdraw {

// The area that drawing into port may touch, in local coordinates.
void DrawableArea(GrafPort& port, pixman_region32_t* result) {
    SetRectArea(result, port.portRect);
    if (port.visRgn != nullptr) pixman_region32_intersect(result, result, &port.visRgn->region);
    if (port.clipRgn != nullptr) pixman_region32_intersect(result, result, &port.clipRgn->region);
}

// Fills area with the fore or back colour, or inverts its colour bits, within what the port may touch.
void FillArea(GrafPort& port, pixman_region32_t* area, FillKind kind) {
    if (port.pixMap.baseAddr == nullptr) return;
    Area drawable;
    DrawableArea(port, drawable.get());
    pixman_region32_intersect(drawable.get(), drawable.get(), area);
    std::uint32_t color = PixelForColor(kind == FillKind::Back ? port.backColor : port.foreColor);
    int count = 0;
    pixman_box32_t* boxes = pixman_region32_rectangles(drawable.get(), &count);
    for (int index = 0; index < count; ++index) {
        const pixman_box32_t& box = boxes[index];
        for (int y = box.y1; y < box.y2; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(
                port.pixMap.baseAddr + std::ptrdiff_t(y - port.portRect.top) * port.pixMap.rowBytes);
            std::uint32_t* first = row + (box.x1 - port.portRect.left);
            std::size_t width = static_cast<std::size_t>(box.x2 - box.x1);
            if (kind == FillKind::Invert)
                for (std::size_t x = 0; x < width; ++x)
                    first[x] ^= 0x00FFFFFFu;
            else if (kind == FillKind::Fore && port.penMode == blend)
                for (std::size_t x = 0; x < width; ++x)
                    first[x] = BlendPixel(color, first[x], port.opColor);
            else if (kind == FillKind::Back && PatternHasInk(port.backPattern)) {
                std::uint32_t ink = PixelForColor(port.foreColor);
                for (std::size_t x = 0; x < width; ++x)
                    first[x] = PatternBit(port.backPattern, box.x1 + int(x), y) ? ink : color;
            } else
                std::fill_n(first, width, color);
        }
    }
}

// Adds an area to the port's open recording by parity.
void RecordArea(GrafPort& port, pixman_region32_t* area) {
    RecordingParity(&port.regionRecording->parity, area);
}

// parity := parity XOR area.
void RecordingParity(pixman_region32_t* parity, pixman_region32_t* area) {
    Area overlap;
    pixman_region32_intersect(overlap.get(), parity, area);
    pixman_region32_union(parity, parity, area);
    pixman_region32_subtract(parity, parity, overlap.get());
}

} // namespace toolbox::quickdraw

// ---- Colours and pen ----

// Sets the current port's foreground colour.
void RGBForeColor(const RGBColor* color) {
    if (GrafPtr port = DrawingPort(); port != nullptr && color != nullptr) port->foreColor = *color;
}

// Sets the current port's background colour.
void RGBBackColor(const RGBColor* color) {
    if (GrafPtr port = DrawingPort(); port != nullptr && color != nullptr) port->backColor = *color;
}

// The current port's foreground colour.
void GetForeColor(RGBColor* color) {
    GetPortForeColor(DrawingPort(), color);
}

// The current port's background colour.
void GetBackColor(RGBColor* color) {
    GetPortBackColor(DrawingPort(), color);
}

// Sets the current port's pen mode.
void PenMode(SInt16 mode) {
    if (GrafPtr port = DrawingPort(); port != nullptr) port->penMode = mode;
}

// The port's pen mode.
SInt16 GetPortPenMode(GrafPort* port) {
    return port != nullptr ? port->penMode : SInt16{patCopy};
}

// Sets the current port's blend weight colour.
void OpColor(const RGBColor* color) {
    if (GrafPtr port = DrawingPort(); port != nullptr && color != nullptr) port->opColor = *color;
}

// Sets the pen size.
void PenSize(SInt16 width, SInt16 height) {
    if (GrafPtr port = DrawingPort(); port != nullptr) port->penSize = Point{height, width};
}

// Pen back to 1 by 1, mode patCopy.
void PenNormal() {
    PenSize(1, 1);
    PenMode(patCopy);
}

// Sets the current port's background pattern.
void BackPat(const Pattern* pattern) {
    if (GrafPtr port = DrawingPort(); port != nullptr && pattern != nullptr) port->backPattern = *pattern;
}

// Moves the pen; starts a new polygon contour point when a polygon is open.
void MoveTo(SInt16 h, SInt16 v) {
    GrafPtr port = DrawingPort();
    if (port == nullptr) return;
    port->penLocation = Point{v, h};
    if (port->polygonRecording != nullptr && port->polygonRecording->polygon->points.empty())
        port->polygonRecording->polygon->points.push_back(port->penLocation);
}

// Moves the pen relatively.
void Move(SInt16 dh, SInt16 dv) {
    if (GrafPtr port = DrawingPort(); port != nullptr)
        MoveTo(static_cast<SInt16>(port->penLocation.h + dh), static_cast<SInt16>(port->penLocation.v + dv));
}

// The pen's position.
void GetPen(Point* point) {
    if (GrafPtr port = DrawingPort(); port != nullptr && point != nullptr) *point = port->penLocation;
}

// The pixels a pen of the port's size covers along a line (the pen hangs below and right of each point).
static void LineArea(GrafPort& port, Point from, Point to, pixman_region32_t* area) {
    std::vector<pixman_box32_t> boxes;
    int width = port.penSize.h, height = port.penSize.v;
    if (width > 0 && height > 0) {
        int x = from.h, y = from.v, x1 = to.h, y1 = to.v;
        int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
        int stepX = x < x1 ? 1 : -1, stepY = y < y1 ? 1 : -1, error = dx + dy;
        while (true) {
            boxes.push_back({x, y, x + width, y + height});
            if (x == x1 && y == y1) break;
            int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x += stepX;
            }
            if (twice <= dx) {
                error += dx;
                y += stepY;
            }
        }
    }
    SetRegionFromBoxes(area, boxes);
    ClampToPlane(area);
}

// Draws a line to (h, v); while recording, adds an edge (region) or a vertex (polygon) instead.
void LineTo(SInt16 h, SInt16 v) {
    GrafPtr port = DrawingPort();
    if (port == nullptr) return;
    Point from = port->penLocation, to{v, h};
    port->penLocation = to;
    if (port->polygonRecording != nullptr) {
        std::vector<Point>& points = port->polygonRecording->polygon->points;
        if (points.empty()) points.push_back(from);
        points.push_back(to);
        return;
    }
    if (port->regionRecording != nullptr) {
        port->regionRecording->edges.push_back({from.h, from.v, to.h, to.v});
        return;
    }
    Area area;
    LineArea(*port, from, to, area.get());
    FillArea(*port, area.get(), FillKind::Fore);
}

// Draws a line relatively.
void Line(SInt16 dh, SInt16 dv) {
    if (GrafPtr port = DrawingPort(); port != nullptr)
        LineTo(static_cast<SInt16>(port->penLocation.h + dh), static_cast<SInt16>(port->penLocation.v + dv));
}

// Draws the area that build makes in the current port: recorded instead while a
// region recording is open and the call is one that records.
template <typename Build> static void DrawShape(Build build, FillKind kind, bool records) {
    GrafPtr port = DrawingPort();
    if (port == nullptr) return;
    Area area;
    build(area.get());
    if (records)
        PaintOrRecord(*port, area.get(), kind);
    else
        FillArea(*port, area.get(), kind);
}

// ---- Rectangles ----

// Fills the rectangle with the fore colour.
void PaintRect(const Rect* rect) {
    if (rect != nullptr)
        DrawShape([&](pixman_region32_t* area) { SetRectArea(area, *rect); }, FillKind::Fore, true);
}

// Fills the rectangle with the back colour.
void EraseRect(const Rect* rect) {
    if (rect != nullptr)
        DrawShape([&](pixman_region32_t* area) { SetRectArea(area, *rect); }, FillKind::Back, false);
}

// Inverts the colour bits of the rectangle's pixels.
void InvertRect(const Rect* rect) {
    if (rect != nullptr)
        DrawShape([&](pixman_region32_t* area) { SetRectArea(area, *rect); }, FillKind::Invert, false);
}

// Frames inside the rectangle; a recording takes the whole rectangle's outline.
void FrameRect(const Rect* rect) {
    GrafPtr port = DrawingPort();
    if (port == nullptr || rect == nullptr) return;
    Area area;
    if (port->regionRecording != nullptr) {
        SetRectArea(area.get(), *rect);
        RecordArea(*port, area.get());
        return;
    }
    FrameRectArea(*port, *rect, area.get());
    FillArea(*port, area.get(), FillKind::Fore);
}

// ---- Ovals ----

// Fills the oval with the fore colour.
void PaintOval(const Rect* rect) {
    if (rect != nullptr)
        DrawShape([&](pixman_region32_t* area) { OvalRegion(*rect, area); }, FillKind::Fore, true);
}

// Fills the oval with the back colour.
void EraseOval(const Rect* rect) {
    if (rect != nullptr)
        DrawShape([&](pixman_region32_t* area) { OvalRegion(*rect, area); }, FillKind::Back, false);
}

// Frames inside the oval; a recording takes the whole oval's outline.
void FrameOval(const Rect* rect) {
    GrafPtr port = DrawingPort();
    if (port == nullptr || rect == nullptr) return;
    Area area;
    OvalRegion(*rect, area.get());
    if (port->regionRecording != nullptr) {
        RecordArea(*port, area.get());
        return;
    }
    // The outline is the oval minus the oval of the rectangle inset by the pen.
    if (port->penSize.h <= 0 || port->penSize.v <= 0) return;
    Rect inner = *rect;
    InsetRect(&inner, port->penSize.h, port->penSize.v);
    Area hole;
    OvalRegion(inner, hole.get());
    pixman_region32_subtract(area.get(), area.get(), hole.get());
    FillArea(*port, area.get(), FillKind::Fore);
}

// ---- Regions ----

// The region's own area.
static auto RegionArea(RgnHandle region) {
    return [region](pixman_region32_t* area) { pixman_region32_copy(area, &region->region); };
}

// Fills the region with the fore colour.
void PaintRgn(RgnHandle region) {
    if (region != nullptr) DrawShape(RegionArea(region), FillKind::Fore, true);
}

// Fills the region with the back colour.
void EraseRgn(RgnHandle region) {
    if (region != nullptr) DrawShape(RegionArea(region), FillKind::Back, false);
}

// Inverts the colour bits of the region's pixels.
void InvertRgn(RgnHandle region) {
    if (region != nullptr) DrawShape(RegionArea(region), FillKind::Invert, false);
}

// Frames inside the region's edge; a recording takes the whole region's outline.
void FrameRgn(RgnHandle region) {
    GrafPtr port = DrawingPort();
    if (port == nullptr || region == nullptr) return;
    Area area;
    pixman_region32_copy(area.get(), &region->region);
    if (port->regionRecording != nullptr) {
        RecordArea(*port, area.get());
        return;
    }
    FrameOfArea(*port, area.get());
    FillArea(*port, area.get(), FillKind::Fore);
}
