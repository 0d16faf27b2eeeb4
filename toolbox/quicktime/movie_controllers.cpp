// Movie controllers: bounds, clip and port of a movie with its bar, the actions carried
// out for the program, the filter that sees them first, and the bar's drawing.
#include <toolbox/appearance.h>
#include <toolbox/movie_controllers.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <set>

#include "quicktime/playback.h"

using namespace toolbox::quicktime;

namespace {

// The bar lies below the picture, so the bounds of a visible controller are this much taller than
// the movie's box.
constexpr SInt16 kBarHeight = 16;

// What the movie did since the filter last heard.
struct Pending {
    // Decides which other field counts: rate for a play, time for a jump, neither for a size
    // change.
    SInt16 action = 0; // mcActionPlay, mcActionGoToTime or mcActionControllerSizeChanged
    Fixed rate = 0;
    TimeRecord time;
};

} // namespace

// What the movie does by itself arrives through the listener, waits in pending and reaches the
// filter when an entry point calls Drain. Actions from the program take the other way: filter
// first, then CarryOut.
struct MovieControllerRecord {
    Movie movie = nullptr;
    // Zero while no listener is registered.
    SInt64 listener = 0; // the movie's listener id
    CGrafPtr port = nullptr;
    Rect bounds{};
    bool visible = true;
    RgnHandle clip = nullptr; // null: none
    MCActionFilterWithRefConUPP filter = nullptr;
    long refCon = 0;
    std::deque<Pending> pending;
    // Set while Drain runs, so a call made from inside the filter doesn't start a second loop; its
    // events join the queue and the outer loop delivers them in order.
    bool draining = false;
    // A counter rather than a flag, because a filter may call MCDoAction, which calls the filter
    // again.
    int filtering = 0;        // filter calls running
    int carryingRate = 0;     // the controller changes the rate for an action the filter saw
    int carryingTime = 0;     // likewise the time
    bool keysEnabled = false;
    bool cursorSettingEnabled = true;
    bool playSelection = false;
};

