// Movie controllers: the object that plays a movie for a program, draws a 16-pixel bar
// under it (a play/pause button and a time slider, in the toolbox's flat look) and tells
// the program what happens through an action filter.
//
// The controller's bounds are the movie's box plus, when the controller is visible, the
// bar's 16 rows below it; a movie without a picture (empty natural bounds) has the bar
// alone. Setting the bounds moves the movie's box above the bar.
//
// Actions. MCDoAction carries out an action; before it does, the program's filter sees it
// and may consume it (answer true), in which case the controller does nothing more. The
// filter runs only inside the controller's own calls (MCIdle, MCDoAction, MCDraw,
// MCSetControllerBoundsRect, MCMovieChanged...), on the thread that made the call: what
// happened meanwhile (the movie stopped at its end, its time jumped) is reported in the
// next such call, in order:
//   mcActionPlay (8)              on every rate change, the stop at the end included;
//                                 parameter: the new rate (16.16) as a pointer-wide value
//   mcActionGoToTime (12)         when the time moves other than by playing; parameter:
//                                 a TimeRecord*, which the controller then goes to
//   mcActionControllerSizeChanged (26)  when the bounds change; no parameter.
// The test entry FireControllerAction (below) hands the filter actions that come from
// parts of a movie this toolbox does not play (links, wired actions, status strings,
// external movies, time limits).
#pragma once

#include <toolbox/atom_containers.h>
#include <toolbox/gworld.h>
#include <toolbox/movie_playback.h>
#include <toolbox/movies.h>
#include <toolbox/regions.h>
#include <toolbox/types.h>

struct MovieControllerRecord;
using MovieController = MovieControllerRecord*;

// Creation flags of NewMovieController.
enum : SInt32 {
    mcTopLeftMovie = 1 << 0,    // (ignored: the movie keeps its box)
    mcScaleMovieToFit = 1 << 1, // (ignored)
    mcWithBadge = 1 << 2,       // (ignored)
    mcNotVisible = 1 << 3       // the bar is hidden: the bounds are the movie's box alone
};

// Controller actions (MCDoAction and the filter).
enum : SInt16 {
    mcActionIdle = 1,
    mcActionDraw = 2,
    mcActionPlay = 8,                     // params: the rate, 16.16, pointer-wide
    mcActionGoToTime = 12,                // params: TimeRecord*
    mcActionStep = 18,                    // params: the step count, pointer-wide
    mcActionControllerSizeChanged = 26,   // no params
    mcActionSetSelectionBegin = 29,       // params: TimeRecord*
    mcActionSetSelectionDuration = 30,    // params: TimeRecord*
    mcActionSetKeysEnabled = 32,          // params: Boolean, pointer-wide
    mcActionSetPlaySelection = 34,        // params: Boolean, pointer-wide
    mcActionMovieEdited = 50,             // no params
    mcActionPrerollAndPlay = 55,          // params: the rate, 16.16, pointer-wide
    mcActionSetCursorSettingEnabled = 57, // params: Boolean, pointer-wide
    mcActionLinkToURL = 59,               // params: Handle holding the URL's text
    mcActionForceTimeTableUpdate = 61,    // no params
    mcActionSetControllerTimeLimits = 62, // params: TimeValue[2], minimum and maximum
    mcActionExecuteOneActionForQTEvent = 64, // params: ResolvedQTEventSpec*
    mcActionShowMessageString = 68,       // params: length-prefixed string
    mcActionShowStatusString = 69,        // params: QTStatusStringPtr
    mcActionGetExternalMovie = 70         // params: QTGetExternalMoviePtr
};

// MCGetControllerInfo flags.
enum : SInt32 { mcInfoIsPlaying = 0x40 };

// Errors of the controller calls.
enum : ComponentResult { invalidMovieController = -2017 };

// An atom inside an atom container.
struct QTAtomSpec {
    QTAtomContainer container = nullptr;
    QTAtom atom = 0;
};
// A wired action resolved for execution: the action atom (its 'whic' child gives the
// kind, its 'parm' children the parameters) and the event's target.
struct ResolvedQTEventSpec {
    QTAtomSpec actionAtom;
    void* event = nullptr;
    QTAtomSpec targetAtom;
};
inline constexpr OSType kWhichAction = MakeFourCharCode("whic");
inline constexpr OSType kActionParameter = MakeFourCharCode("parm");
inline constexpr SInt32 kActionApplicationNumberAndString = 0x2000;

// Status string of action 69: flags, then the text.
struct QTStatusStringRecord {
    SInt32 stringTypeFlags = 0; // kStatusStringIsStreamingStatus; the code in the upper 16 bits
    char* statusString = nullptr;
};
using QTStatusStringPtr = QTStatusStringRecord*;
enum : SInt32 { kStatusStringIsStreamingStatus = 0x04, kStatusHasCodeNumber = 0x08, kStatusIsError = 0x10 };

