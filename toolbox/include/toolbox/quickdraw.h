// QuickDraw: rectangle arithmetic and drawing into the current port.
//
// Rectangles follow the classic rules exactly: 16-bit coordinates, half-open
// pixels, and an empty result of SectRect or InsetRect is (0, 0, 0, 0). Drawing
// calls act on the calling thread's current port (see gworld.h); every pixel they
// touch lies in the port's clip region, its visible region and its bounds. While a
// region recording is open on the port (OpenRgn), the frame and paint calls and
// LineTo add their outline to the recording instead of drawing; outlines combine
// by parity, so framing a rectangle inside another leaves a hole.
#pragma once

#include <toolbox/regions.h>
#include <toolbox/types.h>

// ---- Rectangles and points ----

// Sets the rectangle from its left, top, right and bottom.
TOOLBOX_API void SetRect(Rect* rect, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
// Moves the rectangle (coordinates wrap at 16 bits).
TOOLBOX_API void OffsetRect(Rect* rect, SInt16 dh, SInt16 dv);
// Shrinks (positive) or grows (negative) the rectangle; (0,0,0,0) when nothing is left.
TOOLBOX_API void InsetRect(Rect* rect, SInt16 dh, SInt16 dv);
// Intersection; false and (0,0,0,0) when the rectangles share no area.
TOOLBOX_API Boolean SectRect(const Rect* a, const Rect* b, Rect* result);
// Smallest rectangle holding both.
TOOLBOX_API void UnionRect(const Rect* a, const Rect* b, Rect* result);
// True when the rectangle has no area (right <= left or bottom <= top).
TOOLBOX_API Boolean EmptyRect(const Rect* rect);
// True when both rectangles have the same four coordinates.
TOOLBOX_API Boolean EqualRect(const Rect* a, const Rect* b);
// True when the pixel at point lies in the rectangle (half-open).
TOOLBOX_API Boolean PtInRect(Point point, const Rect* rect);
// Sets a point from its horizontal and vertical position.
TOOLBOX_API void SetPt(Point* point, SInt16 h, SInt16 v);
// Maps a point from the source rectangle onto the destination, scaling each axis (as MapRgn).
TOOLBOX_API void MapPt(Point* point, const Rect* source, const Rect* destination);
// Maps a rectangle's corners from the source rectangle onto the destination.
TOOLBOX_API void MapRect(Rect* rect, const Rect* source, const Rect* destination);

// ---- Colours, pen and operation colour of the current port ----

// Sets the colour that Paint*, Frame* and lines draw with.
TOOLBOX_API void RGBForeColor(const RGBColor* color);
// Sets the colour that Erase* draws with.
TOOLBOX_API void RGBBackColor(const RGBColor* color);
// Reads the current port's foreground colour.
TOOLBOX_API void GetForeColor(RGBColor* color);
// Reads the current port's background colour.
TOOLBOX_API void GetBackColor(RGBColor* color);
// The colour of the current port's pixel at (h, v), local coordinates, each 8-bit
// component replicated into 16 bits (0xAB gives 0xABAB); black outside the port or when
// no port is current.
TOOLBOX_API void GetCPixel(SInt16 h, SInt16 v, RGBColor* color);
// Sets the weight colour that the blend transfer mode uses.
TOOLBOX_API void OpColor(const RGBColor* color);
// Sets the transfer mode of Paint* on the current port: patCopy (the default) paints the
// fore colour; blend mixes it with what lies below, weighted per component by OpColor
// (destination := fore × w + destination × (1 − w)). Other modes paint as patCopy.
TOOLBOX_API void PenMode(SInt16 mode);
// The port's pen mode (patCopy without a port).
TOOLBOX_API SInt16 GetPortPenMode(struct GrafPort* port);
// Sets the pen's width and height (negative values count as 0: nothing is drawn).
TOOLBOX_API void PenSize(SInt16 width, SInt16 height);
// Pen back to 1 by 1 and its mode to patCopy.
TOOLBOX_API void PenNormal();
// Moves the pen without drawing.
TOOLBOX_API void MoveTo(SInt16 h, SInt16 v);
// Moves the pen by (dh, dv) without drawing.
TOOLBOX_API void Move(SInt16 dh, SInt16 dv);
// Draws a line with the pen from its position to (h, v); records an edge while a region is open.
TOOLBOX_API void LineTo(SInt16 h, SInt16 v);
// Draws a line by (dh, dv) from the pen position.
TOOLBOX_API void Line(SInt16 dh, SInt16 dv);
// The pen's position.
TOOLBOX_API void GetPen(Point* point);

// ---- Shapes ----

// Fills the rectangle with the fore colour.
TOOLBOX_API void PaintRect(const Rect* rect);
// Fills the rectangle with the background: the back colour where the port's background pattern
// (BackPat) has a clear bit, the fore colour where it has a set one; the pattern repeats from
// the port's local (0, 0).
TOOLBOX_API void EraseRect(const Rect* rect);
// Sets the current port's background pattern (all bits clear when a port starts).
TOOLBOX_API void BackPat(const Pattern* pattern);
// Inverts the colour bits of the rectangle's pixels.
TOOLBOX_API void InvertRect(const Rect* rect);
// Draws the outline of the rectangle inside it, pen width thick at the sides and pen height at top and
// bottom.
TOOLBOX_API void FrameRect(const Rect* rect);
// The oval inscribed in the rectangle: the pixels whose centres lie inside the ellipse.
TOOLBOX_API void PaintOval(const Rect* rect);
// Fills the oval with the background (as EraseRect).
TOOLBOX_API void EraseOval(const Rect* rect);
// Draws the oval minus the oval inset by the pen.
TOOLBOX_API void FrameOval(const Rect* rect);
// Fills the region with the fore colour.
TOOLBOX_API void PaintRgn(RgnHandle region);
// Fills the region with the background (as EraseRect).
TOOLBOX_API void EraseRgn(RgnHandle region);
// Inverts the colour bits of the region's pixels.
TOOLBOX_API void InvertRgn(RgnHandle region);
// Draws the inside edge of the region, pen width and pen height thick.
TOOLBOX_API void FrameRgn(RgnHandle region);

// ---- Region recording and polygons ----

// Starts recording outlines on the current port.
TOOLBOX_API void OpenRgn();
// Ends the recording and puts the recorded area into region.
TOOLBOX_API void CloseRgn(RgnHandle region);

struct PolygonRecord;
using PolyHandle = PolygonRecord*;
// Starts recording a polygon: LineTo calls add its vertices, starting at the pen position.
TOOLBOX_API PolyHandle OpenPoly();
// Ends the polygon recording.
TOOLBOX_API void ClosePoly();
// Releases a polygon.
TOOLBOX_API void KillPoly(PolyHandle polygon);
// Fills the polygon (closed implicitly, even-odd rule).
TOOLBOX_API void PaintPoly(PolyHandle polygon);
// The polygon's area as a region (closed implicitly, even-odd rule).
TOOLBOX_API void PolyToRgn(PolyHandle polygon, RgnHandle region);

// ---- Pixel transfer ----

// Transfer modes of CopyBits.
enum : SInt16 {
    srcCopy = 0,      // destination := source
    srcOr = 1,        // destination := destination | source
    srcXor = 2,       // destination := destination ^ source (colour bits; alpha stays opaque)
    srcBic = 3,       // destination := destination & ~source
    patCopy = 8,      // pen mode: paint the fore colour
    blend = 32,       // destination := source × w + destination × (1 − w), w = OpColor per component
    transparent = 36, // as srcCopy, leaving out source pixels whose colour is the back colour
    ditherCopy = 64   // as srcCopy: 32-bit to 32-bit needs no dithering
};

// Copies pixels from source to destination, scaling sourceRect onto destinationRect
// (nearest pixel), through mask (destination coordinates; null for none). When
// destination is the current port's pixel map the copy is also clipped to that
// port's clip and visible regions. Both maps must be 32-bit; anything else is refused
// with QDError paramErr and nothing is drawn. The blend weights are the current port's
// OpColor; transparent compares the source's colour bits with the high bytes of the
// current port's back colour (white without a port), and alpha plays no part in it.
TOOLBOX_API void CopyBits(const BitMap* source, const BitMap* destination, const Rect* sourceRect,
                          const Rect* destinationRect, SInt16 mode, RgnHandle mask);
// Result of the last QuickDraw call made by this thread that can fail.
TOOLBOX_API OSErr QDError();
