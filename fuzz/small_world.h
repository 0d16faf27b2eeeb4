// The small world the drawing fuzz targets draw what they accepted into.
#pragma once

#include <toolbox/gworld.h>

namespace fuzz_support {

// A 24 by 16 world, made once; null when it could not be made.
inline GWorldPtr SmallWorld() {
    static GWorldPtr world = [] {
        GWorldPtr made = nullptr;
        const Rect bounds{0, 0, 16, 24};
        QTNewGWorld(&made, 0, &bounds, nullptr, nullptr, 0);
        return made;
    }();
    return world;
}

} // namespace fuzz_support
