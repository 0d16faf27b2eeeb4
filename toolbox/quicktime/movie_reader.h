// The movie reader: movie data (a movie atom and the atoms inside it) turned into a
// movie record.
//
// The data comes from outside, so every atom's size is checked against its parent's, every
// count against the bytes that hold it, nesting is at most kMostNesting deep, and nothing
// is allocated beyond what the data can describe: a table's count must fit in its atom,
// a movie atom read from a file must fit in the file and in kMostMovieAtomBytes, and a
// compressed movie atom ('cmov': 'dcom' 'zlib', then 'cmvd' with the inflated size and
// the zlib stream) may inflate to at most kMostMovieAtomBytes. Anything malformed answers
// badFileFormat (noMovieFound when no movie atom is there at all); a reader never reads
// outside the data it was given.
//
// Sample positions are not checked here: a sample table may describe bytes the source
// does not hold (a stream's first bytes describe the whole stream), and fetching such a
// sample fails then.
#pragma once

#include "quicktime/movie_records.h"

namespace toolbox::quicktime {

inline constexpr std::size_t kMostMovieAtomBytes = 64u << 20;
inline constexpr int kMostNesting = 16;

// Reads a whole movie atom (header included) into movie.
OSErr ReadMovieAtom(std::span<const unsigned char> atom, MovieRecord& movie);

// Reads the movie of a source: the first 'moov' among the top-level atoms from start, or,
// with atStartOnly, the atom at start, which must be one. The movie's media read from
// the source.
OSErr ReadMovieFrom(const std::shared_ptr<SampleSource>& source, SInt64 start, bool atStartOnly,
                    MovieRecord& movie);

// The fixed handler name of a media type (movies.h lists them).
const char* HandlerNameOf(OSType mediaType);
// Whether a media type shows pictures ('eyes') or plays sound ('ears').
bool IsVisualMediaType(OSType mediaType);
bool IsAudibleMediaType(OSType mediaType);

} // namespace toolbox::quicktime
