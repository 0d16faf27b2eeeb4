// Movie Toolbox internals: the records behind Movie, Track and Media, the registry that
// tells live movies from disposed or forged ones, and the data reference reader.
#pragma once

#include <toolbox/movies.h>

#include <memory>
#include <span>
#include <vector>

namespace toolbox::quicktime {

// Samples of equal size and duration stored one after another in the movie's data.
struct SampleRun {
    TimeValue mediaTime = 0;      // media time of the run's first sample
    TimeValue sampleDuration = 1; // media time units per sample (> 0)
    SInt64 dataOffset = 0;        // offset of the first sample's bytes in the movie's data
    SInt32 sampleSize = 0;        // bytes per sample
    SInt32 sampleCount = 0;       // samples in the run (> 0)
    SInt32 descriptionIndex = 1;  // 1-based index of the sample description
};

} // namespace toolbox::quicktime

// A track's media: its time scale, duration, sample descriptions and sample table.
struct MediaRecord {
    TrackRecord* track = nullptr;                               // owner
    OSType mediaType = 0;                                       // SoundMediaType...
    TimeScale timeScale = 0;                                    // units per second (> 0)
    TimeValue duration = 0;                                     // in timeScale units
    std::vector<std::vector<unsigned char>> sampleDescriptions; // whole descriptions, 1-based by position
    std::vector<toolbox::quicktime::SampleRun> samples;         // in media time order
};

// A track: one media shown from movie time 0, without edits.
struct TrackRecord {
    MovieRecord* movie = nullptr; // owner
    bool enabled = true;
    TimeValue duration = 0; // in the movie's time scale
    MediaRecord media;
};

// A movie: its time scale and tracks in order.
struct MovieRecord {
    TimeScale timeScale = kDefaultMovieTimeScale;
    bool active = false;
    std::vector<std::unique_ptr<TrackRecord>> tracks;
};

namespace toolbox::quicktime {

// Stores the result of the current call for GetMoviesError and returns it.
OSErr SetMoviesResult(OSErr result);

// Makes a movie record known to the registry and answers it.
Movie RegisterMovie(std::unique_ptr<MovieRecord> movie);
// Removes a live movie from the registry and hands its record back; null when not live.
std::unique_ptr<MovieRecord> UnregisterMovie(Movie movie);
// The live record of movie, track or media, or null (the error is set).
MovieRecord* LiveMovie(Movie movie);
TrackRecord* LiveTrack(Track track);
MediaRecord* LiveMedia(Media media);

// Adds a track to movie (whose owner links it sets) and answers it.
TrackRecord* AdoptTrack(MovieRecord& movie, std::unique_ptr<TrackRecord> track);

// The bytes a 'ptr ' data reference names; an error for another type or a malformed handle.
OSErr ResolveDataRef(Handle dataRef, OSType dataRefType, std::span<const unsigned char>& bytes);

} // namespace toolbox::quicktime