namespace {

// Guards the set of live controllers only, not the fields of a record.
std::mutex liveMutex;
std::set<MovieController>& LiveControllers() {
    // Allocated once and never deleted, so no destructor runs on it at exit while other static
    // objects may still use controllers.
    static auto* live = new std::set<MovieController>;
    return *live;
}

// Looks the pointer up without dereferencing it, so it can be asked about a controller that is
// already disposed.
bool IsLive(MovieController mc) {
    std::lock_guard guard(liveMutex);
    return mc != nullptr && LiveControllers().contains(mc);
}

// Needs width and height; a movie with sound only has empty natural bounds, and its controller is
// just a bar.
bool HasPicture(Movie movie) {
    Rect natural{};
    GetMovieNaturalBoundsRect(movie, &natural);
    return natural.right > natural.left && natural.bottom > natural.top;
}

// The bottom 16 rows of the bounds: with top 0 and bottom 256 the bar runs from 240 to 256. An
// empty rectangle means nothing to draw: hidden, too low for a bar, or without width.
Rect BarOf(const MovieControllerRecord& mc) {
    if (!mc.visible || mc.bounds.bottom - mc.bounds.top < kBarHeight || mc.bounds.right <= mc.bounds.left)
        return Rect{};
    return Rect{static_cast<SInt16>(mc.bounds.bottom - kBarHeight), mc.bounds.left, mc.bounds.bottom,
                mc.bounds.right};
}

void QueueSizeChanged(MovieControllerRecord& mc) {
    mc.pending.push_back(Pending{mcActionControllerSizeChanged, 0, {}});
}

// The bounds follow the movie's box (a movie with a picture); true when they changed.
bool FollowMovie(MovieControllerRecord& mc) {
    // Without a picture there is no box to follow, and the bounds stay as the program set them.
    if (mc.movie == nullptr || !HasPicture(mc.movie)) return false;
    Rect box{};
    GetMovieBox(mc.movie, &box);
    Rect bounds = box;
    // A box 240 high gives bounds 256 high while the bar is visible.
    if (mc.visible) bounds.bottom = static_cast<SInt16>(bounds.bottom + kBarHeight);
    if (EqualRect(&bounds, &mc.bounds)) return false;
    mc.bounds = bounds;
    return true;
}

Boolean Filter(MovieControllerRecord& mc, SInt16 action, void* params) {
    // No filter counts as not consumed, so MCDoAction goes on to carry the action out.
    if (mc.filter == nullptr) return false;
    ++mc.filtering;
    const Boolean consumed = mc.filter(&mc, action, params, mc.refCon);
    --mc.filtering;
    return consumed;
}

// Tells the filter what happened, in order; false when the controller went meanwhile.
bool Drain(MovieController mc) {
    if (mc->draining) return true;
    mc->draining = true;
    while (!mc->pending.empty()) {
        // Copied and removed before the filter runs, because the filter may cause new events that
        // are appended to this same queue.
        Pending next = mc->pending.front();
        mc->pending.pop_front();
        if (next.action == mcActionPlay) {
            // The rate travels in the pointer value itself, the way CarryOut reads it back; a time
            // travels as the address of a record.
            Filter(*mc, mcActionPlay, reinterpret_cast<void*>(static_cast<std::intptr_t>(next.rate)));
        } else if (next.action == mcActionGoToTime) {
            Filter(*mc, mcActionGoToTime, &next.time);
        } else {
            Filter(*mc, next.action, nullptr);
        }
        if (!IsLive(mc)) return false;
    }
    mc->draining = false;
    return true;
}

// The listener only queues. The filter is then called from Drain, once the movie call that caused
// the change has returned, and not from the middle of it.
void Listen(MovieController mc) {
    if (mc->movie == nullptr) return;
    mc->listener = AddPlaybackListener(mc->movie, [mc](const PlaybackEvent& event) {
        if (event.kind == PlaybackEvent::Kind::RateChanged) {
            // A rate set for mcActionPlay isn't queued, since the filter has just seen that action
            // and would hear of it twice.
            if (mc->carryingRate == 0) mc->pending.push_back(Pending{mcActionPlay, event.rate, {}});
        } else if (mc->carryingTime == 0 && mc->filtering == 0) {
            // Time changes are also dropped while a filter call runs; rate changes made there are
            // still queued.
            mc->pending.push_back(Pending{mcActionGoToTime, 0, event.time});
        }
    });
}

// The movie may have been disposed before its controller, so it is looked up before the listener
// is removed. Clearing the id makes a second call harmless.
void StopListening(MovieController mc) {
    if (mc->movie != nullptr && mc->listener != 0 && LiveMovie(mc->movie) != nullptr)
        RemovePlaybackListener(mc->movie, mc->listener);
    mc->listener = 0;
}

// Starts playing at rate; from the start when a forward play would begin at the end.
void Play(MovieControllerRecord& mc, Fixed rate) {
    if (mc.movie == nullptr) return;
    // Only a forward play can rewind. Rate 0, which stops the movie, and backward rates go
    // straight to SetMovieRate.
    if (rate > 0) {
        TimeValue start = -1, duration = 0;
        GetMovieActiveSegment(mc.movie, &start, &duration);
        // A negative start means that no active segment is set, and the whole movie counts. A
        // segment from 600 lasting 300 ends at 900.
        const TimeValue end = start >= 0 ? start + duration : GetMovieDuration(mc.movie);
        if (GetMovieTime(mc.movie, nullptr) >= end) GoToBeginningOfMovie(mc.movie);
    }
    SetMovieRate(mc.movie, rate);
}

// Steps by frames of the first enabled visual track.
void Step(MovieControllerRecord& mc, SInt32 steps) {
    Track visual = nullptr;
    // Track indices start at 1, and the loop ends as soon as a track qualifies. Without an enabled
    // video or MPEG track, stepping does nothing.
    for (SInt32 index = 1; visual == nullptr && index <= GetMovieTrackCount(mc.movie); ++index) {
        Track track = GetMovieIndTrack(mc.movie, index);
        OSType type = 0;
        GetMediaHandlerDescription(GetTrackMedia(track), &type, nullptr, nullptr);
        if (GetTrackEnabled(track) && (type == VideoMediaType || type == MPEGMediaType)) visual = track;
    }
    if (visual == nullptr) return;
    // Stopped before the time is read, so playback doesn't move on while the steps are worked out.
    SetMovieRate(mc.movie, 0);
    TimeValue time = GetMovieTime(mc.movie, nullptr);
    Media media = GetTrackMedia(visual);
    const TimeScale movieScale = GetMovieTimeScale(mc.movie), mediaScale = GetMediaTimeScale(media);
    for (; steps > 0; --steps) {
        TimeValue next = -1;
        GetTrackNextInterestingTime(visual, nextTimeMediaSample, time, fixed1, &next, nullptr);
        // Negative means no later sample: the remaining steps are dropped and the last frame found
        // is kept.
        if (next < 0) break;
        time = next;
    }
    // A step back finds the sample under the current time. From inside a sample it goes to that
    // sample's start; from exactly the start it goes to the start of the sample before.
    for (; steps < 0 && time > 0 && mediaScale > 0; ++steps) {
        const TimeValue mediaTime = TrackTimeToMediaTime(time, visual);
        SInt32 number = 0;
        TimeValue sampleStart = 0;
        MediaTimeToSampleNum(media, mediaTime, &number, &sampleStart, nullptr);
        if (number == 0) break;
        if (sampleStart == mediaTime && number > 1) SampleNumToMediaTime(media, number - 1, &sampleStart, nullptr);
        // The distance is measured in the media's scale and converted to the movie's. With scales
        // 600 and 30, media time 5 and a previous sample at 4, it is 1 * 600 / 30 = 20 movie
        // units.
        const SInt64 back = (SInt64{mediaTime} - sampleStart) * movieScale / mediaScale;
        // Moves at least one unit, since a short distance can divide down to 0 and the step would
        // stay where it is. Reaching 0 ends the loop.
        time = static_cast<TimeValue>(std::max<SInt64>(0, time - std::max<SInt64>(back, 1)));
    }
    SetMovieTimeValue(mc.movie, time);
}

// The time a record names, in the movie's scale.
TimeValue MovieTimeOf(Movie movie, const void* params) {
    if (params == nullptr) return 0;
    // A copy, so the conversion leaves the caller's record in its own scale.
    TimeRecord time = *static_cast<const TimeRecord*>(params);
    ConvertTimeScale(&time, GetMovieTimeScale(movie));
    return static_cast<TimeValue>(std::clamp<SInt64>(time.value, 0, INT32_MAX));
}

// Has to run after a change to either the selection or playSelection. An empty selection lifts the
// limit, as does a cleared flag; the start of -1 is what Play reads as no segment. Callers make
// sure that there is a movie.
void ApplyPlaySelection(MovieControllerRecord& mc) {
    TimeValue start = 0, duration = 0;
    GetMovieSelection(mc.movie, &start, &duration);
    if (mc.playSelection && duration > 0) SetMovieActiveSegment(mc.movie, start, duration);
    else SetMovieActiveSegment(mc.movie, -1, 0);
}

// Carries out an action the filter let through.
void CarryOut(MovieControllerRecord& mc, SInt16 action, void* params) {
    // For actions that take a number or a switch the pointer itself is the value; the others treat
    // params as an address and test it for null.
    const auto flag = static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(params));
    switch (action) {
    case mcActionIdle:
        if (mc.movie != nullptr) MoviesTask(mc.movie, 0);
        break;
    case mcActionDraw:
        MCDraw(&mc, mc.port);
        break;
    case mcActionPlay:
        // Raised around the call so the listener leaves out the rate change that this action
        // causes.
        ++mc.carryingRate;
        Play(mc, static_cast<Fixed>(flag));
        --mc.carryingRate;
        break;
    case mcActionPrerollAndPlay:
        // Not counted in carryingRate, unlike mcActionPlay: the filter saw a different action, so
        // the resulting rate change is queued and reaches it as mcActionPlay.
        Play(mc, static_cast<Fixed>(flag));
        break;
    case mcActionGoToTime:
        if (mc.movie != nullptr && params != nullptr) {
            // Keeps the listener from queueing the jump the filter has already been shown.
            ++mc.carryingTime;
            SetMovieTime(mc.movie, static_cast<const TimeRecord*>(params));
            --mc.carryingTime;
        }
        break;
    case mcActionStep:
        if (mc.movie != nullptr) Step(mc, static_cast<SInt32>(flag));
        break;
    case mcActionSetSelectionBegin:
    case mcActionSetSelectionDuration:
        if (mc.movie != nullptr && params != nullptr) {
            TimeValue start = 0, duration = 0;
            // Both values are read, one is replaced and both are written back, so setting the
            // beginning keeps the duration and the other way round.
            GetMovieSelection(mc.movie, &start, &duration);
            (action == mcActionSetSelectionBegin ? start : duration) = MovieTimeOf(mc.movie, params);
            SetMovieSelection(mc.movie, start, duration);
            ApplyPlaySelection(mc);
        }
        break;
    case mcActionSetKeysEnabled:
        mc.keysEnabled = flag != 0;
        break;
    case mcActionSetCursorSettingEnabled:
        mc.cursorSettingEnabled = flag != 0;
        break;
    case mcActionSetPlaySelection:
        mc.playSelection = flag != 0;
        // Applied at once, so a selection made earlier limits playing as soon as the flag is set.
        if (mc.movie != nullptr) ApplyPlaySelection(mc);
        break;
    case mcActionMovieEdited:
        // An edit can change the movie's box. The event waits in the queue until MCDoAction drains
        // it.
        if (FollowMovie(mc)) QueueSizeChanged(mc);
        break;
    default: // the time slider reads the duration as it draws: 61 has nothing to bring up to date
        break;
    }
}

