// The natives of movie controllers, movies and panoramas.
// They are not built yet: each raises kRuntimeFailure, so a caller learns at once that the
// feature is missing instead of getting a silent answer.
#include "plugin_stub.h"
#include "service/not_yet_built.h"

// Gives the element natives a body to bind to while their features are absent. The entries share
// no state and need no order among themselves; a native that gets a real body must leave this
// list, since a name can be defined only once. CREATEWIRES is the one entry that depends on the
// build: OSTREL_AUTHORING selects a raising stub, and otherwise a body that returns normally. That
// difference matters to CREATECONTROLLER, which sends CREATEWIRES as its last setup step.
NOT_YET_BUILT(cQTControllerCreateDataWithMediaDB)
NOT_YET_BUILT(cQTControllerCreateDataWithURL)
NOT_YET_BUILT(cQTControllerCreateDataBuffered)
NOT_YET_BUILT(cQTControllerDeleteData)
NOT_YET_BUILT(cQTControllerTransformData)
NOT_YET_BUILT(cQTControllerUpdatedData)
NOT_YET_BUILT(cQTControllerIdleData)
NOT_YET_BUILT(cQTControllerDraw)
NOT_YET_BUILT(cQTControllerGetDataWidth)
NOT_YET_BUILT(cQTControllerGetDataHeight)
NOT_YET_BUILT(cQTControllerIsPlayable)
NOT_YET_BUILT(cQTControllerMouseDown)
NOT_YET_BUILT(cQTControllerKeyDown)
NOT_YET_BUILT(cQTControllerHandleEvent)
NOT_YET_BUILT(cQTControllerHitAround)
NOT_YET_BUILT(cQTControllerActivate)
NOT_YET_BUILT(cQTControllerControl)
NOT_YET_BUILT(cQTControllerFindController)
NOT_YET_BUILT(cQTMovieCreateController)
NOT_YET_BUILT(cQTMovieRunData)
NOT_YET_BUILT(cQTMovieRunTo)
NOT_YET_BUILT(cQTMovieSetRate)
NOT_YET_BUILT(cQTMovieStepBy)
NOT_YET_BUILT(cQTMovieIsPlaying)
NOT_YET_BUILT(cQTMovieSetMediaTime)
NOT_YET_BUILT(cQTMovieGetMediaTime)
NOT_YET_BUILT(cQTMovieGetDuration)
NOT_YET_BUILT(cQTMovieSynchToMediaTime)
NOT_YET_BUILT(cQTMovieGetVolume)
NOT_YET_BUILT(cQTMovieSetVolume)
NOT_YET_BUILT(cQTMovieGetTrackVolume)
NOT_YET_BUILT(cQTMovieSetTrackVolume)
NOT_YET_BUILT(cQTMovieGetBalance)
NOT_YET_BUILT(cQTMovieSetBalance)
NOT_YET_BUILT(cQTMovieCreateTracks)
NOT_YET_BUILT(cQTMovieGetTrackID)
NOT_YET_BUILT(cQTMovieEnableTrack)
NOT_YET_BUILT(cQTMovieIsTrackEnabled)
NOT_YET_BUILT(cQTMovieFindForward)
NOT_YET_BUILT(cQTMovieFindBackward)
NOT_YET_BUILT(cQTMovieFindNext)
NOT_YET_BUILT(cQTMovieFindPrevious)
NOT_YET_BUILT(cQTPanoramaCreateController)
NOT_YET_BUILT(cQTPanoramaGetNode)
NOT_YET_BUILT(cQTPanoramaGetPanAngle)
NOT_YET_BUILT(cQTPanoramaGetPanAngleMaximum)
NOT_YET_BUILT(cQTPanoramaGetPanAngleMinimum)
NOT_YET_BUILT(cQTPanoramaGetTiltAngle)
NOT_YET_BUILT(cQTPanoramaGetTiltAngleMaximum)
NOT_YET_BUILT(cQTPanoramaGetTiltAngleMinimum)
NOT_YET_BUILT(cQTPanoramaGetZoomAngle)
NOT_YET_BUILT(cQTPanoramaGetZoomAngleMaximum)
NOT_YET_BUILT(cQTPanoramaGetZoomAngleMinimum)
NOT_YET_BUILT(cQTPanoramaSetPanAngle)
NOT_YET_BUILT(cQTPanoramaSetTiltAngle)
NOT_YET_BUILT(cQTPanoramaSetZoomAngle)
NOT_YET_BUILT(cQTPanoramaGoToNode)
NOT_YET_BUILT(cQTPanoramaNudge)
NOT_YET_BUILT(cQTPanoramaGoToAngles)

// Wired actions are scanned by the authoring build only; the playback build's CREATEWIRES
// does nothing.
#if OSTREL_AUTHORING
NOT_YET_BUILT(cQTMovieCreateWires)
#else
QEL_NATIVE(cQTMovieCreateWires) {
    // Returning without a raise is what counts here: AttachController ignores this answer, but a
    // raise would reach CREATECONTROLLER's failure handler, which ends the element's record, frees
    // its movie and controller, and raises the code again.
    machine->frame->slots[qel::kSlotResult] = gqVoid;
}
#endif
