// Movie playback: a movie's time and rate on its own time base, the port it draws into
// through its box, matrix and clip, its sound through a Sound Manager channel, the
// loading of movies that arrive over the network, and MoviesTask, which moves all of it.
//
// Time. Every movie has a time base (time_bases.h) on the toolbox clock: its time, in the
// movie's time scale, is the movie's current time; its rate is the movie's rate. A rate
// other than 0 plays (SetMovieRate, StartMovie); nothing advances the pictures or the
// sound except MoviesTask and UpdateMovie, so a test with a ManualClock decides exactly
// what is shown. When the time reaches the end of the movie (or of its active segment,
// or its start when playing backwards) the movie stops there: the rate becomes 0 and the
// time stays at that end; a controller attached to it reports the stop (action 8 with
// rate 0) in its next call.
//
// Pictures. MoviesTask and UpdateMovie decode (libavcodec) the frame of every enabled
// visual track due at the movie's time and draw it into the movie's graphics world
// (SetMovieGWorld; the port current when the movie was made otherwise) through the
// track's and the movie's matrix, scaled by libswscale, clipped to the movie's clip
// region and the port's clip. A frame is drawn again only when another one is due or
// UpdateMovie asks. Where the movie's picture leaves an area of the port (the box moved,
// the clip grew), the cover procedure is called with that area; where it newly takes
// one, the uncover procedure.
//
// Sound. While a movie plays at a positive rate, its enabled sound tracks are decoded,
// resampled (libswresample) to the sound output's format and played through one Sound
// Manager channel per movie, at the movie's volume; a stop, a jump in time or a rate
// change flushes what was queued. The channel exists only while the movie plays.
//
// Loading. A movie made from a 'url ' data reference with newMovieAsyncOK loads through
// the 'url ' data handler (data_handlers.h) as MoviesTask runs: its load state is below
// kMovieLoadStatePlayable until the movie atom and the first samples are there, and
// kMovieLoadStateError, with GetMovieStatus negative, when the transfer fails. Without
// newMovieAsyncOK the data is read before NewMovieFromDataRef returns.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/movies.h>
#include <toolbox/regions.h>
#include <toolbox/time_bases.h>
#include <toolbox/types.h>

// Data reference type of a URL (a handle holding the URL's text, NUL-terminated).
inline constexpr OSType URLDataHandlerDataRefType = MakeFourCharCode("url ");

// Flags of NewMovieFromDataRef (besides newMovieActive): the movie may still be loading
// when the call returns.
enum : SInt16 { newMovieAsyncOK = 1 << 8 };

// Load states of GetMovieLoadState.
enum : SInt32 {
    kMovieLoadStateError = -1,
    kMovieLoadStateLoading = 1000,       // the movie atom is being read
    kMovieLoadStateLoaded = 2000,        // the movie atom is there, no sample yet
    kMovieLoadStatePlayable = 10000,     // enough data to start playing
    kMovieLoadStatePlaythroughOK = 20000,
    kMovieLoadStateComplete = 100000 // every byte is there
};

// Play hints (SetMoviePlayHints).
enum : UInt32 {
    hintsDontUseVideoOverlaySurface = 1u << 16,
    hintsAllowDynamicResize = 1u << 19
};

// ---- Time and rate ----

// The movie's time base.
TOOLBOX_API TimeBase GetMovieTimeBase(Movie theMovie);
// The current time in the movie's time scale; also written to currentTime when given.
TOOLBOX_API TimeValue GetMovieTime(Movie theMovie, TimeRecord* currentTime);
// Moves the movie to a time (converted to the movie's scale); clamped to the movie.
TOOLBOX_API void SetMovieTime(Movie theMovie, const TimeRecord* newTime);
TOOLBOX_API void SetMovieTimeValue(Movie theMovie, TimeValue newTime);
// The rate (16.16; 0 stopped, negative backwards).
TOOLBOX_API Fixed GetMovieRate(Movie theMovie);
TOOLBOX_API void SetMovieRate(Movie theMovie, Fixed rate);
// Plays at the preferred rate; stops; back to the start (or the active segment's).
TOOLBOX_API void StartMovie(Movie theMovie);
TOOLBOX_API void StopMovie(Movie theMovie);
TOOLBOX_API void GoToBeginningOfMovie(Movie theMovie);
// Limits playing to [startTime, startTime + duration); startTime -1 plays the whole movie.
TOOLBOX_API void SetMovieActiveSegment(Movie theMovie, TimeValue startTime, TimeValue duration);
TOOLBOX_API void GetMovieActiveSegment(Movie theMovie, TimeValue* startTime, TimeValue* duration);
// The movie's selection (kept for the controller; playing it is SetMovieActiveSegment's).
TOOLBOX_API void SetMovieSelection(Movie theMovie, TimeValue selectionTime, TimeValue selectionDuration);
TOOLBOX_API void GetMovieSelection(Movie theMovie, TimeValue* selectionTime, TimeValue* selectionDuration);
TOOLBOX_API void SetMovieActive(Movie theMovie, Boolean active);
TOOLBOX_API Boolean GetMovieActive(Movie theMovie);
// Sound volume, 8.8 (0x0100 full; negative: muted keeping the level).
TOOLBOX_API SInt16 GetMovieVolume(Movie theMovie);
TOOLBOX_API void SetMovieVolume(Movie theMovie, SInt16 volume);

