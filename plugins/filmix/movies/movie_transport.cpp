// cQTMovie's transport natives built so far: RUNDATA, ISPLAYING and SETMEDIATIME. Rates
// cross from qel in percent; times in the element's time scale. Without a record each does
// nothing (ISPLAYING answers false).
#include <toolbox/matrices.h>
#include <toolbox/movie_controllers.h>
#include <toolbox/movie_playback.h>

#include <cstdint>

#include "movies/controller_record.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"

using namespace filmix::movies;

namespace {

// A record with a controller, or null; the main machine only.
ControllerRecord* PlayableRecord(qel::Machine* machine) {
    RequireMainMachine(machine);
    ControllerRecord* record = RecordOfSelf(machine);
    return record != nullptr && record->controller != nullptr ? record : nullptr;
}

void* PointerWide(intptr_t value) {
    return reinterpret_cast<void*>(value);
}

} // namespace

// RUNDATA(run): true plays the whole movie from where it stands at RATE; false stops it.
QEL_NATIVE(cQTMovieRunData) {
    const bool run = vessa::booleanArgument(machine, 1);
    ControllerRecord* record = PlayableRecord(machine);
    if (record == nullptr) return;
    if (run) {
        const int32_t percent = vessa::integerField(machine, vessa::selfOf(machine), Q_RATE);
        record->flags |= kStartedByNatives;
        MCDoAction(record->controller, mcActionSetPlaySelection, PointerWide(false));
        if ((record->flags & kNeedsTimeTable) != 0)
            MCDoAction(record->controller, mcActionForceTimeTableUpdate, nullptr);
        MCDoAction(record->controller, mcActionPrerollAndPlay, PointerWide(FixRatio(SInt16(percent), 100)));
    } else {
        record->flags &= ~uint32_t(kStartedByNatives);
        MCDoAction(record->controller, mcActionPlay, PointerWide(0));
        if ((record->flags & kDrawsOffscreen) != 0)
            qel::fqSend(machine, Q_INVALIDATEDATA, vessa::selfOf(machine));
    }
}

// ISPLAYING: the controller says it plays, or RUNDATA(true) started it.
QEL_NATIVE(cQTMovieIsPlaying) {
    ControllerRecord* record = PlayableRecord(machine);
    bool playing = false;
    if (record != nullptr) {
        SInt32 info = 0;
        MCGetControllerInfo(record->controller, &info);
        playing = (info & mcInfoIsPlaying) != 0 || (record->flags & kStartedByNatives) != 0;
    }
    vessa::answerBoolean(machine, playing);
}

// SETMEDIATIME(time): the movie goes to the time (in the element's GETTIMESCALE) through
// the controller, so its bar follows.
QEL_NATIVE(cQTMovieSetMediaTime) {
    const int32_t time = vessa::integerArgument(machine, 1);
    ControllerRecord* record = PlayableRecord(machine);
    if (record == nullptr) return;
    const int32_t scale = vessa::integerAnswer(machine, vessa::selfOf(machine), Q_GETTIMESCALE);
    if (scale <= 0) fqJump(machine, qel::kRuntimeFailure);
    TimeRecord target{time, scale, GetMovieTimeBase(record->movie)};
    ConvertTimeScale(&target, vessa::integerField(machine, vessa::selfOf(machine), Q_MEDIATIMESCALE));
    MCDoAction(record->controller, mcActionGoToTime, &target);
    if ((record->flags & kDrawsOffscreen) != 0)
        qel::fqSend(machine, Q_INVALIDATEDATA, vessa::selfOf(machine));
}
