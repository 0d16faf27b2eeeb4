// Byte ranges behind POINTERs and range checks.
#include "buffers/byte_ranges.h"

#include "qel/handles.h"

namespace scribl {

ByteRange pointerRange(qel::Machine* machine, qel::Value pointer) {
    if (pointer.tag != qel::kTagPointer) fqJump(machine, qel::kRuntimeFailure);
    uint32_t length = 0;
    auto* bytes = static_cast<uint8_t*>(fqLookupBuffer(machine, pointer.payload, &length));
    // A null address passes only with a length of 0, so an empty range can still be used for
    // copies of no bytes.
    if (bytes == nullptr && length > 0) fqJump(machine, qel::kRuntimeFailure);
    return ByteRange{bytes, length};
}

void requireRange(qel::Machine* machine, int32_t offset, int32_t count, uint64_t size) {
    // The sign tests come first because a negative value would turn huge as uint64_t. A count of 0
    // at offset == size passes.
    if (offset < 0 || count < 0 || uint64_t(offset) + uint64_t(count) > size)
        fqJump(machine, qel::kRuntimeFailure);
}

} // namespace scribl
