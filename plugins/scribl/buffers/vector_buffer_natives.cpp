// The natives of cDataVector: byte buffers whose storage is a vector of the machine's
// heap, its 4-byte elements used as plain bytes.
//
// A copy checks its arguments, locks the vector for the copy and unlocks it (the
// collector may move an unlocked vector). LOCK suspends the machine's collection until
// the matching UNLOCK and answers a POINTER (a buffer entry of the handle table) to the
// vector's bytes. The buffer counts its own locks in LOCKCOUNT, so an UNLOCK the buffer
// did not lock ends no lock of anyone else's; while any of its locks lasts, every LOCK
// answers the same POINTER (kept in LOCKEDDATA), released with the last UNLOCK. DATA holds
// that POINTER from a LOCK to the next UNLOCK.
#include <cstring>

#include "buffers/byte_ranges.h"
#include "plugin/native_frame.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/heap.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace {

using qel::Machine;
using qel::Value;

Value self(Machine* machine) {
    return *scribl::selfSlot(machine);
}

// self's BUFFER vector locked while the object lives; its bytes and their count.
class LockedVector {
  public:
    explicit LockedVector(Machine* machine) : machine_(machine) {
        vector_ = qel::fqGetField(machine, self(machine), Q_BUFFER);
        bytes_ = static_cast<uint8_t*>(fqLockVector(machine));
        size_ = qel::headerOf(vector_)->dataSize;
    }
    ~LockedVector() { fqUnlockVector(machine_); }
    LockedVector(const LockedVector&) = delete;
    LockedVector& operator=(const LockedVector&) = delete;

    uint8_t* bytes() const { return bytes_; }
    uint32_t size() const { return size_; }
    Value vector() const { return vector_; }

  private:
    Machine* machine_;
    Value vector_;
    uint8_t* bytes_ = nullptr;
    uint32_t size_ = 0;
};

// The buffer's own lock count (LOCKCOUNT; NONE counts as 0).
int32_t lockCount(Machine* machine) {
    Value count = qel::fqGetField(machine, self(machine), Q_LOCKCOUNT);
    return count.tag == qel::kTagInteger ? qel::integerOf(count) : 0;
}

// Copies count bytes between the vector's offset and a POINTER's bytes, in the direction
// toVector says; the vector is the answer.
void copyWithPointer(Machine* machine, bool toVector) {
    scribl::ByteRange range = scribl::pointerRange(machine, qel::fqArgument(machine, 1, qel::kTagPointer));
    int32_t count = scribl::integerArgument(machine, 2);
    int32_t offset = scribl::integerArgument(machine, 3);
    scribl::requireRange(machine, 0, count, range.length);
    LockedVector vector(machine);
    scribl::requireRange(machine, offset, count, vector.size());
    if (count > 0) {
        if (toVector)
            std::memmove(vector.bytes() + offset, range.bytes, static_cast<size_t>(count));
        else
            std::memmove(range.bytes, vector.bytes() + offset, static_cast<size_t>(count));
    }
    qel::fqAnswer(machine, vector.vector());
}

} // namespace

// GETAT(destination, count, offset): count bytes from the vector's offset to destination.
QEL_NATIVE(cDataVectorGetAt) {
    copyWithPointer(machine, false);
}

// LOCK: suspends collection for one more lock of this buffer; answers the POINTER to the
// vector's bytes, also stored in DATA.
QEL_NATIVE(cDataVectorLock) {
    int32_t locks = lockCount(machine);
    Value vector = qel::fqGetField(machine, self(machine), Q_BUFFER);
    auto* bytes = static_cast<uint8_t*>(fqLockVector(machine));
    Value pointer{};
    qel::fqProtect(
        machine,
        [&] {
            if (locks > 0) {
                pointer = qel::fqGetField(machine, self(machine), Q_LOCKEDDATA);
                fqVerify(machine, qel::kTagPointer);
            } else {
                pointer = qel::makeValue(qel::kTagPointer,
                                         fqRegisterBuffer(machine, bytes, qel::headerOf(vector)->dataSize));
                qel::fqPutField(machine, self(machine), Q_LOCKEDDATA, pointer);
            }
        },
        [&](int32_t code) {
            fqUnlockVector(machine);
            fqJump(machine, code);
        });
    qel::fqPutField(machine, self(machine), Q_LOCKCOUNT, qel::makeInteger(locks + 1));
    qel::fqPutField(machine, self(machine), Q_DATA, pointer);
    qel::fqAnswer(machine, pointer);
}

// MUNGER(source, target, count): moves count bytes inside the vector (ranges may overlap);
// the vector is the answer.
QEL_NATIVE(cDataVectorMunger) {
    int32_t source = scribl::integerArgument(machine, 1);
    int32_t target = scribl::integerArgument(machine, 2);
    int32_t count = scribl::integerArgument(machine, 3);
    LockedVector vector(machine);
    scribl::requireRange(machine, source, count, vector.size());
    scribl::requireRange(machine, target, count, vector.size());
    if (count > 0) std::memmove(vector.bytes() + target, vector.bytes() + source, static_cast<size_t>(count));
    qel::fqAnswer(machine, vector.vector());
}

// PUTAT(source, count, offset): count bytes from source to the vector's offset; the
// vector is the answer.
QEL_NATIVE(cDataVectorPutAt) {
    copyWithPointer(machine, true);
}

// UNLOCK: DATA becomes NONE; when the buffer holds a lock, that lock ends, and with the
// last one the POINTER is released.
QEL_NATIVE(cDataVectorUnlock) {
    qel::fqPutField(machine, self(machine), Q_DATA, gqVoid);
    int32_t locks = lockCount(machine);
    if (locks <= 0) return;
    if (locks == 1) {
        Value pointer = qel::fqGetField(machine, self(machine), Q_LOCKEDDATA);
        if (pointer.tag == qel::kTagPointer)
            fqReleaseHandle(machine, pointer.payload, qel::kBufferHandleKind);
        qel::fqPutField(machine, self(machine), Q_LOCKEDDATA, gqVoid);
    }
    qel::fqPutField(machine, self(machine), Q_LOCKCOUNT, qel::makeInteger(locks - 1));
    fqUnlockVector(machine);
}
