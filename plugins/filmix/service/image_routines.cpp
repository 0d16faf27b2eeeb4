// Image descriptions for effects, and raw pixel transfers (see image_routines.h).
#include "service/image_routines.h"

#include <toolbox/quickdraw.h>

#include <algorithm>
#include <cstring>

namespace filmix {

namespace {

// Bytes from one row of a pixel map to the next (our pixel maps keep no flag bits in it).
SInt32 RowBytesOf(const PixMap& map) {
    return map.rowBytes;
}

} // namespace

OSErr MakeEffectDescription(std::span<const unsigned char> effect, GWorldPtr world, const Rect* rect,
                            ImageDescriptionHandle* description) {
    if (world == nullptr || rect == nullptr || description == nullptr) return paramErr;
    const toolbox::quicktime::AtomContainerView view(effect);
    const QTAtom what = view.FindChildByID(kParentAtomIsContainer, kEffectTypeAtom, 1, nullptr);
    if (what == 0) return paramErr;
    std::span<const unsigned char> type;
    if (OSErr status = view.GetAtomData(what, type); status != noErr) return status;
    // The copy into the codec type below takes exactly 4 bytes, so shorter data has to be turned
    // away first; longer data is accepted and its tail ignored.
    if (type.size() < 4) return paramErr;
    // Everything that can fail is checked by the time this block exists, so no later path has to
    // dispose of it. On success the caller owns the handle; on failure *description is left as it
    // was.
    Handle made = NewHandleClear(Size(image_description::kSize));
    if (made == nullptr) return memFullErr;
    auto* bytes = reinterpret_cast<unsigned char*>(*made);
    namespace at = image_description;
    // Resolutions are 16.16 fixed point: 72 << 16 is 0x00480000, a whole part of 72 and no
    // fraction.
    constexpr UInt32 k72Dpi = 72 << 16;
    WriteBigEndian32(bytes + at::kDescriptionSize, UInt32(at::kSize));
    // The type is copied byte for byte, without a swap, because the atom data already holds it in
    // the big-endian order the description uses.
    std::memcpy(bytes + at::kCodecType, type.data(), 4);
    WriteBigEndian16(bytes + at::kWidth, UInt16(rect->right - rect->left));
    WriteBigEndian16(bytes + at::kHeight, UInt16(rect->bottom - rect->top));
    WriteBigEndian32(bytes + at::kHorizontalResolution, k72Dpi);
    WriteBigEndian32(bytes + at::kVerticalResolution, k72Dpi);
    WriteBigEndian16(bytes + at::kFrameCount, 1);
    WriteBigEndian16(bytes + at::kDepth, UInt16(world->pixMap.pixelSize));
    WriteBigEndian16(bytes + at::kColorTableID, 0xFFFF);
    *description = made;
    return noErr;
}

// Works straight on each map's baseAddr and locks nothing, so the caller must keep both pixel
// blocks in place during the call. The ports' clip regions are not consulted.
void TransferPixels(CGrafPtr source, CGrafPtr destination, const Rect* sourceRect,
                    const Rect* destinationRect) {
    if (source == nullptr || destination == nullptr || sourceRect == nullptr || destinationRect == nullptr)
        return;
    const PixMap& from = source->pixMap;
    const PixMap& to = destination->pixMap;
    const int width = sourceRect->right - sourceRect->left, height = sourceRect->bottom - sourceRect->top;
    if (from.pixelSize != to.pixelSize || width != destinationRect->right - destinationRect->left ||
        height != destinationRect->bottom - destinationRect->top)
        return;
    const int size = from.pixelSize;
    if (size != 8 && size != 16 && size != 24 && size != 32) return;
    // The source rectangle cut to what lies in the source, and whose destination lies in the
    // destination (the two rectangles move together).
    const int shiftH = destinationRect->left - sourceRect->left,
              shiftV = destinationRect->top - sourceRect->top;
    // Destination bounds are moved into source coordinates by subtracting the shift. For a source
    // rectangle spanning -5 to 20, a destination rectangle from 10 to 35 and bounds of 0 to 100
    // and 0 to 30, shiftH is 15, left is max(-5, 0, -15) = 0 and right is min(20, 100, 15) = 15,
    // so source columns 0 to 14 land in 15 to 29.
    const int left = std::max({int(sourceRect->left), int(from.bounds.left), to.bounds.left - shiftH});
    const int top = std::max({int(sourceRect->top), int(from.bounds.top), to.bounds.top - shiftV});
    const int right = std::min({int(sourceRect->right), int(from.bounds.right), to.bounds.right - shiftH});
    const int bottom =
        std::min({int(sourceRect->bottom), int(from.bounds.bottom), to.bounds.bottom - shiftV});
    // Also catches empty or inverted rectangles, so the unsigned rowLength below is never made
    // from a negative width.
    if (left >= right || top >= bottom) return;
    const std::size_t bytesPerPixel = std::size_t(size / 8),
                      rowLength = std::size_t(right - left) * bytesPerPixel;
    for (int y = top; y < bottom; ++y) {
        // Bounds need not start at 0, so the offset counts from the map's own top and left.
        const char* row = from.baseAddr + std::ptrdiff_t(y - from.bounds.top) * RowBytesOf(from) +
                          std::ptrdiff_t(left - from.bounds.left) * std::ptrdiff_t(bytesPerPixel);
        char* target = to.baseAddr + std::ptrdiff_t(y + shiftV - to.bounds.top) * RowBytesOf(to) +
                       std::ptrdiff_t(left + shiftH - to.bounds.left) * std::ptrdiff_t(bytesPerPixel);
        std::memmove(target, row, rowLength);
    }
}

} // namespace filmix
