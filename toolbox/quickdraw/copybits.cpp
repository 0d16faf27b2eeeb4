// CopyBits: moving 32-bit pixels between pixel maps through a mask, with scaling
// and the transfer modes that the drawing code uses.
//
// The destination area is worked out as a region first (destination rectangle,
// destination bounds, mask, the current port's clip and visible region when the
// destination is that port, and where the source exists), then each of its boxes is
// transferred row by row, so no pixel outside the area is ever read or written.
#include "quickdraw/recording.h"

#include <cstring>
#include <vector>

using namespace toolbox::quickdraw;

namespace {

// Intersects area with a rectangle given as a box.
void IntersectBox(pixman_region32_t* area, const pixman_box32_t& box) {
    if (box.x1 >= box.x2 || box.y1 >= box.y2) {
        pixman_region32_clear(area);
        return;
    }
    pixman_region32_intersect_rect(area, area, box.x1, box.y1, static_cast<unsigned>(box.x2 - box.x1),
                                   static_cast<unsigned>(box.y2 - box.y1));
}

// Address of the pixel at (h, v) of a map, in the map's own coordinates.
std::uint32_t* PixelAddress(const BitMap& map, int h, int v) {
    return reinterpret_cast<std::uint32_t*>(map.baseAddr + std::ptrdiff_t(v - map.bounds.top) * map.rowBytes +
                                            std::ptrdiff_t(h - map.bounds.left) * 4);
}

// What the colour-dependent modes take from the current port.
struct BlendWeights {
    std::uint32_t red, green, blue; // blend: 0 (keep the destination) to 65535 (take the source)
    std::uint32_t transparentKey;   // transparent: the back colour's bits (0x00RRGGBB)
};

// Transfers one run of pixels with the given mode.
void TransferRun(std::uint32_t* destination, const std::uint32_t* source, std::size_t count, SInt16 mode,
                 const BlendWeights& weights) {
    switch (mode) {
    case srcCopy:
    case ditherCopy:
        std::memmove(destination, source, count * 4);
        break;
    case srcOr:
        for (std::size_t index = 0; index < count; ++index)
            destination[index] |= source[index];
        break;
    case srcXor:
        for (std::size_t index = 0; index < count; ++index)
            destination[index] ^= source[index] & 0x00FFFFFFu;
        break;
    case srcBic:
        for (std::size_t index = 0; index < count; ++index)
            destination[index] &= ~(source[index] & 0x00FFFFFFu);
        break;
    case blend:
        for (std::size_t index = 0; index < count; ++index) {
            std::uint32_t s = source[index], d = destination[index];
            destination[index] = 0xFF000000u |
                                 (MixChannel((s >> 16) & 0xFF, (d >> 16) & 0xFF, weights.red) << 16) |
                                 (MixChannel((s >> 8) & 0xFF, (d >> 8) & 0xFF, weights.green) << 8) |
                                 MixChannel(s & 0xFF, d & 0xFF, weights.blue);
        }
        break;
    case transparent:
        for (std::size_t index = 0; index < count; ++index)
            if ((source[index] & 0x00FFFFFFu) != weights.transparentKey) destination[index] = source[index];
        break;
    }
}

// True for the modes we carry out.
bool SupportedMode(SInt16 mode) {
    return mode == srcCopy || mode == srcOr || mode == srcXor || mode == srcBic || mode == blend ||
           mode == transparent || mode == ditherCopy;
}

// True for a usable 32-bit map.
bool UsableMap(const BitMap* map) {
    return map != nullptr && map->pixelSize == 32 && map->baseAddr != nullptr &&
           map->rowBytes >= 4 * (map->bounds.right - map->bounds.left) && !EmptyRect(&map->bounds);
}

// Source position of a destination position along one axis: the source pixel under
// the destination pixel's centre.
int SourcePosition(int destination, int destinationStart, int destinationLength, int sourceStart,
                   int sourceLength) {
    long long twice = 2LL * (destination - destinationStart) + 1;
    return sourceStart + static_cast<int>((twice * sourceLength) / (2LL * destinationLength));
}

// A private copy of the source pixels, so that a copy within one buffer reads
// pixels before they are overwritten.
struct SourceSnapshot {
    std::vector<std::uint32_t> pixels;
    BitMap map;
};

// Copies the part of the source within rect into a snapshot map with the same coordinates.
bool SnapshotSource(const BitMap& source, const pixman_box32_t& rect, SourceSnapshot& snapshot) {
    if (rect.x1 >= rect.x2 || rect.y1 >= rect.y2) return false;
    std::size_t width = static_cast<std::size_t>(rect.x2 - rect.x1),
                height = static_cast<std::size_t>(rect.y2 - rect.y1);
    snapshot.pixels.resize(width * height);
    snapshot.map = source;
    snapshot.map.baseAddr = reinterpret_cast<Ptr>(snapshot.pixels.data());
    snapshot.map.rowBytes = static_cast<SInt32>(width * 4);
    snapshot.map.bounds = Rect{static_cast<SInt16>(rect.y1), static_cast<SInt16>(rect.x1),
                               static_cast<SInt16>(rect.y2), static_cast<SInt16>(rect.x2)};
    for (int y = rect.y1; y < rect.y2; ++y)
        std::memcpy(PixelAddress(snapshot.map, rect.x1, y), PixelAddress(source, rect.x1, y), width * 4);
    return true;
}

} // namespace

