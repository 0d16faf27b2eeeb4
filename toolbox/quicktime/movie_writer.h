// The movie writer: a movie record turned into a movie atom and the media data it
// describes. Every run of samples becomes one chunk; chunk offsets are 32-bit unless the
// data reaches past 4 GiB.
#pragma once

#include "quicktime/movie_records.h"

namespace toolbox::quicktime {

// A flattened movie: the movie atom and the media data atom (header included) that
// follows it or precedes it.
struct FlattenedMovie {
    std::vector<unsigned char> movieAtom;
    std::vector<unsigned char> dataAtom;
};

// Reads every sample of the movie and lays the movie out from start (a byte offset in the
// file to be written): the movie atom and then the data atom when movieFirst, else the
// data atom and then the movie atom. The chunk offsets count from the file's start. An
// error when a sample cannot be read.
OSErr FlattenMovie(const MovieRecord& movie, SInt64 start, bool movieFirst, FlattenedMovie& flattened);
// The movie atom alone, with the chunk offsets the runs hold (for a movie whose samples
// already lie in the file written to).
OSErr MovieAtomInPlace(const MovieRecord& movie, std::vector<unsigned char>& movieAtom);

} // namespace toolbox::quicktime
