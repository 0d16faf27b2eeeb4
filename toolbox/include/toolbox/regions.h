// Regions: arbitrary areas of the 16-bit plane, with set algebra, shape recording
// and the classic flattened form.
//
// A RgnHandle is an opaque handle of ours over a pixman_region32: a list of
// y-x banded boxes, so algebra is pixman's. Pixels are half-open: the region of
// the rectangle (l, t, r, b) holds the points l <= h < r, t <= v < b. Every result
// stays within the 16-bit plane.
//
// The flattened form is what documents keep; all numbers big-endian 16-bit:
//   size (bytes of the whole record, itself included), bounds top, left, bottom,
//   right, then for a region that is not a plain rectangle its inversion rows:
//   y, the x positions where coverage flips relative to the row above (ascending,
//   an even count), 0x7FFF; the rows end with one more 0x7FFF.
// A rectangle or empty region is the 10-byte header alone (empty: bounds zero).
// The reader checks every count, order and coordinate and refuses bad data with
// rgnDataErr; it never reads past the bytes it is given.
//
// Regions are not thread-safe objects: a region is used by one thread at a time.
#pragma once

#include <toolbox/types.h>

#include <span>
#include <vector>

struct RegionRecord;
using RgnHandle = RegionRecord*;

// A 1-bit bitmap or a 32-bit pixel map: the same record serves both; pixelSize
// tells them apart. Bits of a 1-bit row run most significant first, leftmost pixel
// first; bounds give the coordinates of the first pixel and the size.
struct PixMap {
    Ptr baseAddr = nullptr; // first byte of the top row
    SInt32 rowBytes = 0;    // bytes from one row to the next
    Rect bounds;            // coordinates of the pixels: top-left is baseAddr's first pixel
    SInt16 pixelSize = 1;   // bits per pixel: 1 or 32
    OSType pixelFormat = 0; // 32-bit maps: k32ARGBPixelFormat, or 0 for the device's format (gworld.h)
};
using BitMap = PixMap;

// Makes a new empty region; null with MemError memFullErr when memory runs out.
TOOLBOX_API RgnHandle NewRgn();
// Releases a region; null is ignored.
TOOLBOX_API void DisposeRgn(RgnHandle region);
// Empties the region.
TOOLBOX_API void SetEmptyRgn(RgnHandle region);
// Makes the region the rectangle (left, top, right, bottom); empty when it has no area.
TOOLBOX_API void SetRectRgn(RgnHandle region, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
// Makes the region the rectangle; empty when it has no area.
TOOLBOX_API void RectRgn(RgnHandle region, const Rect* rect);
// Copies source into destination.
TOOLBOX_API void CopyRgn(RgnHandle source, RgnHandle destination);
// destination = a ∪ b (destination may be a or b).
TOOLBOX_API void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle destination);
// destination = a ∩ b.
TOOLBOX_API void SectRgn(RgnHandle a, RgnHandle b, RgnHandle destination);
// destination = a minus b.
TOOLBOX_API void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle destination);
// destination = (a ∪ b) minus (a ∩ b).
TOOLBOX_API void XorRgn(RgnHandle a, RgnHandle b, RgnHandle destination);
// Moves the region; parts pushed beyond the 16-bit plane are cut off.
TOOLBOX_API void OffsetRgn(RgnHandle region, SInt16 dh, SInt16 dv);
// Shrinks (positive) or grows (negative) the region by dh and dv on every side.
TOOLBOX_API void InsetRgn(RgnHandle region, SInt16 dh, SInt16 dv);
// Maps the region from source to destination rectangle, scaling every edge.
TOOLBOX_API void MapRgn(RgnHandle region, const Rect* source, const Rect* destination);
// True when the region has no area.
TOOLBOX_API Boolean EmptyRgn(RgnHandle region);
// True when both regions cover the same points.
TOOLBOX_API Boolean EqualRgn(RgnHandle a, RgnHandle b);
// True when the pixel at point lies in the region (half-open).
TOOLBOX_API Boolean PtInRgn(Point point, RgnHandle region);
// True when the rectangle and the region share area.
TOOLBOX_API Boolean RectInRgn(const Rect* rect, RgnHandle region);
// The bounding box of the region ((0,0,0,0) when empty); also answers bounds.
TOOLBOX_API Rect* GetRegionBounds(RgnHandle region, Rect* bounds);
// True when the region is a single rectangle (or empty).
TOOLBOX_API Boolean IsRegionRectangular(RgnHandle region);
// Makes the region the set pixels of a 1-bit bitmap; paramErr for a malformed bitmap.
TOOLBOX_API OSErr BitMapToRegion(RgnHandle region, const BitMap* bitmap);

// Bytes of the region's flattened form.
TOOLBOX_API Size GetRegionFlattenedSize(RgnHandle region);
// Writes the flattened form; rgnOverflowErr when it would exceed 32767 bytes.
TOOLBOX_API OSErr FlattenRegion(RgnHandle region, std::vector<unsigned char>& data);
// Replaces the region with the one flattened in data; rgnDataErr for malformed data
// (the region is then left unchanged).
TOOLBOX_API OSErr UnflattenRegion(std::span<const unsigned char> data, RgnHandle region);
// Flattens the region into a Memory Manager handle, resizing it to fit.
TOOLBOX_API OSErr RgnToHandle(RgnHandle region, Handle flattened);
// Reads a region from the flattened form in a Memory Manager handle.
TOOLBOX_API OSErr HandleToRgn(Handle flattened, RgnHandle region);

// The boxes of the region, top to bottom then left to right; for tests and backends.
TOOLBOX_API std::vector<Rect> GetRegionRects(RgnHandle region);

// Owns a region for a scope; releases it on destruction.
class ScopedRgn {
  public:
    ScopedRgn() : region(NewRgn()) {}
    ~ScopedRgn() { DisposeRgn(region); }
    ScopedRgn(const ScopedRgn&) = delete;
    ScopedRgn& operator=(const ScopedRgn&) = delete;
    // The owned region (null when it could not be made).
    RgnHandle get() const { return region; }
    operator RgnHandle() const { return region; }

  private:
    RgnHandle region;
};
