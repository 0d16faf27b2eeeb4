// What a movie controller reports reaches the element's qel handlers: the filter turns the
// actions a project cares about into DISPATCHCONTROLLER sends to gQTStuff, with the
// record's controller number and a MESSAGE first.
//
// The filter runs inside the controller calls the natives make on the main machine. It
// enters qel through a CallbackFrame of this plug-in's module on the main machine, above
// the interrupted native's frame; an error a handler raises ends that action's handling
// and is dropped (the controller is never unwound through), and the answer reached so far
// is returned.
//
// Actions and what goes out (after the number and the MESSAGE):
//    8 play at a rate   SETMEDIAISFINISHED when it stops at the end or at 0; RATECHANGED(%)
//   12 go to time       TIMECHANGED(value, scale), then the movie goes there
//   26 size changed     SIZECHANGED, unless a transform is pending
//   50 movie edited     DURATIONCHANGED(duration), SIZECHANGED unless a transform is pending
//   59 link to URL      EXECUTEHREF(url), '<'...'>' stripped; consumed
//   62 time limits      EXECUTELIMIT(minimum, maximum) in the element's GETTIMESCALE
//   64 wired action     EXECUTENUMBERWIRE(number, text) for application actions 0x2000
//   68 message string   EXECUTEMESSAGEWIRE(text)
//   69 status string    EXECUTESTATUS(code) for a streaming status that changed
//   70 external movie   EACHCONTROLLER(FINDCONTROLLER, request) for a request by name,
//                       consumed; the request's outputs are cleared first
#include "movies/action_filter.h"

#include <toolbox/atom_containers.h>
#include <toolbox/gworld.h>
#include <toolbox/matrices.h>
#include <toolbox/memory.h>
#include <toolbox/quickdraw.h>
#include <vessa/host_kinds.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "callback_frame.h"
#include "movies/controller_record.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/sends.h"

namespace filmix::movies {

namespace {

// The running filter's frame and record.
struct FilterCall {
    vessa::CallbackFrame& frame;
    ControllerRecord* record;

    qel::Machine* machine() const { return frame.machine(); }

