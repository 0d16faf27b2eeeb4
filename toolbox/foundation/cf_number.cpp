// CoreFoundation numbers: signed integers of 16, 32 and 64 bits.
#include <cstring>

#include "foundation/cf_object.h"

using namespace toolbox::foundation;

namespace {

// The bytes a number of type takes; 0 for a type not supported.
std::size_t WidthOf(CFNumberType type) {
    switch (type) {
    case kCFNumberSInt16Type:
        return 2;
    case kCFNumberSInt32Type:
        return 4;
    case kCFNumberSInt64Type:
        return 8;
    }
    return 0;
}

} // namespace

// Widens the input to 64 bits with its sign, so a 16-bit -1 and a 64-bit -1 become equal numbers.
// The original type is not kept. An unsupported type gives null.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* valuePtr) {
    if (valuePtr == nullptr) return nullptr;
    std::int64_t value = 0;
    switch (WidthOf(type)) {
    case 2:
        value = *static_cast<const std::int16_t*>(valuePtr);
        break;
    case 4:
        value = *static_cast<const std::int32_t*>(valuePtr);
        break;
    case 8:
        value = *static_cast<const std::int64_t*>(valuePtr);
        break;
    default:
        return nullptr;
    }
    return MakeObject<CFNumberObject>(value);
}

// False does not always mean the output is untouched: a value too wide for the type is still
// written, cut to its low bits. Asking for 70000 as 16 bits stores 4464 (70000 - 65536) and
// answers false. A null argument or unsupported type writes nothing.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr) {
    const auto* object = As<CFNumberObject>(number);
    if (object == nullptr || valuePtr == nullptr) return false;
    const std::int64_t value = object->value;
    switch (WidthOf(type)) {
    case 2: {
        const auto low = static_cast<std::int16_t>(value);
        std::memcpy(valuePtr, &low, sizeof low);
        // The comparison widens low back to 64 bits, so it holds only when the cut lost nothing.
        return low == value;
    }
    case 4: {
        const auto low = static_cast<std::int32_t>(value);
        std::memcpy(valuePtr, &low, sizeof low);
        return low == value;
    }
    case 8:
        std::memcpy(valuePtr, &value, sizeof value);
        return true;
    }
    return false;
}
