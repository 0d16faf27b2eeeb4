// Movie playback internals shared by the movie calls, MoviesTask and the movie
// controller: each movie's playback state, made with the movie and released with it.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/movie_playback.h>

#include <functional>
#include <memory>
#include <vector>

#include "quicktime/movie_records.h"

namespace toolbox::quicktime {

class Playback;

// What a movie tells the controllers attached to it: its rate changed (rate), or its
// time jumped other than by playing (a TimeRecord in the movie's scale).
struct PlaybackEvent {
    enum class Kind { RateChanged, TimeMoved } kind = Kind::RateChanged;
    Fixed rate = 0;
    TimeRecord time;
};
using PlaybackListener = std::function<void(const PlaybackEvent&)>;

// The playback state of a new movie record: it draws into the current port.
std::shared_ptr<Playback> NewPlayback(MovieRecord& movie);

// Gives a live movie its turn: loading, due frames, sound, the end. Null: every live
// active movie.
void TaskMovies(Movie movie);

// Listeners of a movie's events; the id removes one. A listener runs on the thread that
// changed the movie, inside that call.
SInt64 AddPlaybackListener(Movie movie, PlaybackListener listener);
void RemovePlaybackListener(Movie movie, SInt64 id);

// Every live movie.
std::vector<Movie> LiveMovies();

// Makes a movie whose data loads from a 'url ' reference as MoviesTask runs (async) or
// before returning (not async).
OSErr NewMovieFromURLDataRef(Handle dataRef, SInt16 flags, Movie* theMovie);

} // namespace toolbox::quicktime
