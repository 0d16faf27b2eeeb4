// Arbitrary bytes as a Flash sample: the scan answers noErr or paramErr, and every text it
// reports lies inside the bytes it was given.
#include <cstdlib>

#include "inside_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    fuzz_filmix::InsideCheck check(data, size);
    const OSErr status = filmix::movies::ScanFlashFile({data, size}, check);
    if (status != noErr && status != paramErr) std::abort();
    return 0;
}