// Request of action 70 for another element's movie.
struct QTGetExternalMovieRecord {
    SInt32 targetType = 0;             // kTargetMovieName or kTargetMovieID
    unsigned char* movieName = nullptr; // length-prefixed, for kTargetMovieName
    SInt32 movieID = 0;                // for kTargetMovieID
    Movie* theMovie = nullptr;         // out
    MovieController* theController = nullptr; // out
};
using QTGetExternalMoviePtr = QTGetExternalMovieRecord*;
inline constexpr SInt32 kTargetMovieName = MakeFourCharCode("mona");
inline constexpr SInt32 kTargetMovieID = MakeFourCharCode("moid");

// The filter: true consumes the action. params is the action's parameter (see above).
using MCActionFilterWithRefConProcPtr = Boolean (*)(MovieController mc, SInt16 action, void* params, long refCon);
using MCActionFilterWithRefConUPP = MCActionFilterWithRefConProcPtr;
TOOLBOX_API MCActionFilterWithRefConUPP NewMCActionFilterWithRefConUPP(MCActionFilterWithRefConProcPtr routine);
TOOLBOX_API void DisposeMCActionFilterWithRefConUPP(MCActionFilterWithRefConUPP routine);

// A controller for the movie, its movie box at movieRect (the bar below it unless
// mcNotVisible), drawing into the current port. Null (GetMoviesError: memFullErr or
// invalidMovie) when none can be made.
TOOLBOX_API MovieController NewMovieController(Movie theMovie, const Rect* movieRect, SInt32 someFlags);
// Releases the controller (not its movie); null is ignored.
TOOLBOX_API ComponentResult DisposeMovieController(MovieController mc);

// Attaches another movie (null detaches the movie; the controller then does nothing to it).
TOOLBOX_API ComponentResult MCSetMovie(MovieController mc, Movie theMovie, CGrafPtr movieWindow, Point where);
TOOLBOX_API Movie MCGetMovie(MovieController mc);
// The port the controller and its movie draw into.
TOOLBOX_API ComponentResult MCSetControllerPort(MovieController mc, CGrafPtr port);
TOOLBOX_API CGrafPtr MCGetControllerPort(MovieController mc);
// The movie's box, matrix or content changed: the controller takes its bounds from it.
TOOLBOX_API ComponentResult MCMovieChanged(MovieController mc, Movie m);

// Bounds: the movie's box and the bar.
TOOLBOX_API ComponentResult MCGetControllerBoundsRect(MovieController mc, Rect* bounds);
TOOLBOX_API ComponentResult MCSetControllerBoundsRect(MovieController mc, const Rect* bounds);
// A new region holding the bounds; null when none can be made.
TOOLBOX_API RgnHandle MCGetControllerBoundsRgn(MovieController mc);
// Whether the bar shows (1) or not (0).
TOOLBOX_API ComponentResult MCGetVisible(MovieController mc);
TOOLBOX_API ComponentResult MCSetVisible(MovieController mc, Boolean visible);
// The controller's clip (bar and movie) and the movie's clip; either may be null (left
// as it is). Copies are kept.
TOOLBOX_API ComponentResult MCSetClip(MovieController mc, RgnHandle theClip, RgnHandle movieClip);
// Copies of both clips (null where none is set); the caller disposes of them.
TOOLBOX_API ComponentResult MCGetClip(MovieController mc, RgnHandle* theClip, RgnHandle* movieClip);

// Runs the movie (MoviesTask for it) and reports pending actions to the filter.
TOOLBOX_API ComponentResult MCIdle(MovieController mc);
// Draws the movie and, when visible, the bar into port (the controller's port); when the
// port is a window's, what was drawn is flushed into the window.
TOOLBOX_API ComponentResult MCDraw(MovieController mc, CGrafPtr port);
// Carries out an action unless the filter consumes it.
TOOLBOX_API ComponentResult MCDoAction(MovieController mc, SInt16 action, void* params);
TOOLBOX_API ComponentResult MCSetActionFilterWithRefCon(MovieController mc, MCActionFilterWithRefConUPP blob,
                                                        long refCon);
// mcInfoIsPlaying while the movie's rate is not 0.
TOOLBOX_API ComponentResult MCGetControllerInfo(MovieController mc, SInt32* someFlags);

namespace toolbox::quicktime {

// Hands an action to the controller's filter as the controller would (for actions that
// come from media this toolbox does not play: 59, 62, 64, 68, 69, 70); answers whether
// the filter consumed it. The controller carries out nothing for these.
TOOLBOX_API Boolean FireControllerAction(MovieController mc, SInt16 action, void* params);
// How many controllers and movies are live (made and not disposed of).
TOOLBOX_API SInt32 LiveMovieControllerCount();
TOOLBOX_API SInt32 LiveMovieCount();

} // namespace toolbox::quicktime
