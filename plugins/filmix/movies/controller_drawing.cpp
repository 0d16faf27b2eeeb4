// The natives through which the stage draws, idles, places and sizes a controller element
// that has a record (see controller_record.h): without one, each does what cElement does.
//
// The controller draws into one of two ports. After TRANSFORMDATA it draws into the
// stage's QuickTime offscreen (flag kDrawsOffscreen) with a transform pending
// (kTransformPending), so the stage composes the moved picture; the next UPDATEDDATA moves
// an element that is not LAYERED back to the window and ends the pending state.
#include <toolbox/gworld.h>
#include <toolbox/movie_controllers.h>
#include <toolbox/movie_playback.h>
#include <toolbox/owned.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>
#include <toolbox/windows.h>
#include <vessa/host_kinds.h>

#include <initializer_list>

#include "movies/controller_record.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/interpreter.h"
#include "qel/native.h"
#include "qel/sends.h"

using namespace filmix::movies;

namespace {

// cElement's own method for message, sent to self with the arguments; answers its answer.
qel::Value Inherited(qel::Machine* machine, uint16_t message,
                     std::initializer_list<qel::Value> arguments = {}) {
    const auto count = static_cast<int32_t>(arguments.size());
    fqOverflow(machine, -(count + 2));
    for (auto argument = std::rbegin(arguments); argument != std::rend(arguments); ++argument)
        *--machine->stack = *argument;
    *--machine->stack = qel::makeInteger(count);
    *--machine->stack = vessa::selfOf(machine);
    fqRecallID(machine, Q_CELEMENT, message);
    machine->stack += count + 2;
    return machine->accumulator;
}

// The QuickDraw region in the DATA of a region object.
RgnHandle RegionOf(qel::Machine* machine, qel::Value object) {
    const qel::Value data = qel::fqGetField(machine, object, Q_DATA);
    if (data.tag != qel::kTagHandle) fqJump(machine, qel::kRuntimeFailure);
    return static_cast<RgnHandle>(fqLookupHandle(machine, data.payload, vessa::kRegionKind));
}

bool AskSelf(qel::Machine* machine, uint16_t message) {
    return qel::fqSendFor(machine, qel::kTagBoolean, message, vessa::selfOf(machine)).payload != 0;
}

// The element's rectangle on the stage: GETRUNTIMEX, GETRUNTIMEY, WIDTH and HEIGHT, in
// 16-bit coordinates.
Rect ElementRect(qel::Machine* machine) {
    const SInt16 left = SInt16(vessa::integerAnswer(machine, vessa::selfOf(machine), Q_GETRUNTIMEX));
    const SInt16 top = SInt16(vessa::integerAnswer(machine, vessa::selfOf(machine), Q_GETRUNTIMEY));
    const SInt16 width = SInt16(vessa::integerField(machine, vessa::selfOf(machine), Q_WIDTH));
    const SInt16 height = SInt16(vessa::integerField(machine, vessa::selfOf(machine), Q_HEIGHT));
    return vessa::rectangleAt(left, top, width, height);
}

// The controller draws into port from now on and catches up with the movie.
void PointControllerAt(ControllerRecord* record, CGrafPtr port) {
    MCSetControllerPort(record->controller, port);
    MCMovieChanged(record->controller, record->movie);
    MCIdle(record->controller);
}

// Adds to clip the controller's bar: its bounds less the movie's picture. Raises 12 when
// either region cannot be had.
void AddControllerBar(qel::Machine* machine, ControllerRecord* record, RgnHandle clip) {
    OwnedRegion bounds(MCGetControllerBoundsRgn(record->controller));
    OwnedRegion picture(GetMovieDisplayBoundsRgn(record->movie));
    if (bounds == nullptr || picture == nullptr) fqJump(machine, qel::kOutOfMemory);
    DiffRgn(bounds.get(), picture.get(), bounds.get());
    UnionRgn(clip, bounds.get(), clip);
}

// Makes clip (CLIPREGION's region, changed in place) what the element shows through at r.
void ComputeClip(qel::Machine* machine, ControllerRecord* record, const Rect& r, RgnHandle clip) {
    if (!AskSelf(machine, Q_ISSHOWNELEMENT)) {
        SetEmptyRgn(clip);
        return;
    }
    const qel::Value shape = qel::fqGetField(machine, vessa::selfOf(machine), Q_REGION);
    if (shape.tag == qel::kTagNone || !AskSelf(machine, Q_ISCLIPPING)) {
        RectRgn(clip, &r);
    } else {
        CopyRgn(RegionOf(machine, qel::fqGetField(machine, vessa::selfOf(machine), Q_REGION)), clip);
        OffsetRgn(clip, r.left, r.top);
    }
    if (MCGetVisible(record->controller)) AddControllerBar(machine, record, clip);
    const qel::Value layout = qel::fqSend(machine, Q_GETLAYOUTCLIPREGION, vessa::selfOf(machine));
    SectRgn(clip, RegionOf(machine, layout), clip);
}

// A record whose controller exists, or null (the natives then do what cElement does).
ControllerRecord* ControlledRecord(qel::Machine* machine) {
    RequireMainMachine(machine);
    ControllerRecord* record = RecordOfSelf(machine);
    return record != nullptr && record->controller != nullptr ? record : nullptr;
}

} // namespace