    // DISPATCHCONTROLLER(number, message, arguments...) to gQTStuff; answers the element's
    // answer. Arguments that are heap objects must sit in the frame's slots until now.
    qel::Value dispatch(uint16_t message, std::initializer_list<qel::Value> arguments = {}) {
        qel::Machine* m = machine();
        fqFromMessage(m, message);
        std::vector<qel::Value> values{qel::makeInteger(record->number), m->accumulator};
        values.insert(values.end(), arguments.begin(), arguments.end());
        return qel::fqSend(m, Q_DISPATCHCONTROLLER, qel::fqFetch(m, Q_GQTSTUFF),
                           std::span<const qel::Value>(values));
    }
    // A STRING of the bytes, kept in the frame's slot 0 (read it back from there).
    qel::Value& text(const std::string& bytes) {
        frame.slot(0) = vessa::newString(
            machine(), std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        return frame.slot(0);
    }
};

// A rate (16.16) in percent, to the nearest integer.
int32_t Percent(Fixed rate) {
    const int64_t scaled = std::clamp<int64_t>(int64_t(rate) * 100, INT32_MIN, INT32_MAX);
    return FixRound(Fixed(scaled));
}

void Play(FilterCall& call, Fixed rate) {
    const int32_t percent = Percent(rate);
    Movie movie = call.record->movie;
    if (percent == 0 &&
        (GetMovieTime(movie, nullptr) == GetMovieDuration(movie) || GetMovieTime(movie, nullptr) == 0))
        call.dispatch(Q_SETMEDIAISFINISHED);
    call.dispatch(Q_RATECHANGED, {qel::makeInteger(percent)});
}

void GoToTime(FilterCall& call, const TimeRecord* time) {
    TimeRecord copy = *time;
    call.dispatch(Q_TIMECHANGED, {qel::makeInteger(int32_t(copy.value)), qel::makeInteger(copy.scale)});
    SetMovieTime(call.record->movie, &copy);
}

void SizeChanged(FilterCall& call) {
    if ((call.record->flags & kTransformPending) == 0) call.dispatch(Q_SIZECHANGED);
}

// The URL of a link's text: between '<' and the first '>' (or the end), else the whole.
std::string LinkURL(Handle text) {
    const Size size = text != nullptr ? GetHandleSize(text) : 0;
    std::string bytes(std::size_t(size) + 1, '\0');
    if (size > 0) std::memcpy(bytes.data(), *text, std::size_t(size));
    bytes.resize(std::strlen(bytes.c_str()));
    if (bytes.empty() || bytes[0] != '<') return bytes;
    const std::size_t close = bytes.find('>', 1);
    return bytes.substr(1, close == std::string::npos ? std::string::npos : close - 1);
}

void TimeLimits(FilterCall& call, const TimeValue* limits) {
    const qel::Value answer = call.dispatch(Q_GETTIMESCALE);
    if (answer.tag != qel::kTagInteger || qel::integerOf(answer) <= 0)
        fqJump(call.machine(), qel::kRuntimeFailure);
    const int32_t scale = qel::integerOf(answer);
    TimeRecord minimum{limits[0], GetMovieTimeScale(call.record->movie),
                       GetMovieTimeBase(call.record->movie)};
    TimeRecord maximum{limits[1], minimum.scale, minimum.base};
    ConvertTimeScale(&minimum, scale);
    ConvertTimeScale(&maximum, scale);
    call.dispatch(Q_EXECUTELIMIT,
                  {qel::makeInteger(int32_t(minimum.value)), qel::makeInteger(int32_t(maximum.value))});
}

// The data of the index'th child of type under atom, or nothing.
bool ChildData(QTAtomContainer container, QTAtom atom, QTAtomType type, SInt16 index, SInt32* size,
               Ptr* data) {
    const QTAtom child = QTFindChildByIndex(container, atom, type, index, nullptr);
    return child != 0 && QTGetAtomDataPtr(container, child, size, data) == noErr;
}

void WiredAction(FilterCall& call, const ResolvedQTEventSpec* event) {
    if (event == nullptr) return;
    const QTAtomContainer container = event->actionAtom.container;
    const QTAtom action = event->actionAtom.atom;
    SInt32 size = 0;
    Ptr data = nullptr;
    if (!ChildData(container, action, kWhichAction, 1, &size, &data) || size < 4) return;
    if (SInt32(ReadBigEndian32(reinterpret_cast<const unsigned char*>(data))) !=
        kActionApplicationNumberAndString)
        return;
    if (!ChildData(container, action, kActionParameter, 1, &size, &data) || size < 4) return;
    const SInt32 number = ReadBigEndianSigned32(reinterpret_cast<const unsigned char*>(data));
    if (!ChildData(container, action, kActionParameter, 2, &size, &data) || size < 1 || size > 256) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (bytes[0] + 1 > size) return;
    const std::string text(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
    call.text(text);
    call.dispatch(Q_EXECUTENUMBERWIRE, {qel::makeInteger(number), call.frame.slot(0)});
}

void MessageString(FilterCall& call, const unsigned char* text) {
    if (text == nullptr) return;
    call.text(std::string(reinterpret_cast<const char*>(text + 1), text[0]));
    call.dispatch(Q_EXECUTEMESSAGEWIRE, {call.frame.slot(0)});
}

void StatusString(FilterCall& call, const QTStatusStringRecord* status) {
    if (status == nullptr || (status->stringTypeFlags & kStatusStringIsStreamingStatus) == 0) return;
    const int32_t code = (status->stringTypeFlags & kStatusIsError) != 0
                             ? -1
                             : int32_t(SInt16(UInt32(status->stringTypeFlags) >> 16));
    if (code == call.record->lastStatus) return;
    call.record->lastStatus = code;
    call.dispatch(Q_EXECUTESTATUS, {qel::makeInteger(code)});
}

// The request goes to every listed element's FINDCONTROLLER as a POINTER (an id of
// kExternalMovieRequestKind, released when the sends are done).
void ExternalMovie(FilterCall& call, QTGetExternalMovieRecord* request, Boolean& answer) {
    if (request == nullptr) return;
    if (request->theMovie != nullptr) *request->theMovie = nullptr;
    if (request->theController != nullptr) *request->theController = nullptr;
    if (request->targetType != kTargetMovieName) return;
    answer = true;
    qel::Machine* m = call.machine();
    const uint32_t id = fqRegisterHandle(m, kExternalMovieRequestKind, request);
    qel::fqProtect(
        m,
        [&] {
            fqFromMessage(m, Q_FINDCONTROLLER);
            qel::fqSend(m, Q_EACHCONTROLLER, qel::fqFetch(m, Q_GQTSTUFF),
                        {m->accumulator, qel::makeValue(qel::kTagPointer, id)});
        },
        [&](int32_t code) {
            fqReleaseHandle(m, id, kExternalMovieRequestKind);
            fqJump(m, code);
        });
    fqReleaseHandle(m, id, kExternalMovieRequestKind);
}

bool Handled(SInt16 action) {
    switch (action) {
    case mcActionPlay:
    case mcActionGoToTime:
    case mcActionControllerSizeChanged:
    case mcActionMovieEdited:
    case mcActionLinkToURL:
    case mcActionSetControllerTimeLimits:
    case mcActionExecuteOneActionForQTEvent:
    case mcActionShowMessageString:
    case mcActionShowStatusString:
    case mcActionGetExternalMovie:
        return true;
    default:
        return false;
    }
}

Boolean FilterAction(MovieController, SInt16 action, void* params, long refCon) {
    if (!Handled(action)) return false;
    auto* record = reinterpret_cast<ControllerRecord*>(refCon);
    vessa::CallbackFrame frame(fqMainContext());
    FilterCall call{frame, record};
    Boolean answer = false;
    frame.run([&] {
        switch (action) {
        case mcActionPlay:
            Play(call, Fixed(reinterpret_cast<intptr_t>(params)));
            break;
        case mcActionGoToTime:
            GoToTime(call, static_cast<const TimeRecord*>(params));
            break;
        case mcActionControllerSizeChanged:
            SizeChanged(call);
            break;
        case mcActionMovieEdited:
            call.dispatch(Q_DURATIONCHANGED, {qel::makeInteger(GetMovieDuration(record->movie))});
            SizeChanged(call);
            break;
        case mcActionLinkToURL:
            answer = true;
            call.text(LinkURL(static_cast<Handle>(params)));
            call.dispatch(Q_EXECUTEHREF, {frame.slot(0)});
            break;
        case mcActionSetControllerTimeLimits:
            TimeLimits(call, static_cast<const TimeValue*>(params));
            break;
        case mcActionExecuteOneActionForQTEvent:
            WiredAction(call, static_cast<const ResolvedQTEventSpec*>(params));
            break;
        case mcActionShowMessageString:
            MessageString(call, static_cast<const unsigned char*>(params));
            break;
        case mcActionShowStatusString:
            StatusString(call, static_cast<const QTStatusStringRecord*>(params));
            break;
        case mcActionGetExternalMovie:
            ExternalMovie(call, static_cast<QTGetExternalMovieRecord*>(params), answer);
            break;
        }
    });
    return answer;
}

// Where a movie's picture leaves an area of the current port, the stage's composed picture
// (the offscreen whose handle-table id is refCon) shows through again: the movie's box is
// copied from it unscaled. A world that is gone by now copies nothing.
OSErr CoverArea(Movie movie, RgnHandle, long refCon) {
    vessa::CallbackFrame frame(fqMainContext());
    frame.run([&] {
        auto* world = static_cast<GWorldPtr>(
            fqLookupHandle(frame.machine(), uint32_t(refCon), vessa::kGraphicsWorldKind));
        CGrafPtr port = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&port, &device);
        if (port == nullptr || port == world) return;
        Rect box;
        GetMovieBox(movie, &box);
        CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &box, &box, srcCopy,
                 nullptr);
    });
    return noErr;
}

OSErr UncoverArea(Movie, RgnHandle, long) {
    return noErr;
}

} // namespace

MCActionFilterWithRefConUPP ActionFilter() {
    static const MCActionFilterWithRefConUPP filter = NewMCActionFilterWithRefConUPP(FilterAction);
    return filter;
}

MovieRgnCoverUPP CoverProcedure() {
    static const MovieRgnCoverUPP cover = NewMovieRgnCoverUPP(CoverArea);
    return cover;
}

MovieRgnCoverUPP UncoverProcedure() {
    static const MovieRgnCoverUPP uncover = NewMovieRgnCoverUPP(UncoverArea);
    return uncover;
}

} // namespace filmix::movies