// Converts a time record to another scale (floor; the base is kept).
TOOLBOX_API void ConvertTimeScale(TimeRecord* theTime, TimeScale newScale);
// dst := dst + src, dst - src (src converted to dst's scale).
TOOLBOX_API void AddTime(TimeRecord* dst, const TimeRecord* src);
TOOLBOX_API void SubtractTime(TimeRecord* dst, const TimeRecord* src);

// ---- Loading ----

// How far the movie has loaded (the kMovieLoadState values).
TOOLBOX_API SInt32 GetMovieLoadState(Movie theMovie);
// noErr, or the failure that stopped the movie loading or playing (negative).
// *firstProblemTrack (when given) is set to null.
TOOLBOX_API ComponentResult GetMovieStatus(Movie theMovie, Track* firstProblemTrack);
// Whether the movie still loads from a data reference whose size is not yet known, so that
// a controller must bring its time slider up to date as the data arrives.
TOOLBOX_API OSErr QTMovieNeedsTimeTable(Movie theMovie, Boolean* needsTimeTable);

// ---- Drawing ----

// The port the movie draws into.
TOOLBOX_API void SetMovieGWorld(Movie theMovie, CGrafPtr port, GDHandle gdh);
TOOLBOX_API void GetMovieGWorld(Movie theMovie, CGrafPtr* port, GDHandle* gdh);
// The clip region (port coordinates); null removes it. The movie keeps a copy.
TOOLBOX_API void SetMovieClipRgn(Movie theMovie, RgnHandle theClip);
// A copy of the clip region, or null when there is none.
TOOLBOX_API RgnHandle GetMovieClipRgn(Movie theMovie);
// A new region: what the movie's picture covers in the port (its box, through the clip);
// null with memFullErr when none can be made.
TOOLBOX_API RgnHandle GetMovieDisplayBoundsRgn(Movie theMovie);
// Draws the frame due at the current time now, whether or not it changed.
TOOLBOX_API OSErr UpdateMovie(Movie theMovie);
// Play hints: the bits in flagsMask become those of flags.
TOOLBOX_API void SetMoviePlayHints(Movie theMovie, UInt32 flags, UInt32 flagsMask);

// Called with an area of the movie's port that the picture leaves (cover) or newly takes
// (uncover), in port coordinates, and the reference constant given; the answer is ignored.
using MovieRgnCoverProcPtr = OSErr (*)(Movie theMovie, RgnHandle changedRgn, long refcon);
using MovieRgnCoverUPP = MovieRgnCoverProcPtr;
TOOLBOX_API MovieRgnCoverUPP NewMovieRgnCoverUPP(MovieRgnCoverProcPtr routine);
TOOLBOX_API void DisposeMovieRgnCoverUPP(MovieRgnCoverUPP routine);
// Installs the procedures (null: none).
TOOLBOX_API void SetMovieCoverProcs(Movie theMovie, MovieRgnCoverUPP uncoverProc, MovieRgnCoverUPP coverProc,
                                    long refcon);

// MoviesTask (time_bases.h) gives the movie (null: every active movie) its due frames and
// sound and moves its loading on, then calls the hook tests install.

namespace toolbox::quicktime {

// The movie's play hints (what SetMoviePlayHints left).
TOOLBOX_API UInt32 MoviePlayHintsOf(Movie theMovie);

} // namespace toolbox::quicktime
