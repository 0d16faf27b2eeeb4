// Region arithmetic of the layer readers, and the size limit of stored regions.
//
// Regions in documents and in qel's INTEGERS form carry a 16-bit byte size, so a region
// whose flattened form exceeds 32767 bytes cannot be kept: kRegionTooBig (-147) reports it.
#pragma once

#include <toolbox/regions.h>

namespace stratum {

inline constexpr OSErr kRegionTooBig = rgnOverflowErr;
inline constexpr Size kLargestFlattenedRegion = 32767;

// A new region equal to region; null when none can be made.
RgnHandle OS_ClipRegion_Copy(RgnHandle region);
// target becomes target ∪ source.
void OS_ClipRegion_Add(RgnHandle target, RgnHandle source);
// Moves the region by 16-bit offsets.
void OS_ClipRegion_Offset(RgnHandle region, SInt16 dh, SInt16 dv);
// Releases the region; null does nothing.
void OS_ClipRegion_Free(RgnHandle region);

// noErr when the region's flattened form fits 32767 bytes, else kRegionTooBig.
OSErr CheckStoredRegionSize(RgnHandle region);

} // namespace stratum
