// Movie Toolbox internals: the records behind Movie, Track, Media and UserData, the
// registry that tells live movies from disposed or forged ones, the sources that sample
// bytes are read from, and the data reference reader.
//
// A media's sample table is a list of runs: samples of equal size and duration, stored
// one after another and described by one sample description. Samples are numbered from
// 1 across the runs in order. Sync samples are a sorted list of sample numbers (every
// sample is a sync sample when allSync is set); composition offsets, when present, give
// one offset per sample.
#pragma once

#include <toolbox/matrices.h>
#include <toolbox/movies.h>

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace toolbox::quicktime {

class Playback; // a movie's time, port and decoders (playback.h)

// Where sample bytes are read from: a movie's file, the bytes of a 'ptr ' reference, or
// the samples a program added.
class SampleSource {
  public:
    virtual ~SampleSource() = default;
    // Copies count bytes at offset into `into`; an error when they are not all there.
    virtual OSErr Read(SInt64 offset, std::size_t count, unsigned char* into) const = 0;
    // The file descriptor behind the source, or -1 (lets a writer see that a movie's data
    // already lies in the file it writes to).
    virtual int Descriptor() const { return -1; }
    // How many bytes the source holds, or -1 when that cannot be told.
    virtual SInt64 Length() const = 0;
};

// The bytes of a 'ptr ' reference; they stay the caller's and must outlive the movie.
std::shared_ptr<SampleSource> MemorySource(std::span<const unsigned char> bytes);
// A file read through a descriptor the source owns (a duplicate: the caller may close
// its own).
std::shared_ptr<SampleSource> FileSource(int descriptor);

// Samples added by AddMediaSample: kept in memory, appended in order.
class AddedSamples final : public SampleSource {
  public:
    OSErr Read(SInt64 offset, std::size_t count, unsigned char* into) const override;
    // Appends bytes; answers their offset.
    SInt64 Append(std::span<const unsigned char> bytes);
    SInt64 Length() const override;

  private:
    mutable std::mutex mutex_;
    std::vector<unsigned char> bytes_;
};

// Samples of equal size and duration stored one after another.
struct SampleRun {
    TimeValue mediaTime = 0;      // media time of the run's first sample
    TimeValue sampleDuration = 1; // media time units per sample (> 0)
    SInt64 dataOffset = 0;        // offset of the first sample's bytes in the source
    SInt32 sampleSize = 0;        // bytes per sample
    SInt32 sampleCount = 0;       // samples in the run (> 0)
    SInt32 descriptionIndex = 1;  // 1-based index of the sample description
    bool added = false;           // the bytes are in the movie's added samples, not the source
};

// One entry of a track's edit list.
struct EditEntry {
    TimeValue duration = 0;  // in the movie's time scale
    TimeValue mediaTime = 0; // where the media starts playing; -1: an empty edit
    Fixed rate = 0x10000;
};

// A list of user data items, in order.
struct UserDataItem {
    OSType type = 0;
    std::vector<unsigned char> data;
};

} // namespace toolbox::quicktime

// User data of a movie or track.
struct UserDataRecord {
    std::vector<toolbox::quicktime::UserDataItem> items;
};

// A track's media: its type, time scale, duration, sample descriptions and sample table.
struct MediaRecord {
    TrackRecord* track = nullptr; // owner
    OSType mediaType = 0;         // SoundMediaType...
    TimeScale timeScale = 0;      // units per second (> 0)
    TimeValue duration = 0;       // in timeScale units
    SInt16 language = 0;
    SInt16 quality = 0;
    std::vector<std::vector<unsigned char>> sampleDescriptions; // whole descriptions, 1-based by position
    std::vector<toolbox::quicktime::SampleRun> samples;         // in media time order
    bool allSync = true;                                        // every sample is a sync sample
    std::vector<SInt32> syncSamples;                            // sorted sample numbers, unless allSync
    std::vector<SInt32> compositionOffsets;                     // one per sample, or none
    std::vector<bool> selfContained;                            // by data reference index - 1; empty: all
    std::vector<unsigned char> properties;                      // the media property atom container, or empty
    std::shared_ptr<toolbox::quicktime::SampleSource> source;   // where the runs' bytes lie
    std::map<SInt32, std::vector<unsigned char>> loaded;        // samples LoadTrackIntoRam read, by number
};

// A track: its header, edits, user data and references, and one media.
struct TrackRecord {
    MovieRecord* movie = nullptr; // owner
    SInt32 id = 0;
    bool enabled = true;
    TimeValue duration = 0; // in the movie's time scale
    Fixed width = 0, height = 0;
    MatrixRecord matrix{{{0x10000, 0, 0}, {0, 0x10000, 0}, {0, 0, 0x40000000}}};
    SInt16 volume = 0;
    SInt16 layer = 0;
    SInt16 alternateGroup = 0;
    std::vector<toolbox::quicktime::EditEntry> edits; // empty: the media from time 0
    UserDataRecord userData;
    std::vector<std::pair<OSType, std::vector<SInt32>>> references; // by type, track ids
    MediaRecord media;
    bool hasMedia = true; // false until NewTrackMedia for a track the writer made
};

// A movie: its header, user data and tracks in order.
struct MovieRecord {
    TimeScale timeScale = kDefaultMovieTimeScale;
    TimeValue declaredDuration = 0; // the header's duration (tracks may extend it)
    Fixed preferredRate = 0x10000;
    SInt16 preferredVolume = 0x100;
    MatrixRecord matrix{{{0x10000, 0, 0}, {0, 0x10000, 0}, {0, 0, 0x40000000}}};
    bool active = false;
    UserDataRecord userData;
    SInt32 nextTrackID = 1;
    std::vector<std::unique_ptr<TrackRecord>> tracks;
    std::shared_ptr<toolbox::quicktime::AddedSamples> added; // samples added by the program
    // Last, so that it goes first: its decoders and sound read the tracks.
    std::shared_ptr<toolbox::quicktime::Playback> playback;
};

namespace toolbox::quicktime {

// Stores the result of the current call for GetMoviesError and returns it.
OSErr SetMoviesResult(OSErr result);

// Makes a movie record known to the registry and answers it.
Movie RegisterMovie(std::unique_ptr<MovieRecord> movie);
// Removes a live movie from the registry and hands its record back; null when not live.
std::unique_ptr<MovieRecord> UnregisterMovie(Movie movie);
// The live record of movie, track, media or user data, or null (the error is set).
MovieRecord* LiveMovie(Movie movie);
TrackRecord* LiveTrack(Track track);
MediaRecord* LiveMedia(Media media);
UserDataRecord* LiveUserData(UserData userData);

// Adds a track to movie (whose owner links it sets) and answers it. A track without an
// id gets the movie's next one.
TrackRecord* AdoptTrack(MovieRecord& movie, std::unique_ptr<TrackRecord> track);

// The bytes a 'ptr ' data reference names; an error for another type or a malformed handle.
OSErr ResolveDataRef(Handle dataRef, OSType dataRefType, std::span<const unsigned char>& bytes);

// Number of samples in a media.
SInt64 SampleCountOf(const MediaRecord& media);
// The run holding sample number (from 1) and its first sample's number; null past the end.
const SampleRun* RunOfSample(const MediaRecord& media, SInt64 number, SInt64& firstOfRun);
// Whether sample number is a sync sample.
bool IsSyncSample(const MediaRecord& media, SInt64 number);
// Reads the bytes of sample number: from LoadTrackIntoRam's copy, else its source.
OSErr ReadSample(const MediaRecord& media, SInt64 number, std::vector<unsigned char>& bytes);

} // namespace toolbox::quicktime