// Draws the bar: a play or pause button and the time slider.
void DrawBar(MovieControllerRecord& mc, CGrafPtr port) {
    // Everything changed below, the port, device, clip and foreground colour, is saved first and
    // put back at the end.
    const Rect bar = BarOf(mc);
    if (EmptyRect(&bar)) return;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(port, nullptr);
    RgnHandle savedClip = NewRgn();
    // Read after the switch of port, because the clip belongs to the port being drawn in.
    GetClip(savedClip);
    RgnHandle clip = NewRgn();
    RectRgn(clip, &bar);
    // The controller's own clip and then the port's clip narrow the bar's rectangle, so drawing
    // never reaches beyond what the port allowed before.
    if (mc.clip != nullptr) SectRgn(clip, mc.clip, clip);
    SectRgn(clip, savedClip, clip);
    SetClip(clip);
    RGBColor savedFore;
    GetForeColor(&savedFore);

    DrawThemePlacard(&bar, kThemeStateActive);
    const RGBColor ink{0x5555, 0x5555, 0x5555}, groove{0x8888, 0x8888, 0x8888};
    RGBForeColor(&ink);
    const SInt16 left = bar.left + 4, top = bar.top + 4;
    // Any rate but 0, backward ones included, shows the two pause strokes; a stopped movie shows
    // the play triangle.
    if (GetMovieRate(mc.movie) != 0) {
        Rect one{top, left, static_cast<SInt16>(top + 8), static_cast<SInt16>(left + 3)};
        Rect two{top, static_cast<SInt16>(left + 5), static_cast<SInt16>(top + 8), static_cast<SInt16>(left + 8)};
        PaintRect(&one);
        PaintRect(&two);
    } else {
        // The lines between OpenPoly and ClosePoly are recorded, not drawn; PaintPoly then fills
        // the shape and KillPoly frees it.
        PolyHandle triangle = OpenPoly();
        MoveTo(left, top);
        LineTo(static_cast<SInt16>(left + 8), static_cast<SInt16>(top + 4));
        LineTo(left, static_cast<SInt16>(top + 8));
        LineTo(left, top);
        ClosePoly();
        PaintPoly(triangle);
        KillPoly(triangle);
    }
    const SInt16 from = bar.left + 18, to = bar.right - 6, middle = bar.top + kBarHeight / 2;
    // The slider needs room between the button and the right margin; a narrower bar shows the
    // button alone.
    if (to > from) {
        Rect track{static_cast<SInt16>(middle - 1), from, static_cast<SInt16>(middle + 1), to};
        RGBForeColor(&groove);
        PaintRect(&track);
        const TimeValue duration = GetMovieDuration(mc.movie);
        const TimeValue now = GetMovieTime(mc.movie, nullptr);
        // The product is taken in 64 bits, as a width times a time can exceed 32. With from 18, to
        // 318 and time 150 of 600, the thumb is at 18 + 300 * 150 / 600 = 93. An empty movie keeps
        // it at the left end.
        const SInt16 at = duration > 0 ? static_cast<SInt16>(from + SInt64{to - from} * now / duration) : from;
        Rect played{static_cast<SInt16>(middle - 1), from, static_cast<SInt16>(middle + 1), at};
        RGBForeColor(&ink);
        PaintRect(&played);
        Rect thumb{static_cast<SInt16>(middle - 5), static_cast<SInt16>(at - 2), static_cast<SInt16>(middle + 5),
                   static_cast<SInt16>(at + 2)};
        PaintRect(&thumb);
    }

    // Colour and clip go back while the drawn port is still current; only then does the earlier
    // port return.
    RGBForeColor(&savedFore);
    SetClip(savedClip);
    DisposeRgn(savedClip);
    DisposeRgn(clip);
    SetGWorld(savedPort, savedDevice);
}

} // namespace

