// Checks of the arguments the text functions of the native interface take: pointers and
// lengths from natives become spans, and results go back as 32-bit counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "qel/errors.h"
#include "text/encodings.h"
#include "text/unicode.h"

namespace qel::text {

// length bytes at data; raises kRuntimeFailure for a negative length or a null pointer
// with bytes to read.
inline std::span<const uint8_t> checkedBytes(Machine* machine, const void* data, int32_t length) {
    if (length < 0 || (data == nullptr && length > 0)) fqJump(machine, kRuntimeFailure);
    return std::span(static_cast<const uint8_t*>(data), static_cast<size_t>(length));
}

// A caller's buffer of capacity bytes, checked like checkedBytes.
inline std::span<uint8_t> checkedBuffer(Machine* machine, void* buffer, int32_t capacity) {
    if (capacity < 0 || (buffer == nullptr && capacity > 0)) fqJump(machine, kRuntimeFailure);
    return std::span(static_cast<uint8_t*>(buffer), static_cast<size_t>(capacity));
}

// Units of type T given by a length in bytes, which must be a whole number of units.
template <typename T, typename Unit>
std::span<Unit> checkedUnits(Machine* machine, Unit* data, int32_t bytes) {
    if (bytes < 0 || bytes % static_cast<int32_t>(sizeof(T)) != 0 || (data == nullptr && bytes > 0))
        fqJump(machine, kRuntimeFailure);
    return std::span(data, static_cast<size_t>(bytes) / sizeof(T));
}

// A count handed back to a native; raises when it does not fit 32 bits.
inline int32_t checkedCount(Machine* machine, size_t count) {
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max())) fqJump(machine, kRuntimeFailure);
    return static_cast<int32_t>(count);
}

// Raises kRuntimeFailure unless a Unicode conversion converted everything.
inline void raiseUnlessComplete(Machine* machine, ConversionStatus status) {
    if (status != ConversionStatus::complete) fqJump(machine, kRuntimeFailure);
}

// Raises the code of a failed legacy conversion.
inline void raiseOnFailure(Machine* machine, LegacyStatus status) {
    if (status.code != 0) fqJump(machine, status.code);
}

} // namespace qel::text
