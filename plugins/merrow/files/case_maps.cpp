// The byte maps of a search blind to case (see case_maps.h).
#include "files/case_maps.h"

#include "strings/byte_text.h"

namespace merrow {

const ByteMap& winLowerMap() {
    static const ByteMap map = [] {
        ByteMap lowered{};
        for (int byte = 0; byte < 256; ++byte)
            lowered[byte] = chrWinLower(static_cast<uint8_t>(byte));
        return lowered;
    }();
    return map;
}

} // namespace merrow
