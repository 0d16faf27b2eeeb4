// DrawPicture: a decoded picture scaled into the current port and composited over it.
#include "quickdraw/recording.h"

#include <toolbox/pictures.h>

using namespace toolbox::quickdraw;

namespace {

// Premultiplied source over destination, per 8-bit channel; the result stays opaque.
std::uint32_t Over(std::uint32_t source, std::uint32_t destination) {
    std::uint32_t alpha = source >> 24;
    // The two shortcuts skip the blend: an opaque source replaces the pixel, and a source with
    // zero alpha leaves it untouched.
    if (alpha == 0xFF) return source;
    if (alpha == 0) return destination;
    std::uint32_t result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        std::uint32_t top = (source >> shift) & 0xFF, bottom = (destination >> shift) & 0xFF;
        // The source channel already carries its alpha, so only the destination is scaled; adding
        // 127 rounds to nearest. With alpha 128, top 128 and bottom 255 this gives 128 + 127 =
        // 255. The cap below stops a channel larger than its alpha from carrying into the next
        // one.
        std::uint32_t mixed = top + (bottom * (255 - alpha) + 127) / 255;
        result |= std::min<std::uint32_t>(mixed, 255) << shift;
    }
    return result;
}

} // namespace

void DrawPicture(PicHandle picture, const Rect* destination) {
    GrafPtr port = CurrentPort();
    // Refusing an empty rectangle also keeps the scaling divisors below from being zero.
    if (port == nullptr || destination == nullptr || EmptyRect(destination)) {
        SetQDError(port == nullptr ? qdNoPortErr : paramErr);
        return;
    }
    PicturePixels pixels;
    if (OSErr result = GetPicturePixels(picture, pixels); result != noErr) {
        SetQDError(result);
        return;
    }
    SetQDError(noErr);
    if (pixels.width <= 0 || pixels.height <= 0 || port->pixMap.baseAddr == nullptr) return;
    Area drawable;
    DrawableArea(*port, drawable.get());
    pixman_box32_t target = BoxFromRect(*destination);
    // Only the drawable area is clipped; target stays whole, so a partly hidden picture keeps its
    // scale and position.
    pixman_region32_intersect_rect(drawable.get(), drawable.get(), target.x1, target.y1,
                                   target.x2 - target.x1, target.y2 - target.y1);
    long width = target.x2 - target.x1, height = target.y2 - target.y1;
    int count = 0;
    pixman_box32_t* boxes = pixman_region32_rectangles(drawable.get(), &count);
    for (int index = 0; index < count; ++index) {
        const pixman_box32_t& box = boxes[index];
        for (int y = box.y1; y < box.y2; ++y) {
            // Nearest-pixel sampling, multiplying before dividing to keep precision: a 4-row
            // picture drawn 8 rows high takes source row 5 * 4 / 8 = 2 for offset 5. Offsets stay
            // below height, so the result stays below pixels.height.
            long sourceY = (y - target.y1) * pixels.height / height;
            auto* row = reinterpret_cast<std::uint32_t*>(
                port->pixMap.baseAddr + std::ptrdiff_t(y - port->portRect.top) * port->pixMap.rowBytes);
            for (int x = box.x1; x < box.x2; ++x) {
                long sourceX = (x - target.x1) * pixels.width / width;
                std::uint32_t& pixel = row[x - port->portRect.left];
                pixel =
                    Over(pixels.argb[std::size_t(sourceY) * std::size_t(pixels.width) + std::size_t(sourceX)],
                         pixel);
            }
        }
    }
}
