// Arbitrary bytes as a sprite sample's atom container, walked for wired actions in place:
// every text reported lies inside the bytes, and a message text is never empty.
#include <cstdlib>

#include "inside_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    fuzz_filmix::InsideCheck check(data, size);
    filmix::movies::WalkWireAtoms(toolbox::quicktime::AtomContainerView({data, size}), check);
    return 0;
}
