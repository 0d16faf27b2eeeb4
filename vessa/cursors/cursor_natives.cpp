// cCursor's natives, which turn the image, mask and hot spot fields into a cursor record
// and show it, and cAnimatedCursor's IDLE, which shows its frames in turn.
//
// A cursor record is the toolbox's 68-byte Cursor in a Memory Manager pointer block,
// registered under vessa::kCursorRecordKind; CURSORDATA holds its id. The record belongs
// to the cCursor: CREATECURSORDATA releases the one it replaces, DELETECURSORDATA the
// one it holds. SetCursor copies the record, so releasing a shown one is harmless.

#include <toolbox/clock.h>
#include <toolbox/cursors.h>
#include <toolbox/memory.h>
#include <toolbox/owned.h>
#include <vessa/host_kinds.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

#include "cursors/animation_clock.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/heap.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

using namespace vessa;

namespace vessa::cursors {

AnimationClock& animationClock() {
    static AnimationClock clock;
    return clock;
}

} // namespace vessa::cursors

namespace {

// The cursor record of a CURSORDATA value, which must be a HANDLE of a live record.
Cursor* cursorRecordOf(qel::Machine* machine, qel::Value data) {
    if (data.tag != qel::kTagHandle) fqJump(machine, qel::kRuntimeFailure);
    return static_cast<Cursor*>(fqLookupHandle(machine, data.payload, kCursorRecordKind));
}

// Copies the first bytes of object's STRING field id into bytes; a shorter string leaves
// the rest as it is (zero).
void copyStringField(qel::Machine* machine, qel::Value object, uint16_t id, std::span<UInt8> bytes) {
    qel::fqGetField(machine, object, id);
    const char* text = fqLockString(machine);
    std::size_t length = qel::headerOf(machine->accumulator)->dataSize - 1;
    std::copy_n(text, std::min(length, bytes.size()), bytes.begin());
    fqUnlockString(machine);
}

// The cursor record self's fields describe.
Cursor cursorFromFields(qel::Machine* machine) {
    qel::Value self = selfOf(machine);
    Cursor record{};
    copyStringField(machine, self, Q_DATA1BIT, record.data);
    copyStringField(machine, self, Q_DATAMASK, record.mask);
    record.hotSpot.h = static_cast<SInt16>(integerField(machine, self, Q_HOTSPOTX));
    record.hotSpot.v = static_cast<SInt16>(integerField(machine, self, Q_HOTSPOTY));
    return record;
}

// Shows the next frame of the animated cursor self when one is due (see IDLE).
void showNextFrame(qel::Machine* machine) {
    cursors::AnimationClock& clock = cursors::animationClock();
    UInt32 now = TickCount();
    if (now <= clock.dueTick) return;
    auto ticks = static_cast<uint32_t>(integerField(machine, selfOf(machine), Q_TICKCOUNT));
    qel::Value frames = qel::fqGetField(machine, selfOf(machine), Q_CURSORS);
    int32_t count = qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_COUNT, frames));
    if (count <= 0) return;

    clock.dueTick = now + ticks;
    clock.position = clock.position >= count ? 1 : clock.position + 1;
    frames = qel::fqGetField(machine, selfOf(machine), Q_CURSORS); // the send may have moved it
    qel::Value frame = qel::fqSend(machine, Q_GETAT, frames, {qel::makeInteger(clock.position)});
    if (!qel::isHeapObject(frame)) fqJump(machine, qel::kRuntimeFailure);
    qel::Value data = qel::fqGetField(machine, frame, Q_CURSORDATA);
    if (data.tag != qel::kTagNone) SetCursor(cursorRecordOf(machine, data));
}

} // namespace

// CREATECURSORDATA: CURSORDATA := a new cursor record from DATA1BIT, DATAMASK (their
// first 32 bytes, zero-padded) and the hot spot (HOTSPOTX, HOTSPOTY). The record it
// replaces is released, once the new one is in place; one that is not a live record
// raises kRuntimeFailure first.
QEL_NATIVE(cCursorCreateCursorData) {
    qel::Value old = qel::fqGetField(machine, selfOf(machine), Q_CURSORDATA);
    Cursor* replaced = old.tag == qel::kTagNone ? nullptr : cursorRecordOf(machine, old);
    Cursor record = cursorFromFields(machine);

    OwnedPointer block(NewPtrClear(sizeof(Cursor)));
    if (block == nullptr) fqJump(machine, qel::kOutOfMemory);
    std::memcpy(block.get(), &record, sizeof(Cursor));
    storeHandleField(machine, Q_CURSORDATA, kCursorRecordKind, block.get());
    block.release(); // the cCursor owns it now
    if (replaced != nullptr) {
        fqReleaseHandle(machine, old.payload, kCursorRecordKind);
        DisposePtr(reinterpret_cast<Ptr>(replaced));
    }
    answerNone(machine);
}

// DELETECURSORDATA: releases the cursor record and stores NONE; nothing when CURSORDATA
// is already NONE. Answers NONE.
QEL_NATIVE(cCursorDeleteCursorData) {
    qel::Value self = selfOf(machine);
    qel::Value data = qel::fqGetField(machine, self, Q_CURSORDATA);
    if (data.tag != qel::kTagNone) {
        Cursor* record = cursorRecordOf(machine, data);
        qel::fqPutField(machine, self, Q_CURSORDATA, gqVoid);
        fqReleaseHandle(machine, data.payload, kCursorRecordKind);
        DisposePtr(reinterpret_cast<Ptr>(record));
    }
    answerNone(machine);
}

// SETCURSORDATA: the record in CURSORDATA becomes the cursor.
QEL_NATIVE(cCursorSetCursorData) {
    qel::Value data = qel::fqGetField(machine, selfOf(machine), Q_CURSORDATA);
    SetCursor(cursorRecordOf(machine, data));
    answerNone(machine);
}

// IDLE: when the tick count has passed the due tick, the next frame of CURSORS (wrapping
// to the first) becomes the cursor, and the next one is due TICKCOUNT ticks later. With
// no frames nothing happens. A frame whose CURSORDATA is NONE is skipped silently; a
// GETAT answer that is no object, or a CURSORDATA that is no cursor record, raises
// kRuntimeFailure.
QEL_NATIVE(cAnimatedCursorIdle) {
    showNextFrame(machine);
    answerNone(machine);
}
