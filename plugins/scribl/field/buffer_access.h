// Reaching a field's byte buffers from natives: through the buffers' own qel methods
// (LOCK, UNLOCK, GETDATASIZE, SETDATASIZE, APPEND), so the data size the module keeps
// stays right.
//
// Buffers are heap objects the collector may move: the helpers take the address of a slot
// the collector scans (a native's call slot or one it pushed) and read it at every use.
#pragma once

#include <cstdint>
#include <span>

#include "qel/errors.h"
#include "qel/machine.h"
#include "qel/value.h"

namespace scribl {

// The buffer's data size in bytes (GETDATASIZE).
int32_t dataSizeOf(qel::Machine* machine, const qel::Value* buffer);
// The buffer's data size becomes size (SETDATASIZE).
void setDataSize(qel::Machine* machine, const qel::Value* buffer, int32_t size);
// Appends the bytes to the buffer's data (APPEND with a POINTER lent for the call).
void appendBytes(qel::Machine* machine, const qel::Value* buffer, std::span<const uint8_t> bytes);
// The index of the first record, from index 0 up, whose bytes equal record's; when none
// does, record is appended and its index answered.
int32_t findOrAppendRecord(qel::Machine* machine, const qel::Value* buffer, std::span<const uint8_t> record);

// LOCK of the buffer; answers its bytes and their count (the storage's size).
std::span<uint8_t> lockBuffer(qel::Machine* machine, const qel::Value* buffer);
// UNLOCK of the buffer.
void unlockBuffer(qel::Machine* machine, const qel::Value* buffer);

// Runs work(bytes) with the buffer locked (bytes: the whole storage); it is unlocked
// afterwards, also when work raises.
template <typename Work> void withLockedBuffer(qel::Machine* machine, const qel::Value* buffer, Work&& work) {
    std::span<uint8_t> bytes = lockBuffer(machine, buffer);
    qel::fqProtect(
        machine, [&] { work(bytes); },
        [&](int32_t code) {
            unlockBuffer(machine, buffer);
            fqJump(machine, code);
        });
    unlockBuffer(machine, buffer);
}

} // namespace scribl
