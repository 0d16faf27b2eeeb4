// cQTMovie's CREATECONTROLLER: a movie controller for the element's movie, tuned for the
// stage, with the action filter and cover procedures installed and the movie's timing
// published into the element's fields. It starts the drawing cycle in the stage's
// QuickTime offscreen with a transform pending (controller_drawing.cpp).
#include <toolbox/gworld.h>
#include <toolbox/matrices.h>
#include <toolbox/movie_controllers.h>
#include <toolbox/movie_playback.h>

#include <cstdint>
#include <optional>

#include "movies/action_filter.h"
#include "movies/controller_record.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"

using namespace filmix::movies;

namespace {

constexpr OSType kStreamingMediaType = MakeFourCharCode("strm");
// Movies publish at most this many time units a second.
constexpr TimeScale kLargestTimeScale = 1000;

// The record's flags before the controller exists: time table, offscreen, streaming,
// transform pending.
void SetStartFlags(ControllerRecord* record) {
    Boolean needsTable = false;
    if (QTMovieNeedsTimeTable(record->movie, &needsTable) == noErr && needsTable)
        record->flags |= kNeedsTimeTable;
    record->flags |= kDrawsOffscreen;
    if (GetMovieIndTrackType(record->movie, 1, kStreamingMediaType, movieTrackMediaType) != nullptr)
        record->flags |= kStreaming;
    record->flags |= kTransformPending;
}

// MEDIATIMESCALE, MEDIADURATION, MEDIAISFINISHED, RATE, and TIMESCALE, TIME and DURATION
// (in the element's TIMESCALE when that is at most 1000, else in the movie's).
void PublishTiming(qel::Machine* machine, Movie movie) {
    vessa::putIntegerField(machine, Q_MEDIATIMESCALE, GetMovieTimeScale(movie));
    vessa::putIntegerField(machine, Q_MEDIADURATION, GetMovieDuration(movie));
    qel::fqPutField(machine, vessa::selfOf(machine), Q_MEDIAISFINISHED, gqFalse);
    vessa::putIntegerField(machine, Q_RATE, FixRound(Fixed(int64_t(GetMoviePreferredRate(movie)) * 100)));
    TimeRecord time;
    GetMovieTime(movie, &time);
    TimeRecord duration{GetMovieDuration(movie), time.scale, time.base};
    const std::optional<int32_t> scale =
        vessa::optionalIntegerField(machine, vessa::selfOf(machine), Q_TIMESCALE);
    if (scale.has_value() && *scale > 0 && *scale <= kLargestTimeScale) {
        ConvertTimeScale(&time, *scale);
        ConvertTimeScale(&duration, *scale);
    }
    vessa::putIntegerField(machine, Q_TIMESCALE, time.scale);
    vessa::putIntegerField(machine, Q_TIME, int32_t(time.value));
    vessa::putIntegerField(machine, Q_DURATION, int32_t(duration.value));
}

// The controller made and set up for the record's movie (see the file comment).
void AttachController(qel::Machine* machine, ControllerRecord* record) {
    SetStartFlags(record);
    SetMoviePlayHints(record->movie, hintsAllowDynamicResize, hintsAllowDynamicResize);
    if (vessa::booleanField(machine, vessa::selfOf(machine), Q_LAYERED))
        SetMoviePlayHints(record->movie, hintsDontUseVideoOverlaySurface, hintsDontUseVideoOverlaySurface);
    const bool controlled = vessa::booleanField(machine, vessa::selfOf(machine), Q_CONTROLLED);
    const bool wired = vessa::booleanField(machine, vessa::selfOf(machine), Q_WIRED);
    Rect box;
    GetMovieBox(record->movie, &box);
    record->controller = NewMovieController(record->movie, &box, controlled ? 0 : mcNotVisible);
    if (record->controller == nullptr) fqJump(machine, qel::kOutOfMemory);
    MCDoAction(record->controller, mcActionSetKeysEnabled, reinterpret_cast<void*>(intptr_t(true)));
    MCDoAction(record->controller, mcActionSetCursorSettingEnabled, reinterpret_cast<void*>(intptr_t(wired)));
    MCSetActionFilterWithRefCon(record->controller, ActionFilter(), reinterpret_cast<long>(record));
    // The cover procedure finds the offscreen by its handle-table id: a world the stage
    // replaced later is then refused instead of read.
    const qel::Value stage = qel::fqGetField(machine, vessa::selfOf(machine), Q_RUNTIME);
    const qel::Value offscreen = qel::fqSendFor(machine, qel::kTagPointer, Q_GETQTOFFSCREEN, stage);
    SetMovieCoverProcs(record->movie, UncoverProcedure(), CoverProcedure(), long(offscreen.payload));
    if (GetMovieTimeScale(record->movie) > kLargestTimeScale)
        SetMovieTimeScale(record->movie, kLargestTimeScale);
    PublishTiming(machine, record->movie);
    qel::fqSend(machine, Q_CREATETRACKS, vessa::selfOf(machine));
    qel::fqSend(machine, Q_CREATEWIRES, vessa::selfOf(machine));
}

} // namespace

// CREATECONTROLLER: answers CONTROLLERDATA. A failure ends the record as DELETEDATA does
// (no movie, controller or list entry stays) and raises again.
QEL_NATIVE(cQTMovieCreateController) {
    RequireMainMachine(machine);
    SavedGWorld saved;
    SetGWorld(StageOffscreen(machine), nullptr);
    ActionFilter();
    CoverProcedure();
    UncoverProcedure();
    ControllerRecord* record = RecordOfSelf(machine);
    if (record == nullptr) return;
    qel::fqProtect(
        machine, [&] { AttachController(machine, record); },
        [&](int32_t code) {
            machine->error = 0;
            EndRecordOfSelf(machine);
            fqJump(machine, code);
        });
    machine->accumulator = machine->frame->slots[qel::kSlotResult];
}
