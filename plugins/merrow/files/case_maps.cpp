// The byte maps of a search blind to case (see case_maps.h).
#include "files/case_maps.h"

#include "strings/byte_text.h"

namespace merrow {

namespace {

// The map of lower over every byte value.
ByteMap mapOf(uint8_t (*lower)(uint8_t)) {
    ByteMap lowered{};
    for (int byte = 0; byte < 256; ++byte)
        lowered[byte] = lower(static_cast<uint8_t>(byte));
    return lowered;
}

} // namespace

const ByteMap& winLowerMap() {
    static const ByteMap map = mapOf(chrWinLower);
    return map;
}

const ByteMap& macLowerMap() {
    static const ByteMap map = mapOf(chrMacLower);
    return map;
}

} // namespace merrow
