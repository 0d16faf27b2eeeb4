// Where a field lives in the objects of a flattened class.
#pragma once

#include <cstdint>

#include "qel/records.h"

namespace qel {

// The slot of message among the flattened fields of owner, or -1 when owner has no such
// field.
inline int fieldSlot(const ClassRecord* owner, const MessageRecord* message) {
    int column = message->fieldColumn;
    if (column < 0 || column > owner->topFieldColumn || owner->fieldMap == nullptr) return -1;
    uint16_t slot = owner->fieldMap[column];
    if (slot == kFreeFieldSlot || slot >= owner->fieldSlots || owner->slotTable[slot]->message != message)
        return -1;
    return slot;
}

} // namespace qel
