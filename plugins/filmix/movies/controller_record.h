// The controller record: what a controller element (a movie or a panorama) keeps behind
// its CONTROLLERDATA while it has a movie.
//
// The record is a zero-filled Memory Manager block (NewPtrClear) registered in the handle
// table under kControllerRecordKind; CONTROLLERDATA holds its id as a POINTER, so a stale
// or forged value is refused before anything touches memory. The record owns its movie,
// its controller and, for a movie made from memory, the copy of the bytes the movie reads.
//
// Everything here runs on the main machine: the natives that make a controller call into
// it, and its action filter runs qel inside those calls.
#pragma once

#include <toolbox/movie_controllers.h>
#include <toolbox/movies.h>

#include <cstdint>

#include "qel/machine.h"
#include "qel/value.h"

namespace filmix::movies {

// The handle-table kinds of the plug-in's own objects that reach qel.
// A ControllerRecord (CONTROLLERDATA).
inline constexpr uint32_t kControllerRecordKind = 0x71746372; // 'qtcr'
// A QTGetExternalMovieRecord, lent to qel for the length of one FINDCONTROLLER dispatch.
inline constexpr uint32_t kExternalMovieRequestKind = 0x71746d72; // 'qtmr'

// Flags of the record.
enum : uint32_t {
    kStartedByNatives = 0x01, // RUNDATA(true) started playing; RUNDATA(false) clears it
    kNeedsTimeTable = 0x02,   // the controller brings its time table up to date first
    kDrawsOffscreen = 0x04,   // the controller draws into the stage's QuickTime offscreen
    kStreaming = 0x08,        // the movie has a streaming track
    kTransformPending = 0x10, // moved or resized; the stage has not shown it yet
};

struct ControllerRecord {
    Movie movie;                // owned; never null while the record lives
    MovieController controller; // owned; null until CREATECONTROLLER
    int32_t number;             // what gQTStuff's PUTCONTROLLER answered for the element
    uint32_t flags;             // the bits above
    int32_t searchTime;         // text search (movies) or QuickTime VR instance (panoramas)
    int32_t searchOffset;       // text search offset, or the current node
    int32_t lastStatus;         // the last streaming status reported, 0 at first
    Ptr bytes;                  // the copy a movie made from memory reads; else null
};

// The record behind self's CONTROLLERDATA, or null when it is NONE; the value read is
// kept in the native's result slot. Anything but NONE or a live record's POINTER raises
// kRuntimeFailure.
ControllerRecord* RecordOfSelf(qel::Machine* machine);
// Raises kRuntimeFailure unless machine is the main machine: a controller's filter runs
// qel code there, inside the controller calls these natives make.
void RequireMainMachine(qel::Machine* machine);
// Ends self's record as DELETEDATA does: the element leaves gQTStuff's list, the
// controller (the movie detached first), the movie, the bytes and the record are freed and
// CONTROLLERDATA becomes NONE. Nothing happens without a record.
void EndRecordOfSelf(qel::Machine* machine);
// Frees a record that is not (or no longer) registered, with what it owns.
void FreeRecord(ControllerRecord* record);

// The stage's QuickTime offscreen (self's RUNTIME's GETQTOFFSCREEN): a POINTER to a live
// graphics world, else kRuntimeFailure.
GWorldPtr StageOffscreen(qel::Machine* machine);

} // namespace filmix::movies
