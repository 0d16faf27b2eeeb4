// The natives of cDataHandle: byte buffers whose storage is a relocatable Memory Manager
// block.
//
// BUFFER holds a HANDLE: an entry of the handle table (kind kHandleBufferKind) naming a
// HandleBuffer, which owns the block and, while the block is locked, the buffer entry of
// the POINTER LOCK answered. UNLOCK releases that entry, so the POINTER is refused once
// the block may move. Copies do not lock the block: nothing can move it during one.
#include <toolbox/memory.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "buffers/byte_ranges.h"
#include "plugin/native_frame.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"

namespace {

using qel::Machine;
using qel::Value;

// The handle-table kind of a HandleBuffer ('SDHB').
constexpr uint32_t kHandleBufferKind = 0x53444842;

struct HandleBuffer {
    Handle block = nullptr; // the storage, owned
    uint32_t pointer = 0;   // buffer entry of the locked block's bytes; 0 while unlocked
};

Value self(Machine* machine) {
    return *scribl::selfSlot(machine);
}

// The HandleBuffer behind self's BUFFER, checked before any argument is read.
HandleBuffer& selfBuffer(Machine* machine) {
    Value buffer = qel::fqGetField(machine, self(machine), Q_BUFFER);
    fqVerify(machine, qel::kTagHandle);
    return *static_cast<HandleBuffer*>(fqLookupHandle(machine, buffer.payload, kHandleBufferKind));
}

// The block's size in bytes.
uint64_t blockSize(const HandleBuffer& buffer) {
    return static_cast<uint64_t>(std::max<Size>(GetHandleSize(buffer.block), 0));
}

// Ends the POINTER of a locked block.
void releasePointer(Machine* machine, HandleBuffer& buffer) {
    if (buffer.pointer == 0) return;
    uint32_t id = buffer.pointer;
    buffer.pointer = 0;
    fqReleaseHandle(machine, id, qel::kBufferHandleKind);
}

// A new POINTER to the locked block's bytes; the block is unlocked again when none can be had.
void registerPointer(Machine* machine, HandleBuffer& buffer) {
    qel::fqProtect(
        machine,
        [&] {
            buffer.pointer =
                fqRegisterBuffer(machine, *buffer.block,
                                 static_cast<uint32_t>(std::min<uint64_t>(blockSize(buffer), UINT32_MAX)));
        },
        [&](int32_t code) {
            HUnlock(buffer.block);
            fqJump(machine, code);
        });
}

// A size argument: an INTEGER of at least 0.
int32_t sizeArgument(Machine* machine) {
    int32_t size = scribl::integerArgument(machine, 1);
    if (size < 0) fqJump(machine, qel::kRuntimeFailure);
    return size;
}

} // namespace

// GETAT(destination, count, offset): count bytes from the block's offset to destination.
QEL_NATIVE(cDataHandleGetAt) {
    HandleBuffer& buffer = selfBuffer(machine);
    scribl::ByteRange destination =
        scribl::pointerRange(machine, qel::fqArgument(machine, 1, qel::kTagPointer));
    int32_t count = scribl::integerArgument(machine, 2);
    int32_t offset = scribl::integerArgument(machine, 3);
    scribl::requireRange(machine, 0, count, destination.length);
    scribl::requireRange(machine, offset, count, blockSize(buffer));
    if (count > 0) std::memmove(destination.bytes, *buffer.block + offset, static_cast<size_t>(count));
}

// GETBUFFERSIZE: the block's size in bytes.
QEL_NATIVE(cDataHandleGetBufferSize) {
    HandleBuffer& buffer = selfBuffer(machine);
    qel::fqAnswer(machine,
                  qel::makeInteger(static_cast<int32_t>(std::min<uint64_t>(blockSize(buffer), INT32_MAX))));
}

// INITIALIZEBUFFER(size): a new block of size bytes in BUFFER. A block BUFFER held before
// stays where it is.
QEL_NATIVE(cDataHandleInitializeBuffer) {
    int32_t size = sizeArgument(machine);
    Handle block = NewHandle(size);
    if (block == nullptr) fqJump(machine, qel::kOutOfMemory);
    auto buffer = std::make_unique<HandleBuffer>();
    buffer->block = block;
    uint32_t id = 0;
    qel::fqProtect(
        machine, [&] { id = fqRegisterHandle(machine, kHandleBufferKind, buffer.get()); },
        [&](int32_t code) {
            DisposeHandle(block);
            fqJump(machine, code);
        });
    buffer.release(); // owned by the handle table's entry until TERMINATEBUFFER
    qel::fqPutField(machine, self(machine), Q_BUFFER, qel::makeValue(qel::kTagHandle, id));
}

