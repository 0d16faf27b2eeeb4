// Layer geometry from files: computed in 64 bits so that no file's numbers overflow, then
// kept within the record's 32-bit fields and the pictures' 16-bit rectangles.
#pragma once

#include "layers/layer_collection.h"

#include <algorithm>

namespace stratum {

inline SInt32 ClampedToInt32(SInt64 value) {
    return static_cast<SInt32>(std::clamp<SInt64>(value, INT32_MIN, INT32_MAX));
}

inline SInt16 ClampedToInt16(SInt64 value) {
    return static_cast<SInt16>(std::clamp<SInt64>(value, INT16_MIN, INT16_MAX));
}

// Whether a layer's size can have a picture: both sides positive and within 16 bits (the
// picture rectangle's coordinates). Other layers are treated like an empty one: no picture,
// no region.
inline bool HasPictureSize(const LayerRecord& record) {
    return record.width > 0 && record.height > 0 && record.width <= INT16_MAX && record.height <= INT16_MAX;
}

} // namespace stratum
