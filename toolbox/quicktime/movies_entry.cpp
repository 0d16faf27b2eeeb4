// Entering and leaving the Movie Toolbox: a process-wide nesting count, and the failure
// switch tests use to make start-up fail.
#include <toolbox/movies.h>

#include <atomic>

namespace {

std::atomic<SInt32> gEntryCount{0};
std::atomic<OSErr> gEnterResult{noErr};

} // namespace

OSErr EnterMovies() {
    OSErr result = gEnterResult.load();
    if (result == noErr) ++gEntryCount;
    return result;
}

void ExitMovies() {
    SInt32 count = gEntryCount.load();
    while (count > 0 && !gEntryCount.compare_exchange_weak(count, count - 1)) {
    }
}

namespace toolbox::quicktime {

void SetEnterMoviesResult(OSErr result) {
    gEnterResult = result;
}

SInt32 MoviesEntryCount() {
    return gEntryCount.load();
}

} // namespace toolbox::quicktime
