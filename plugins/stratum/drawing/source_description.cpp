// The in-place description of part of an offscreen (see source_description.h).
#include "drawing/source_description.h"

#include <toolbox/quickdraw.h>

namespace stratum {

OSErr MakeSourceDescription(GWorldPtr offscreen, const Rect* rectangle, ImageDescriptionHandle* description,
                            Ptr* address) {
    if (offscreen == nullptr || rectangle == nullptr || description == nullptr || address == nullptr)
        return paramErr;
    PixMapHandle pixels = GetGWorldPixMap(offscreen);
    Rect bounds;
    GetPortBounds(offscreen, &bounds);
    Rect inside;
    // The rectangle is the caller's: refuse what would describe memory outside the pixels.
    if (EmptyRect(rectangle) || !SectRect(rectangle, &bounds, &inside) || !EqualRect(&inside, rectangle))
        return paramErr;
    // Our row bytes carry no flag bits, so they are taken whole: masking them to 14 bits
    // would cut the rows of offscreens wider than 4095 pixels.
    const SInt32 rowBytes = GetPixRowBytes(pixels);
    const SInt16 width = SInt16(rectangle->right - rectangle->left);
    const SInt16 height = SInt16(rectangle->bottom - rectangle->top);

    ImageDescriptionHandle made = NewHandleClear(SInt32(image_description::kSize));
    if (made == nullptr) return memFullErr;
    ImageDescriptionFields fields;
    fields.codecType = kRawCodecType;
    fields.width = width;
    fields.height = height;
    fields.depth = 32;
    fields.dataSize = SInt32(height) * rowBytes;
    if (OSErr status = WriteImageDescription(made, fields); status != noErr) {
        DisposeHandle(made);
        return status;
    }
    const int bytesPerPixel = GetPixDepth(pixels) / 8;
    *address = GetPixBaseAddr(pixels) + std::ptrdiff_t(rectangle->top - bounds.top) * rowBytes +
               std::ptrdiff_t(rectangle->left - bounds.left) * bytesPerPixel;
    *description = made;
    return noErr;
}

} // namespace stratum
