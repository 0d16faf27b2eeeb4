// The element view of vectors shared by the vector natives.
#pragma once

#include <cstdint>

#include "natives/natives_sequence.h"

namespace qel::natives {

// The header of the vector in call slot k: raw data of whole 4-byte elements.
inline HeapHeader* vectorAt(Machine* machine, int k) {
    if (k >= kSlotFirstArgument) requireArguments(machine, k - kSlotFirstArgument + 1);
    return byteObject(machine, slot(machine, k));
}

// The 32-bit elements of a vector.
inline uint32_t* elementsOf(HeapHeader* header) {
    return reinterpret_cast<uint32_t*>(dataOf(header));
}

// The element count of a vector.
inline int32_t elementCountOf(const HeapHeader* header) {
    return static_cast<int32_t>(header->dataSize / 4);
}

// The element count of the vector in call slot k.
inline int32_t vectorCountAt(Machine* machine, int k) {
    return elementCountOf(vectorAt(machine, k));
}

// The tag an element of this vector carries as a Value: its class's element kind.
inline int32_t elementTagOf(const HeapHeader* header) {
    return header->objectClass != nullptr ? static_cast<int32_t>(header->objectClass->elementKind)
                                          : int32_t{kTagNone};
}

} // namespace qel::natives
