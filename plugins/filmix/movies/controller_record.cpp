// The controller record's life: found behind CONTROLLERDATA, ended, freed (see
// controller_record.h).
#include "movies/controller_record.h"

#include <toolbox/memory.h>
#include <vessa/host_kinds.h>

#include "native_support.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/module.h"
#include "qel/sends.h"

namespace filmix::movies {

// Turns the handle id in self's CONTROLLERDATA into a record pointer, and takes the record apart
// again. RecordOfSelf also leaves the value it read as the native's answer, so a native that
// returns early on null has already answered NONE. EndRecordOfSelf unregisters the record and then
// passes it to FreeRecord, which works on the bare pointer and leaves the handle table alone.
ControllerRecord* RecordOfSelf(qel::Machine* machine) {
    const qel::Value data = qel::fqGetField(machine, vessa::selfOf(machine), Q_CONTROLLERDATA);
    qel::fqAnswer(machine, data);
    if (data.tag == qel::kTagNone) return nullptr;
    if (data.tag != qel::kTagPointer) fqJump(machine, qel::kRuntimeFailure);
    return static_cast<ControllerRecord*>(fqLookupHandle(machine, data.payload, kControllerRecordKind));
}

void RequireMainMachine(qel::Machine* machine) {
    if (machine != fqMainContext()) fqJump(machine, qel::kRuntimeFailure);
}

void FreeRecord(ControllerRecord* record) {
    if (record == nullptr) return;
    if (record->controller != nullptr) {
        MCSetMovie(record->controller, nullptr, nullptr, Point{0, 0});
        DisposeMovieController(record->controller);
    }
    DisposeMovie(record->movie);
    // Only after DisposeMovie: a movie made from memory reads these bytes for as long as it lives.
    if (record->bytes != nullptr) DisposePtr(record->bytes);
    DisposePtr(reinterpret_cast<Ptr>(record));
}

void EndRecordOfSelf(qel::Machine* machine) {
    const qel::Value data = qel::fqGetField(machine, vessa::selfOf(machine), Q_CONTROLLERDATA);
    if (data.tag == qel::kTagNone) return;
    if (data.tag != qel::kTagPointer) fqJump(machine, qel::kRuntimeFailure);
    auto* record =
        static_cast<ControllerRecord*>(fqLookupHandle(machine, data.payload, kControllerRecordKind));
    // The list entry goes first: should qel refuse, the record is still whole and held.
    qel::fqSend(machine, Q_REMOVECONTROLLER, qel::fqFetch(machine, Q_GQTSTUFF),
                {qel::makeInteger(record->number)});
    // The id is released and the field cleared before the memory goes, so a later RecordOfSelf
    // finds NONE and not a freed record.
    fqReleaseHandle(machine, data.payload, kControllerRecordKind);
    qel::fqPutField(machine, vessa::selfOf(machine), Q_CONTROLLERDATA, gqVoid);
    FreeRecord(record);
}

GWorldPtr StageOffscreen(qel::Machine* machine) {
    const qel::Value stage = qel::fqGetField(machine, vessa::selfOf(machine), Q_RUNTIME);
    const qel::Value world = qel::fqSendFor(machine, qel::kTagPointer, Q_GETQTOFFSCREEN, stage);
    // The tag only says POINTER; the lookup by kind is what refuses the id of some other object.
    return static_cast<GWorldPtr>(fqLookupHandle(machine, world.payload, vessa::kGraphicsWorldKind));
}

} // namespace filmix::movies
