// Byte ranges behind POINTERs and the range checks every copy makes.
//
// A POINTER to bytes is a buffer entry of the handle table that records how many bytes lie
// behind it (qel/handles.h). A copy names a count and an offset; both must lie inside what
// they address, or the native raises kRuntimeFailure before touching a byte.
#pragma once

#include <cstdint>

#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/machine.h"
#include "qel/value.h"

namespace scribl {

// The bytes behind a POINTER and their count.
struct ByteRange {
    uint8_t* bytes;
    uint32_t length;
};

// The range behind pointer (a POINTER value); raises kRuntimeFailure for a stale, forged or
// non-buffer POINTER.
ByteRange pointerRange(qel::Machine* machine, qel::Value pointer);
// Raises kRuntimeFailure unless count and offset are not negative and offset + count lies
// within size.
void requireRange(qel::Machine* machine, int32_t offset, int32_t count, uint64_t size);
// Runs work(pointer) with a POINTER to length bytes at bytes, released afterwards, also
// when work raises.
template <typename Work>
void withPointerTo(qel::Machine* machine, void* bytes, uint32_t length, Work&& work) {
    uint32_t id = fqRegisterBuffer(machine, bytes, length);
    qel::fqProtect(
        machine, [&] { work(qel::makeValue(qel::kTagPointer, id)); },
        [&](int32_t code) {
            fqReleaseHandle(machine, id, qel::kBufferHandleKind);
            fqJump(machine, code);
        });
    fqReleaseHandle(machine, id, qel::kBufferHandleKind);
}

} // namespace scribl
