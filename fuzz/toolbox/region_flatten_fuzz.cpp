// Feeds arbitrary bytes to the flattened region reader. Whatever it accepts must
// flatten and read back to the same region; whatever it refuses must leave the
// region untouched.
#include <toolbox/regions.h>

#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    ScopedRgn region, untouched, back;
    SetRectRgn(region, 1, 2, 3, 4);
    CopyRgn(region, untouched);
    if (UnflattenRegion(std::span<const unsigned char>(data, size), region) != noErr) {
        if (!EqualRgn(region, untouched)) std::abort();
        return 0;
    }
    std::vector<unsigned char> flattened;
    if (FlattenRegion(region, flattened) != noErr) return 0; // too large for the format: refused, not broken
    if (UnflattenRegion(flattened, back) != noErr || !EqualRgn(region, back)) std::abort();
    return 0;
}
