// MoviesTask: the movies' turn (playback.h), then the process-wide hook (see time_bases.h).
#include <toolbox/time_bases.h>

#include "quicktime/playback.h"

#include <mutex>
#include <utility>

namespace {

std::mutex hookMutex;
// The hook MoviesTask calls; empty until the movie playback installs one.
toolbox::quicktime::MoviesTaskHook& InstalledHook() {
    static auto* hook = new toolbox::quicktime::MoviesTaskHook;
    return *hook;
}

} // namespace

void MoviesTask(Movie theMovie, SInt32 maxMilliSecToUse) {
    toolbox::quicktime::TaskMovies(theMovie);
    toolbox::quicktime::MoviesTaskHook hook;
    {
        std::lock_guard guard(hookMutex);
        hook = InstalledHook();
    }
    // Called unlocked: the hook may install another one, or call MoviesTask itself.
    if (hook) hook(theMovie, maxMilliSecToUse);
}

namespace toolbox::quicktime {

MoviesTaskHook SetMoviesTaskHook(MoviesTaskHook hook) {
    std::lock_guard guard(hookMutex);
    return std::exchange(InstalledHook(), std::move(hook));
}

} // namespace toolbox::quicktime