// The routine pointer serves as the UPP itself, so nothing is allocated and the dispose call has
// nothing to free.
MCActionFilterWithRefConUPP NewMCActionFilterWithRefConUPP(MCActionFilterWithRefConProcPtr routine) {
    return routine;
}

void DisposeMCActionFilterWithRefConUPP(MCActionFilterWithRefConUPP) {}

MovieController NewMovieController(Movie theMovie, const Rect* movieRect, SInt32 someFlags) {
    if (LiveMovie(theMovie) == nullptr) return nullptr;
    auto* mc = new (std::nothrow) MovieControllerRecord;
    if (mc == nullptr) {
        SetMoviesResult(memFullErr);
        return nullptr;
    }
    mc->movie = theMovie;
    mc->visible = (someFlags & mcNotVisible) == 0;
    // The controller draws in the port current at creation, and the movie is moved there too.
    GetGWorld(&mc->port, nullptr);
    SetMovieGWorld(theMovie, mc->port, nullptr);
    if (HasPicture(theMovie)) {
        Rect box{};
        GetMovieBox(theMovie, &box);
        // A missing or empty rectangle keeps the movie's own box. The rectangle sets the picture's
        // box, and the bar is added below it.
        if (movieRect != nullptr && !EmptyRect(movieRect) && !EqualRect(movieRect, &box))
            SetMovieBox(theMovie, movieRect);
        FollowMovie(*mc);
    } else if (mc->visible && movieRect != nullptr) {
        // Without a picture only the bar is left: 16 rows from the top of the rectangle, whose
        // bottom is ignored.
        mc->bounds = Rect{movieRect->top, movieRect->left, static_cast<SInt16>(movieRect->top + kBarHeight),
                          movieRect->right};
    }
    Listen(mc);
    {
        std::lock_guard guard(liveMutex);
        // Entered last, when the record is complete; until then the entry points would refuse this
        // controller.
        LiveControllers().insert(mc);
    }
    SetMoviesResult(noErr);
    return mc;
}

