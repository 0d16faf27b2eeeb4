// The integer form of a region: how documents keep a region, as the elements of an
// INTEGERS vector (the COORDINATES of a cRegion).
//
// Read as 16-bit words, the high half of each element before its low half and the
// elements in order, the form holds
//   word 0        0xFFFF, the order marker
//   words 1 ...   the flattened region record (toolbox/regions.h) of S bytes; word 1 is S
//   the rest      zero, to the end of the last element
// so it has n = (S + 5) / 4 elements: the marker's 2 bytes and the record, rounded up to
// whole elements. The rectangle (left 10, top 20, right 110, bottom 70) is S = 10 and the
// elements -65526, 1310730, 4587630.
//
// A form written by a host that keeps the first word of an element in its low half has
// the two halves of every element swapped (the rectangle above: 720895, 655380, 7209030);
// its marker shows in element 0's low half. The reader takes both orders.
//
// Elements are numbers, built from the record's bytes with shifts and never copied as
// memory, so the form means the same on every machine. The form is outside input: the
// reader checks the marker, S against the elements it has, and the record itself, and
// never reads past the elements it is given.
#pragma once

#include <toolbox/regions.h>

#include <cstdint>
#include <span>
#include <vector>

namespace vessa::regions {

// The order of a form's halves.
enum class FormOrder {
    Plain,  // word 0 in the high half of element 0
    Swapped // word 0 in the low half: every element's halves are swapped
};

// The smallest flattened record: its size word and the bounding box.
inline constexpr int32_t kSmallestRecord = 10;

// The integer form of region into form (replaced); rgnOverflowErr, with form empty, when
// the region's record does not fit the 16-bit S (above 32767 bytes).
OSErr EncodeRegionForm(RgnHandle region, std::vector<int32_t>& form);

// Makes region the one the form holds, in either order; order tells which it found.
// rgnDataErr, with region and order unchanged, for an empty form, a word 0 that is no
// marker in either order, S below 10 or beyond the form's bytes, or a record the region
// reader refuses.
OSErr DecodeRegionForm(std::span<const int32_t> form, RgnHandle region, FormOrder& order);

// Swaps the two 16-bit halves of every element: a swapped form becomes plain.
void SwapFormHalves(std::span<int32_t> form);

} // namespace vessa::regions