// ISLOCKED: true when the block is locked.
QEL_NATIVE(cDataHandleIsLocked) {
    HandleBuffer& buffer = selfBuffer(machine);
    qel::fqAnswer(machine, qel::makeBoolean(HIsLocked(buffer.block)));
}

// ISUNLOCKED: true when the block is not locked.
QEL_NATIVE(cDataHandleIsUnlocked) {
    HandleBuffer& buffer = selfBuffer(machine);
    qel::fqAnswer(machine, qel::makeBoolean(!HIsLocked(buffer.block)));
}

// LOCK: locks the block; answers a POINTER to its bytes (the same one until UNLOCK).
QEL_NATIVE(cDataHandleLock) {
    HandleBuffer& buffer = selfBuffer(machine);
    HLock(buffer.block);
    if (buffer.pointer == 0) registerPointer(machine, buffer);
    qel::fqAnswer(machine, qel::makeValue(qel::kTagPointer, buffer.pointer));
}

// MUNGER(source, target, count): moves count bytes inside the block (ranges may overlap).
QEL_NATIVE(cDataHandleMunger) {
    HandleBuffer& buffer = selfBuffer(machine);
    int32_t source = scribl::integerArgument(machine, 1);
    int32_t target = scribl::integerArgument(machine, 2);
    int32_t count = scribl::integerArgument(machine, 3);
    scribl::requireRange(machine, source, count, blockSize(buffer));
    scribl::requireRange(machine, target, count, blockSize(buffer));
    if (count > 0) std::memmove(*buffer.block + target, *buffer.block + source, static_cast<size_t>(count));
}

// PUTAT(source, count, offset): count bytes from source to the block's offset.
QEL_NATIVE(cDataHandlePutAt) {
    HandleBuffer& buffer = selfBuffer(machine);
    scribl::ByteRange source = scribl::pointerRange(machine, qel::fqArgument(machine, 1, qel::kTagPointer));
    int32_t count = scribl::integerArgument(machine, 2);
    int32_t offset = scribl::integerArgument(machine, 3);
    scribl::requireRange(machine, 0, count, source.length);
    scribl::requireRange(machine, offset, count, blockSize(buffer));
    if (count > 0) std::memmove(*buffer.block + offset, source.bytes, static_cast<size_t>(count));
}

// SETBUFFERSIZE(size): resizes the block, keeping its bytes; the Memory Manager's error is
// raised when it cannot (the block keeps its size). A locked block's POINTER is made anew
// for the new size.
QEL_NATIVE(cDataHandleSetBufferSize) {
    HandleBuffer& buffer = selfBuffer(machine);
    int32_t size = sizeArgument(machine);
    SetHandleSize(buffer.block, size);
    if (OSErr error = MemError(); error != noErr) fqJump(machine, error);
    if (buffer.pointer != 0) {
        releasePointer(machine, buffer);
        registerPointer(machine, buffer);
    }
}

// TERMINATEBUFFER: frees the block; BUFFER becomes NONE.
QEL_NATIVE(cDataHandleTerminateBuffer) {
    Value handle = qel::fqGetField(machine, self(machine), Q_BUFFER);
    HandleBuffer& buffer = selfBuffer(machine);
    releasePointer(machine, buffer);
    fqReleaseHandle(machine, handle.payload, kHandleBufferKind);
    std::unique_ptr<HandleBuffer> owned(&buffer); // the table's entry owned it until now
    DisposeHandle(owned->block);
    qel::fqPutField(machine, self(machine), Q_BUFFER, gqVoid);
}

// UNLOCK: unlocks the block; its POINTER is refused from now on.
QEL_NATIVE(cDataHandleUnlock) {
    HandleBuffer& buffer = selfBuffer(machine);
    HUnlock(buffer.block);
    releasePointer(machine, buffer);
}