ComponentResult DisposeMovieController(MovieController mc) {
    if (mc == nullptr) return noErr;
    {
        std::lock_guard guard(liveMutex);
        // Erasing is check and removal in one step under the lock, so a second dispose finds
        // nothing and returns an error instead of deleting again.
        if (LiveControllers().erase(mc) == 0) return invalidMovieController;
    }
    // The listener holds the raw controller pointer, so it has to go before the record is deleted.
    StopListening(mc);
    if (mc->clip != nullptr) DisposeRgn(mc->clip);
    delete mc;
    return noErr;
}

ComponentResult MCSetMovie(MovieController mc, Movie theMovie, CGrafPtr movieWindow, Point) {
    if (!IsLive(mc)) return invalidMovieController;
    // Comes first, while the movie field still names the movie that has the listener.
    StopListening(mc);
    // Null detaches the movie and succeeds. A movie that is no longer live detaches as well, but
    // returns invalidMovie.
    mc->movie = theMovie != nullptr && LiveMovie(theMovie) != nullptr ? theMovie : nullptr;
    if (mc->movie == nullptr) return theMovie == nullptr ? ComponentResult{noErr} : ComponentResult{invalidMovie};
    if (movieWindow != nullptr) mc->port = movieWindow;
    SetMovieGWorld(mc->movie, mc->port, nullptr);
    Listen(mc);
    if (FollowMovie(*mc)) QueueSizeChanged(*mc);
    Drain(mc);
    return noErr;
}