// TRANSFORMDATA: the movie box, the controller's port and the clip follow the element.
QEL_NATIVE(cQTControllerTransformData) {
    ControllerRecord* record = ControlledRecord(machine);
    if (record == nullptr) {
        Inherited(machine, Q_TRANSFORMDATA);
        vessa::answerNone(machine);
        return;
    }
    if ((record->flags & kDrawsOffscreen) == 0) {
        PointControllerAt(record, StageOffscreen(machine));
        record->flags |= kDrawsOffscreen;
    }
    record->flags |= kTransformPending;
    const Rect r = ElementRect(machine);
    Rect natural;
    GetMovieNaturalBoundsRect(record->movie, &natural);
    if (!EmptyRect(&natural)) {
        SetMovieBox(record->movie, &r);
        MCMovieChanged(record->controller, record->movie);
    } else {
        const Rect bar{r.bottom, r.left, SInt16(r.bottom + 16), r.right};
        MCSetControllerBoundsRect(record->controller, &bar);
    }
    RgnHandle clip = RegionOf(machine, qel::fqGetField(machine, vessa::selfOf(machine), Q_CLIPREGION));
    ComputeClip(machine, record, r, clip);
    if (EmptyRgn(clip)) {
        const Rect none{0, 0, 0, 0};
        MCSetControllerBoundsRect(record->controller, &none);
    }
    MCSetClip(record->controller, clip, clip);
}

// UPDATEDDATA: after a transform the stage has shown, a controller that is not LAYERED
// draws straight into the stage's window again.
QEL_NATIVE(cQTControllerUpdatedData) {
    ControllerRecord* record = ControlledRecord(machine);
    if (record == nullptr || (record->flags & kTransformPending) == 0) return;
    if ((record->flags & kDrawsOffscreen) != 0 &&
        !vessa::booleanField(machine, vessa::selfOf(machine), Q_LAYERED)) {
        const qel::Value stage = qel::fqGetField(machine, vessa::selfOf(machine), Q_RUNTIME);
        const qel::Value window = qel::fqSendFor(machine, qel::kTagPointer, Q_GETQTONSCREEN, stage);
        auto* ref = static_cast<WindowRef>(fqLookupHandle(machine, window.payload, vessa::kWindowKind));
        record->flags &= ~uint32_t(kDrawsOffscreen);
        PointControllerAt(record, GetWindowPort(ref));
    }
    record->flags &= ~uint32_t(kTransformPending);
}

// IDLEDATA: the controller's idle time; an element drawn offscreen asks to be composed.
QEL_NATIVE(cQTControllerIdleData) {
    ControllerRecord* record = ControlledRecord(machine);
    if (record == nullptr) return;
    if ((record->flags & kNeedsTimeTable) != 0)
        MCDoAction(record->controller, mcActionForceTimeTableUpdate, nullptr);
    MCIdle(record->controller);
    if ((record->flags & (kDrawsOffscreen | kTransformPending)) == kDrawsOffscreen)
        qel::fqSend(machine, Q_INVALIDATEDATA, vessa::selfOf(machine));
}

// DRAW(a, b, c, d): the movie's picture and the controller drawn into its port; drawn on
// the screen, the element needs no composing.
QEL_NATIVE(cQTControllerDraw) {
    ControllerRecord* record = ControlledRecord(machine);
    if (record == nullptr) {
        const qel::Value* slots = machine->frame->slots;
        if (qel::integerOf(slots[qel::kSlotCount]) < 4) fqJump(machine, qel::kRuntimeFailure);
        const qel::Value* first = slots + qel::kSlotFirstArgument;
        qel::fqAnswer(machine, Inherited(machine, Q_DRAW, {first[0], first[1], first[2], first[3]}));
        return;
    }
    UpdateMovie(record->movie);
    MCIdle(record->controller);
    MCDraw(record->controller, MCGetControllerPort(record->controller));
    if ((record->flags & kDrawsOffscreen) == 0) qel::fqSend(machine, Q_VALIDATEDATA, vessa::selfOf(machine));
}

namespace {

// The movie's box under the identity matrix (its matrix is restored).
Rect UnscaledBox(Movie movie) {
    MatrixRecord saved, identity;
    GetMovieMatrix(movie, &saved);
    SetIdentityMatrix(&identity);
    SetMovieMatrix(movie, &identity);
    Rect box;
    GetMovieBox(movie, &box);
    SetMovieMatrix(movie, &saved);
    return box;
}

} // namespace

// GETDATAWIDTH and GETDATAHEIGHT: the movie's unscaled size, or cElement's answer.
QEL_NATIVE(cQTControllerGetDataWidth) {
    RequireMainMachine(machine);
    if (RecordOfSelf(machine) == nullptr) {
        qel::fqAnswer(machine, Inherited(machine, Q_GETDATAWIDTH));
        return;
    }
    const Rect box = UnscaledBox(RecordOfSelf(machine)->movie);
    vessa::answerInteger(machine, box.right - box.left);
}

QEL_NATIVE(cQTControllerGetDataHeight) {
    RequireMainMachine(machine);
    if (RecordOfSelf(machine) == nullptr) {
        qel::fqAnswer(machine, Inherited(machine, Q_GETDATAHEIGHT));
        return;
    }
    const Rect box = UnscaledBox(RecordOfSelf(machine)->movie);
    vessa::answerInteger(machine, box.bottom - box.top);
}

// ISPLAYABLE: whether the movie has loaded far enough to play. While it loads, the movie
// gets one task turn, and a failed load raises its (negative) status.
QEL_NATIVE(cQTControllerIsPlayable) {
    RequireMainMachine(machine);
    ControllerRecord* record = RecordOfSelf(machine);
    if (record == nullptr) {
        vessa::answerBoolean(machine, false);
        return;
    }
    if (GetMovieLoadState(record->movie) >= kMovieLoadStatePlayable) {
        vessa::answerBoolean(machine, true);
        return;
    }
    MoviesTask(record->movie, 0);
    vessa::answerBoolean(machine, false);
    if (const ComponentResult status = GetMovieStatus(record->movie, nullptr); status < 0)
        fqJump(machine, status);
}
