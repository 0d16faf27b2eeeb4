// Reaching byte buffers through their qel methods.
#include "field/buffer_access.h"

#include "buffers/byte_ranges.h"
#include "field/records.h"
#include "plugin_stub.h"
#include "qel/sends.h"

namespace scribl {

// Each operation on a buffer is a qel message to the buffer object. findOrAppendRecord ties them
// together: it measures the data, searches it under a lock, and appends once the lock is released.
// lockBuffer and unlockBuffer must stay paired, which withLockedBuffer does for its callers.
int32_t dataSizeOf(qel::Machine* machine, const qel::Value* buffer) {
    int32_t size = qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_GETDATASIZE, *buffer));
    // Callers cast the size to size_t, where a negative number would turn huge.
    if (size < 0) fqJump(machine, qel::kRuntimeFailure);
    return size;
}

void setDataSize(qel::Machine* machine, const qel::Value* buffer, int32_t size) {
    qel::fqSend(machine, Q_SETDATASIZE, *buffer, {qel::makeInteger(size)});
}

void appendBytes(qel::Machine* machine, const qel::Value* buffer, std::span<const uint8_t> bytes) {
    // The POINTER only lends the bytes to APPEND, which reads them.
    withPointerTo(machine, const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                  [&](qel::Value pointer) {
                      qel::fqSend(machine, Q_APPEND, *buffer,
                                  {pointer, qel::makeInteger(static_cast<int32_t>(bytes.size()))});
                  });
}

int32_t findOrAppendRecord(qel::Machine* machine, const qel::Value* buffer, std::span<const uint8_t> record) {
    int32_t dataSize = dataSizeOf(machine, buffer);
    int32_t found = -1;
    withLockedBuffer(machine, buffer, [&](std::span<uint8_t> bytes) {
        // The lock spans the whole storage, so the search is cut to the data; bytes beyond it
        // could match by chance.
        requireRange(machine, 0, dataSize, bytes.size());
        found = records::findRecord(bytes.first(static_cast<size_t>(dataSize)), record);
    });
    if (found >= 0) return found;
    appendBytes(machine, buffer, record);
    // dataSize predates the append, so the quotient is the new record's index: 96 bytes of 48-byte
    // records give 2. The record must not be empty.
    return dataSize / static_cast<int32_t>(record.size());
}

std::span<uint8_t> lockBuffer(qel::Machine* machine, const qel::Value* buffer) {
    qel::Value pointer = qel::fqSendFor(machine, qel::kTagPointer, Q_LOCK, *buffer);
    ByteRange range{};
    // The lock is already held here and the caller has no span yet, so a failing range check must
    // unlock before raising again.
    qel::fqProtect(
        machine, [&] { range = pointerRange(machine, pointer); },
        [&](int32_t code) {
            unlockBuffer(machine, buffer);
            fqJump(machine, code);
        });
    return std::span<uint8_t>(range.bytes, range.length);
}

void unlockBuffer(qel::Machine* machine, const qel::Value* buffer) {
    qel::fqSend(machine, Q_UNLOCK, *buffer);
}

} // namespace scribl
