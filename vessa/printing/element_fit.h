// How cElement's PRINT fits the element's pixels into the page's box.
#pragma once

#include <toolbox/types.h>

#include <optional>

namespace vessa::printing {

// The rectangle the source is drawn into: its own size when it fits the box, else scaled
// down (32-bit integer arithmetic, truncated) to fit, keeping its proportions; centred in
// the box. Nothing when the source or the box is empty (nothing can be drawn, and the
// proportions would divide by zero).
std::optional<Rect> fitInBox(const Rect& source, const Rect& box);

} // namespace vessa::printing
