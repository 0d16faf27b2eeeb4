// String lists: item look-up in 'STR#' resources.
#include "resources/resource_chain.h"

#include <cstring>

using namespace toolbox::resources;

// Item index (from 1) of string list strListID; empty when missing or out of range.
void GetIndString(std::span<unsigned char, 256> theString, SInt16 strListID, SInt16 index) {
    theString[0] = 0;
    ReadResourceBytes(kStringListResourceType, strListID, [&](std::span<const unsigned char> list) {
        UInt16 count = 0;
        if (index < 1 || !ReadBigEndian16At(list, 0, count) || int(index) > int(count)) return;
        // Walk the length-prefixed strings; every step is checked against the list's size.
        std::size_t offset = 2;
        for (SInt16 item = 1; item < index; ++item) {
            if (offset >= list.size()) return;
            offset += 1 + std::size_t(list[offset]);
        }
        if (offset >= list.size()) return;
        std::size_t length = list[offset];
        if (list.size() - offset - 1 < length) return;
        theString[0] = static_cast<unsigned char>(length);
        std::memcpy(&theString[1], &list[offset + 1], length);
    });
}
