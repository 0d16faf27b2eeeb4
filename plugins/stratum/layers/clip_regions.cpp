// Region helpers of the layer readers.
#include "layers/clip_regions.h"

namespace stratum {

// Thin wrappers over the toolbox's region calls that let copying, adding, moving and freeing take
// null, plus a size check for regions to be stored.
RgnHandle OS_ClipRegion_Copy(RgnHandle region) {
    RgnHandle copy = NewRgn();
    // A null source gives an empty region, so a null result means only that NewRgn failed.
    if (copy != nullptr && region != nullptr) CopyRgn(region, copy);
    return copy;
}

void OS_ClipRegion_Add(RgnHandle target, RgnHandle source) {
    if (target != nullptr && source != nullptr) UnionRgn(target, source, target);
}

void OS_ClipRegion_Offset(RgnHandle region, SInt16 dh, SInt16 dv) {
    if (region != nullptr) OffsetRgn(region, dh, dv);
}

void OS_ClipRegion_Free(RgnHandle region) {
    if (region != nullptr) DisposeRgn(region);
}

OSErr CheckStoredRegionSize(RgnHandle region) {
    // The limit itself passes: 32767 bytes give noErr, 32768 give kRegionTooBig.
    return GetRegionFlattenedSize(region) > kLargestFlattenedRegion ? kRegionTooBig : OSErr{noErr};
}

} // namespace stratum