Movie MCGetMovie(MovieController mc) {
    return IsLive(mc) ? mc->movie : nullptr;
}

ComponentResult MCSetControllerPort(MovieController mc, CGrafPtr port) {
    if (!IsLive(mc)) return invalidMovieController;
    mc->port = port;
    if (mc->movie != nullptr) SetMovieGWorld(mc->movie, port, nullptr);
    return noErr;
}

CGrafPtr MCGetControllerPort(MovieController mc) {
    return IsLive(mc) ? mc->port : nullptr;
}

ComponentResult MCMovieChanged(MovieController mc, Movie) {
    if (!IsLive(mc)) return invalidMovieController;
    // The movie argument is ignored; the bounds are compared with the box of the attached movie.
    if (FollowMovie(*mc)) QueueSizeChanged(*mc);
    Drain(mc);
    return noErr;
}

ComponentResult MCGetControllerBoundsRect(MovieController mc, Rect* bounds) {
    if (!IsLive(mc)) return invalidMovieController;
    if (bounds == nullptr) return paramErr;
    *bounds = mc->bounds;
    return noErr;
}

ComponentResult MCSetControllerBoundsRect(MovieController mc, const Rect* bounds) {
    if (!IsLive(mc)) return invalidMovieController;
    if (bounds == nullptr) return paramErr;
    const Rect old = mc->bounds;
    mc->bounds = *bounds;
    if (mc->movie != nullptr && HasPicture(mc->movie)) {
        Rect box = *bounds;
        // The reverse of FollowMovie: the bar's height comes off the bottom. Bounds lower than the
        // bar give an empty box instead of one with its bottom above its top.
        if (mc->visible) box.bottom = static_cast<SInt16>(std::max<int>(box.top, box.bottom - kBarHeight));
        SetMovieBox(mc->movie, &box);
    }
    if (!EqualRect(&old, &mc->bounds)) QueueSizeChanged(*mc);
    Drain(mc);
    return noErr;
}

// Each call makes a new region, which the caller disposes of, as MCDraw does.
RgnHandle MCGetControllerBoundsRgn(MovieController mc) {
    if (!IsLive(mc)) return nullptr;
    RgnHandle region = NewRgn();
    if (region != nullptr) RectRgn(region, &mc->bounds);
    return region;
}

ComponentResult MCGetVisible(MovieController mc) {
    if (!IsLive(mc)) return invalidMovieController;
    // The answer shares its return value with the error code, so callers must tell 1 and 0 from
    // invalidMovieController.
    return mc->visible ? 1 : 0;
}

ComponentResult MCSetVisible(MovieController mc, Boolean visible) {
    if (!IsLive(mc)) return invalidMovieController;
    // Asking for the present state queues no size change.
    if (mc->visible == static_cast<bool>(visible)) return noErr;
    mc->visible = visible;
    if (mc->movie != nullptr && HasPicture(mc->movie)) {
        FollowMovie(*mc);
    } else {
        // Without a picture the bounds are the bar alone: they close to zero height and reopen
        // from the same top.
        mc->bounds.bottom = visible ? static_cast<SInt16>(mc->bounds.top + kBarHeight) : mc->bounds.top;
    }
    QueueSizeChanged(*mc);
    Drain(mc);
    return noErr;
}