// Copies pixels from source to destination through a mask, scaling as the rectangles say.
void CopyBits(const BitMap* source, const BitMap* destination, const Rect* sourceRect,
              const Rect* destinationRect, SInt16 mode, RgnHandle mask) {
    if (!UsableMap(source) || !UsableMap(destination) || sourceRect == nullptr ||
        destinationRect == nullptr || !SupportedMode(mode))
        return SetQDError(paramErr);
    SetQDError(noErr);
    if (EmptyRect(sourceRect) || EmptyRect(destinationRect)) return;

    // Where the copy may write.
    Area area;
    pixman_box32_t destinationBox = BoxFromRect(*destinationRect);
    pixman_region32_reset(area.get(), &destinationBox);
    IntersectBox(area.get(), BoxFromRect(destination->bounds));
    if (mask != nullptr) pixman_region32_intersect(area.get(), area.get(), &mask->region);
    GrafPtr port = CurrentPort();
    if (port != nullptr && destination == &port->pixMap) {
        Area drawable;
        DrawableArea(*port, drawable.get());
        pixman_region32_intersect(area.get(), area.get(), drawable.get());
    }

    // Limit to destination pixels whose source pixel exists: the source rectangle within the source bounds.
    Rect readable;
    if (!SectRect(sourceRect, &source->bounds, &readable)) return;
    int sourceWidth = sourceRect->right - sourceRect->left,
        sourceHeight = sourceRect->bottom - sourceRect->top;
    int destinationWidth = destinationRect->right - destinationRect->left;
    int destinationHeight = destinationRect->bottom - destinationRect->top;
    bool scaled = sourceWidth != destinationWidth || sourceHeight != destinationHeight;
    int shiftH = destinationRect->left - sourceRect->left, shiftV = destinationRect->top - sourceRect->top;
    if (!scaled)
        IntersectBox(area.get(), {readable.left + shiftH, readable.top + shiftV, readable.right + shiftH,
                                  readable.bottom + shiftV});
    if (!pixman_region32_not_empty(area.get())) return;

    // Reading and writing one buffer: take the source pixels first.
    SourceSnapshot snapshot;
    const BitMap* from = source;
    if (source->baseAddr == destination->baseAddr && SnapshotSource(*source, BoxFromRect(readable), snapshot))
        from = &snapshot.map;

    BlendWeights weights{0, 0, 0, 0x00FFFFFFu};
    if (port != nullptr) {
        weights.red = port->opColor.red;
        weights.green = port->opColor.green;
        weights.blue = port->opColor.blue;
        weights.transparentKey = PixelForColor(port->backColor) & 0x00FFFFFFu;
    }

    int count = 0;
    pixman_box32_t* boxes = pixman_region32_rectangles(area.get(), &count);
    std::vector<std::uint32_t> row;
    std::vector<int> columns;
    for (int index = 0; index < count; ++index) {
        const pixman_box32_t& box = boxes[index];
        std::size_t width = static_cast<std::size_t>(box.x2 - box.x1);
        if (!scaled) {
            for (int y = box.y1; y < box.y2; ++y)
                TransferRun(PixelAddress(*destination, box.x1, y),
                            PixelAddress(*from, box.x1 - shiftH, y - shiftV), width, mode, weights);
            continue;
        }
        // Scaled: sample each destination pixel's source pixel, skipping those outside the source.
        columns.resize(width);
        for (std::size_t x = 0; x < width; ++x)
            columns[x] = SourcePosition(box.x1 + int(x), destinationRect->left, destinationWidth,
                                        sourceRect->left, sourceWidth);
        for (int y = box.y1; y < box.y2; ++y) {
            int sourceY =
                SourcePosition(y, destinationRect->top, destinationHeight, sourceRect->top, sourceHeight);
            if (sourceY < readable.top || sourceY >= readable.bottom) continue;
            std::size_t x = 0;
            while (x < width) {
                while (x < width && (columns[x] < readable.left || columns[x] >= readable.right))
                    ++x;
                std::size_t start = x;
                row.clear();
                while (x < width && columns[x] >= readable.left && columns[x] < readable.right)
                    row.push_back(*PixelAddress(*from, columns[x++], sourceY));
                if (x > start)
                    TransferRun(PixelAddress(*destination, box.x1 + int(start), y), row.data(), x - start,
                                mode, weights);
            }
        }
    }
}
