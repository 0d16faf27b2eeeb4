// Feeds arbitrary elements to the reader of a region's integer form (each 4 input bytes
// one element, big-endian, so a seed reads as the form's words in order). The reader
// reads only the elements it is given (ASan watches the exactly-sized vector); a form it
// refuses leaves the region alone; a form it takes reads the same in the other order (S is never 0xFFFF, so
// the marker tells the orders apart), and decode, encode, decode gives an equal region.
#include <toolbox/regions.h>

#include <cstdlib>
#include <vector>

#include "regions/region_form.h"

using namespace vessa::regions;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::vector<int32_t> form;
    for (std::size_t offset = 0; offset + 4 <= size; offset += 4)
        form.push_back(ReadBigEndianSigned32(data + offset));

    ScopedRgn region, untouched, again, back;
    SetRectRgn(region, 1, 2, 3, 4);
    CopyRgn(region, untouched);
    FormOrder order = FormOrder::Plain;
    if (DecodeRegionForm(form, region, order) != noErr) {
        if (!EqualRgn(region, untouched)) std::abort();
        return 0;
    }

    // The same form in the other order reads as the same region.
    std::vector<int32_t> other = form;
    SwapFormHalves(other);
    FormOrder otherOrder = order;
    if (DecodeRegionForm(other, again, otherOrder) != noErr || otherOrder == order ||
        !EqualRgn(region, again))
        std::abort();

    std::vector<int32_t> written;
    OSErr result = EncodeRegionForm(region, written);
    if (result == rgnOverflowErr) return 0; // too large for the 16-bit size: refused, not broken
    FormOrder writtenOrder = FormOrder::Swapped;
    if (result != noErr || DecodeRegionForm(written, back, writtenOrder) != noErr ||
        writtenOrder != FormOrder::Plain || !EqualRgn(region, back))
        std::abort();
    return 0;
}