ComponentResult MCSetClip(MovieController mc, RgnHandle theClip, RgnHandle movieClip) {
    if (!IsLive(mc)) return invalidMovieController;
    if (theClip != nullptr) {
        // The region is made once and then reused. The caller's region is copied, and a null
        // argument leaves the matching clip as it was.
        if (mc->clip == nullptr) mc->clip = NewRgn();
        if (mc->clip == nullptr) return memFullErr;
        CopyRgn(theClip, mc->clip);
    }
    if (movieClip != nullptr && mc->movie != nullptr) SetMovieClipRgn(mc->movie, movieClip);
    return noErr;
}

ComponentResult MCGetClip(MovieController mc, RgnHandle* theClip, RgnHandle* movieClip) {
    if (!IsLive(mc)) return invalidMovieController;
    if (theClip != nullptr) {
        *theClip = nullptr;
        // The caller gets a copy of its own, or null when no clip is set.
        if (mc->clip != nullptr && (*theClip = NewRgn()) != nullptr) CopyRgn(mc->clip, *theClip);
    }
    if (movieClip != nullptr) *movieClip = mc->movie != nullptr ? GetMovieClipRgn(mc->movie) : nullptr;
    return noErr;
}

ComponentResult MCIdle(MovieController mc) {
    if (!IsLive(mc)) return invalidMovieController;
    if (mc->movie != nullptr) MoviesTask(mc->movie, 0);
    // Asked again because the controller may go while MoviesTask runs, and Drain uses the record
    // at once.
    if (IsLive(mc)) Drain(mc);
    return noErr;
}

ComponentResult MCDraw(MovieController mc, CGrafPtr port) {
    if (!IsLive(mc)) return invalidMovieController;
    if (port == nullptr) port = mc->port;
    if (mc->movie != nullptr) {
        UpdateMovie(mc->movie);
        if (port != nullptr && mc->visible) DrawBar(*mc, port);
    }
    // Only a window's port is flushed. The area is the controller's bounds, cut to its clip if
    // there is one.
    if (port != nullptr && GetWindowFromPort(port) != nullptr) {
        RgnHandle drawn = MCGetControllerBoundsRgn(mc);
        if (drawn != nullptr) {
            if (mc->clip != nullptr) SectRgn(drawn, mc->clip, drawn);
            QDFlushPortBuffer(port, drawn);
            DisposeRgn(drawn);
        }
    }
    Drain(mc);
    return noErr;
}

ComponentResult MCDoAction(MovieController mc, SInt16 action, void* params) {
    if (!IsLive(mc)) return invalidMovieController;
    // The filter sees the action first, and a true result ends it there. Otherwise CarryOut acts,
    // and Drain then reports what the movie did as a consequence.
    const bool consumed = Filter(*mc, action, params);
    if (!IsLive(mc)) return noErr;
    if (!consumed) CarryOut(*mc, action, params);
    if (IsLive(mc)) Drain(mc);
    return noErr;
}

ComponentResult MCSetActionFilterWithRefCon(MovieController mc, MCActionFilterWithRefConUPP blob, long refCon) {
    if (!IsLive(mc)) return invalidMovieController;
    // A null filter turns filtering off; refCon is handed back to the filter with each call.
    mc->filter = blob;
    mc->refCon = refCon;
    return noErr;
}

ComponentResult MCGetControllerInfo(MovieController mc, SInt32* someFlags) {
    if (!IsLive(mc)) return invalidMovieController;
    if (someFlags == nullptr) return paramErr;
    *someFlags = mc->movie != nullptr && GetMovieRate(mc->movie) != 0 ? mcInfoIsPlaying : 0;
    return noErr;
}

namespace toolbox::quicktime {

// Shows an action to the filter without carrying it out or draining the queue. False can mean that
// the filter declined, that there is none, or that the controller isn't live.
Boolean FireControllerAction(MovieController mc, SInt16 action, void* params) {
    if (!IsLive(mc)) return false;
    return Filter(*mc, action, params);
}

SInt32 LiveMovieControllerCount() {
    std::lock_guard guard(liveMutex);
    return static_cast<SInt32>(LiveControllers().size());
}

SInt32 LiveMovieCount() {
    return static_cast<SInt32>(LiveMovies().size());
}

} // namespace toolbox::quicktime
