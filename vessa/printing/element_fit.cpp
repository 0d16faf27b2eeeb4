// The fit of a printed element into its box (see element_fit.h).
#include "printing/element_fit.h"

#include "native_support.h"

namespace vessa::printing {

// Shrinks in proportion, never enlarges, and centres the result; an empty or inverted rectangle
// gives nullopt. A 200 by 100 source in a 100 by 100 box becomes 100 by 50, 25 below the top.
std::optional<Rect> fitInBox(const Rect& source, const Rect& box) {
    const int32_t sw = source.right - source.left, sh = source.bottom - source.top;
    const int32_t bw = box.right - box.left, bh = box.bottom - box.top;
    if (sw <= 0 || sh <= 0 || bw <= 0 || bh <= 0) return std::nullopt;
    int32_t w = sw, h = sh;
    if (sw > bw || sh > bh) {
        if (sw < sh) {
            w = bh * sw / sh;
            h = bh;
            if (w > bw) {
                w = bw;
                h = bw * sh / sw;
            }
        } else {
            w = bw;
            h = bw * sh / sw;
            // Filling the width can still overflow the height: 100 by 80 in 100 by 40 is refitted
            // to 50 by 40.
            if (h > bh) {
                h = bh;
                w = bh * sw / sh;
            }
        }
    }
    return rectangleAt(static_cast<SInt16>(box.left + (bw - w) / 2),
                       static_cast<SInt16>(box.top + (bh - h) / 2), static_cast<SInt16>(w),
                       static_cast<SInt16>(h));
}

} // namespace vessa::printing
