// Mapping coordinates from one rectangle onto another, shared by MapPt, MapRect and MapRgn.
#pragma once

namespace toolbox::quickdraw {

// Maps one coordinate from the source span onto the destination span (floor division,
// so that negative offsets map as far as positive ones). sourceLength must not be 0.
inline long MapCoordinate(long value, long sourceStart, long sourceLength, long destinationStart,
                          long destinationLength) {
    long offset = (value - sourceStart) * destinationLength;
    long quotient = offset / sourceLength;
    if ((offset % sourceLength != 0) && ((offset < 0) != (sourceLength < 0))) --quotient;
    return destinationStart + quotient;
}

} // namespace toolbox::quickdraw
