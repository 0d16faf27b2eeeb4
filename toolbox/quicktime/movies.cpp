// Movie Toolbox: movies, tracks and media, the queries on their headers, descriptions,
// sample tables, edits, references and user data, and the calls that build them.
#include "quicktime/movie_reader.h"
#include "quicktime/sample_descriptions.h"

#include <toolbox/memory.h>

#include <algorithm>
#include <cstring>

using namespace toolbox::quicktime;

namespace {

// Size of the fixed part of a sound description of a version; 0 for an unknown version.
std::size_t SoundDescriptionFixedSize(SInt16 version) {
    // The result is where a description's extensions begin. A version not listed here gives 0,
    // which GetSoundDescriptionExtension reports as extension not found.
    if (version == 0) return sizeof(SoundDescription);
    if (version == 1) return sizeof(SoundDescriptionV1);
    return 0;
}

// Copies bytes into a handle, resizing it; the Memory Manager's error when it cannot grow.
OSErr CopyToHandle(Handle handle, std::span<const unsigned char> bytes) {
    if (handle == nullptr) return nilHandleErr;
    SetHandleSize(handle, static_cast<Size>(bytes.size()));
    if (MemError() != noErr) return MemError();
    // The handle is dereferenced only after the resize, because resizing may move its block. An
    // empty span skips the copy and leaves a handle of size 0.
    if (!bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
    return noErr;
}

// A time of one scale in another, rounded down.
SInt64 Rescale(SInt64 value, TimeScale from, TimeScale to) {
    // A scale of 0 or less gives 0 instead of dividing by it. The product is formed in 64 bits
    // before the division: 1000 units at 44100 become 1000 * 600 / 44100 = 13 at 600.
    if (from <= 0) return 0;
    return value * to / from;
}

// The edits of a track, with one covering the whole media when it has none.
std::vector<EditEntry> EditsOf(const TrackRecord& track) {
    if (!track.edits.empty()) return track.edits;
    return {EditEntry{track.duration, 0, 0x10000}};
}

// The sample number holding media time, or 0; its start and duration.
SInt64 SampleAt(const MediaRecord& media, SInt64 time, SInt64* start = nullptr, SInt64* duration = nullptr) {
    SInt64 first = 1;
    for (const SampleRun& run : media.samples) {
        // For a run at media time 100 holding 5 samples of 20 units, time 150 lies 50 into the
        // run: index 2, start 140, and number 3 if the run begins with sample 1.
        const SInt64 into = time - run.mediaTime;
        const SInt64 span = static_cast<SInt64>(run.sampleDuration) * run.sampleCount;
        if (into >= 0 && into < span && run.sampleDuration > 0) {
            const SInt64 index = into / run.sampleDuration;
            if (start != nullptr) *start = run.mediaTime + index * run.sampleDuration;
            if (duration != nullptr) *duration = run.sampleDuration;
            return first + index;
        }
        // Skipped runs still count, since sample numbers continue from run to run. Reaching the
        // end means the time falls before, between or after the runs.
        first += run.sampleCount;
    }
    return 0;
}

// The start of the first sample beginning at or after media time `from` (strictly after
// unless edge), or -1.
SInt64 NextSampleStart(const MediaRecord& media, SInt64 from, bool edge) {
    for (const SampleRun& run : media.samples) {
        if (run.sampleDuration <= 0) continue;
        const SInt64 end = run.mediaTime + static_cast<SInt64>(run.sampleDuration) * run.sampleCount;
        // A run that ends at or before the time can hold no later start.
        if (end <= from) continue;
        if (from < run.mediaTime || (edge && from == run.mediaTime)) return run.mediaTime;
        // Rounds down to the sample holding the time, then steps on if needed. In a run from 0
        // with 20-unit samples, 50 gives index 2, start 40 and the answer 60; 40 itself is the
        // answer only when edge is set.
        SInt64 index = (from - run.mediaTime) / run.sampleDuration;
        SInt64 start = run.mediaTime + index * run.sampleDuration;
        if (start < from || !edge) start += run.sampleDuration;
        if (start == from && !edge) start += run.sampleDuration;
        // When the step leaves the run, the loop goes on to the next one, whose first sample is
        // then the candidate.
        if (start < end) return start;
    }
    return -1;
}

// Whether a track has a characteristic.
bool HasCharacteristic(const TrackRecord& track, OSType characteristic) {
    // Only these two characteristics are known; another code answers false, so no track matches
    // it.
    if (characteristic == VisualMediaCharacteristic) return IsVisualMediaType(track.media.mediaType);
    if (characteristic == AudioMediaCharacteristic) return IsAudibleMediaType(track.media.mediaType);
    return false;
}

// The rectangle of (0, 0, width, height) through a matrix: the bounds of its corners.
Rect Transformed(const MatrixRecord& matrix, const Rect& rect) {
    // All four corners are needed because a matrix may turn or mirror the rectangle, after which
    // its old top left need not be the least corner. A Point is given vertical first.
    Point corners[4] = {
        {rect.top, rect.left}, {rect.top, rect.right}, {rect.bottom, rect.left}, {rect.bottom, rect.right}};
    TransformPoints(&matrix, corners, 4);
    Rect bounds{corners[0].v, corners[0].h, corners[0].v, corners[0].h};
    for (const Point& corner : corners) {
        bounds.top = std::min(bounds.top, corner.v);
        bounds.bottom = std::max(bounds.bottom, corner.v);
        bounds.left = std::min(bounds.left, corner.h);
        bounds.right = std::max(bounds.right, corner.h);
    }
    return bounds;
}

bool IsEmpty(const Rect& rect) {
    // Rectangles of zero or negative extent both count as empty.
    return rect.bottom <= rect.top || rect.right <= rect.left;
}

// Joins the rectangles of the visual tracks after their own matrices, but before the movie's,
// which GetMovieBox applies. Disabled tracks count too. The result is an empty rectangle when
// nothing is visible.
Rect NaturalBounds(const MovieRecord& movie) {
    Rect bounds{};
    for (const auto& track : movie.tracks) {
        if (!IsVisualMediaType(track->media.mediaType) || track->width <= 0 || track->height <= 0) continue;
        // The shift drops the fraction of the 16.16 dimensions, so 320.5 becomes 320 and a track
        // less than one pixel wide or high is empty and gets passed over below.
        const Rect own{0, 0, static_cast<SInt16>(std::min(track->height >> 16, 32767)),
                       static_cast<SInt16>(std::min(track->width >> 16, 32767))};
        const Rect placed = Transformed(track->matrix, own);
        if (IsEmpty(placed)) continue;
        // The first visible track replaces the empty start value. Joining with it instead would
        // pull the point (0, 0) into the bounds of a movie placed elsewhere.
        if (IsEmpty(bounds)) {
            bounds = placed;
            continue;
        }
        bounds.top = std::min(bounds.top, placed.top);
        bounds.left = std::min(bounds.left, placed.left);
        bounds.bottom = std::max(bounds.bottom, placed.bottom);
        bounds.right = std::max(bounds.right, placed.right);
    }
    return bounds;
}

// The movie's duration: the longest track, or the header's when it is longer.
TimeValue MovieDurationOf(const MovieRecord& movie) {
    TimeValue duration = movie.declaredDuration;
    for (const auto& track : movie.tracks)
        duration = std::max(duration, track->duration);
    return duration;
}

// Answers read(record) for a live record (the result noErr), else fallback (the record's
// look-up set the error): the shape of every plain query.
template <typename Record, typename Value, typename Read>
Value Answer(Record* record, Value fallback, Read read) {
    // The result is left alone here, so the error that the look-up stored stays readable through
    // GetMoviesError.
    if (record == nullptr) return fallback;
    // Set before read runs, so read must be a plain query that cannot fail.
    SetMoviesResult(noErr);
    return read(*record);
}

// Stores read(record) through out for a live record (noErr; paramErr without out).
template <typename Record, typename Out, typename Read> void Fill(Record* record, Out* out, Read read) {
    if (record == nullptr) return;
    // A live record with no place to put the answer is the caller's mistake; a dead record has
    // already stored its own error above.
    if (out == nullptr) {
        SetMoviesResult(paramErr);
        return;
    }
    *out = read(*record);
    SetMoviesResult(noErr);
}

} // namespace

// ---- Movies ----

Movie NewMovie(SInt32 flags) {
    auto record = std::make_unique<MovieRecord>();
    // Only the newMovieActive bit is looked at; the rest of the record keeps its default values
    // and has no tracks.
    record->active = (flags & newMovieActive) != 0;
    SetMoviesResult(noErr);
    return RegisterMovie(std::move(record));
}

void DisposeMovie(Movie theMovie) {
    // Disposing of null counts as success, so callers can dispose without testing first.
    if (theMovie == nullptr) {
        SetMoviesResult(noErr);
        return;
    }
    // The registry hands back ownership, and the temporary pointer frees the record, its tracks
    // and their media at the end of this statement. Track, media and user data references taken
    // from the movie end with it. A movie that is not live gives invalidMovie.
    SetMoviesResult(UnregisterMovie(theMovie) ? OSErr{noErr} : OSErr{invalidMovie});
}

TimeScale GetMovieTimeScale(Movie theMovie) {
    return Answer(LiveMovie(theMovie), TimeScale{0},
                  [](MovieRecord& movie) { return TimeScale(movie.timeScale); });
}

// Going from scale 600 to 1200, a track of 300 units becomes 600, so the playing time stays the
// same. The media times in the edits are in the media's own scale and are left alone.
void SetMovieTimeScale(Movie theMovie, TimeScale timeScale) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return;
    if (timeScale <= 0) {
        SetMoviesResult(paramErr);
        return;
    }
    // Track durations and edits are kept in the movie's scale: they follow it.
    for (auto& track : movie->tracks) {
        track->duration = static_cast<TimeValue>(Rescale(track->duration, movie->timeScale, timeScale));
        for (EditEntry& edit : track->edits)
            edit.duration = static_cast<TimeValue>(Rescale(edit.duration, movie->timeScale, timeScale));
    }
    movie->declaredDuration =
        static_cast<TimeValue>(Rescale(movie->declaredDuration, movie->timeScale, timeScale));
    // Must come after the conversions above, which still need the old scale.
    movie->timeScale = timeScale;
    SetMoviesResult(noErr);
}

TimeValue GetMovieDuration(Movie theMovie) {
    return Answer(LiveMovie(theMovie), TimeValue{0},
                  [](MovieRecord& movie) { return TimeValue(MovieDurationOf(movie)); });
}

Fixed GetMoviePreferredRate(Movie theMovie) {
    return Answer(LiveMovie(theMovie), Fixed{0},
                  [](MovieRecord& movie) { return Fixed(movie.preferredRate); });
}

void SetMoviePreferredRate(Movie theMovie, Fixed rate) {
    if (MovieRecord* movie = LiveMovie(theMovie); movie != nullptr) {
        movie->preferredRate = rate;
        SetMoviesResult(noErr);
    }
}

SInt16 GetMoviePreferredVolume(Movie theMovie) {
    return Answer(LiveMovie(theMovie), SInt16{0},
                  [](const MovieRecord& movie) { return SInt16(movie.preferredVolume); });
}

void SetMoviePreferredVolume(Movie theMovie, SInt16 volume) {
    if (MovieRecord* movie = LiveMovie(theMovie); movie != nullptr) {
        movie->preferredVolume = volume;
        SetMoviesResult(noErr);
    }
}

void GetMovieMatrix(Movie theMovie, MatrixRecord* matrix) {
    Fill(LiveMovie(theMovie), matrix, [](const MovieRecord& movie) { return movie.matrix; });
}

void SetMovieMatrix(Movie theMovie, const MatrixRecord* matrix) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return;
    // Null means the identity matrix here, not an error.
    if (matrix == nullptr)
        SetIdentityMatrix(&movie->matrix);
    else
        movie->matrix = *matrix;
    SetMoviesResult(noErr);
}

void GetMovieNaturalBoundsRect(Movie theMovie, Rect* naturalBounds) {
    Fill(LiveMovie(theMovie), naturalBounds, NaturalBounds);
}

void GetMovieBox(Movie theMovie, Rect* boxRect) {
    Fill(LiveMovie(theMovie), boxRect, [](const MovieRecord& movie) {
        // An empty natural rectangle is answered as zeros, not sent through the matrix, which
        // would move it to some arbitrary place.
        const Rect natural = NaturalBounds(movie);
        return IsEmpty(natural) ? Rect{} : Transformed(movie.matrix, natural);
    });
}

// Replaces the whole movie matrix, so a rotation or skew set earlier is lost. The box itself is
// not stored: GetMovieBox derives it again from the matrix and the natural bounds.
void SetMovieBox(Movie theMovie, const Rect* boxRect) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return;
    if (boxRect == nullptr) {
        SetMoviesResult(paramErr);
        return;
    }
    // Taken without the movie's matrix, so setting the same box twice gives the same result and
    // the scale does not build up.
    const Rect natural = NaturalBounds(*movie);
    MatrixRecord matrix;
    SetIdentityMatrix(&matrix);
    // The test also keeps a width or height of 0 out of the ratios. A movie with nothing visible
    // only gets the move to the box's corner.
    if (!IsEmpty(natural)) {
        // Move the natural bounds to the origin, scale them to the box, move them to it.
        TranslateMatrix(&matrix, -(Fixed(natural.left) << 16), -(Fixed(natural.top) << 16));
        // With natural bounds from 10 to 170 across and a box from 100 to 420, the scale is 320 /
        // 160 = 2. The left edge goes 10, 0, 0, 100 and the right edge 170, 160, 320, 420.
        ScaleMatrix(&matrix, FixRatio(boxRect->right - boxRect->left, natural.right - natural.left),
                    FixRatio(boxRect->bottom - boxRect->top, natural.bottom - natural.top), 0, 0);
    }
    TranslateMatrix(&matrix, Fixed(boxRect->left) << 16, Fixed(boxRect->top) << 16);
    movie->matrix = matrix;
    SetMoviesResult(noErr);
}

// ---- Tracks ----

SInt32 GetMovieTrackCount(Movie theMovie) {
    // Counts tracks that have no media yet as well.
    return Answer(LiveMovie(theMovie), SInt32{0},
                  [](const MovieRecord& movie) { return SInt32(static_cast<SInt32>(movie.tracks.size())); });
}

Track GetMovieIndTrack(Movie theMovie, SInt32 index) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return nullptr;
    // Indexes start at 1, and the size test keeps the subtraction below within the list. The track
    // stays owned by the movie.
    if (index < 1 || static_cast<std::size_t>(index) > movie->tracks.size()) {
        SetMoviesResult(invalidTrack);
        return nullptr;
    }
    SetMoviesResult(noErr);
    return movie->tracks[index - 1].get();
}

// Searches by id, which is not a position: ids come with the track or from the movie's counter.
Track GetMovieTrack(Movie theMovie, SInt32 trackID) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return nullptr;
    for (const auto& track : movie->tracks)
        if (track->id == trackID) {
            SetMoviesResult(noErr);
            return track.get();
        }
    SetMoviesResult(invalidTrack);
    return nullptr;
}

// The index counts matching tracks only. With the tracks sound, video, sound, index 2 for the
// sound type answers the third track. If both kinds of match are asked for, the characteristic
// wins; with neither flag, nothing matches.
Track GetMovieIndTrackType(Movie theMovie, SInt32 index, OSType trackType, SInt32 flags) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return nullptr;
    if (index >= 1) {
        SInt32 seen = 0;
        for (const auto& track : movie->tracks) {
            const bool matches = (flags & movieTrackCharacteristic) != 0
                                     ? HasCharacteristic(*track, trackType)
                                 : (flags & movieTrackMediaType) != 0 ? track->media.mediaType == trackType
                                                                      : false;
            if (!matches) continue;
            // Disabled tracks are dropped before counting, so the same index may name another
            // track when this flag is given.
            if ((flags & movieTrackEnabledOnly) != 0 && !track->enabled) continue;
            if (++seen == index) {
                SetMoviesResult(noErr);
                return track.get();
            }
        }
    }
    SetMoviesResult(invalidTrack);
    return nullptr;
}

SInt32 GetTrackID(Track theTrack) {
    return Answer(LiveTrack(theTrack), SInt32{0}, [](const TrackRecord& track) { return SInt32(track.id); });
}

Movie GetTrackMovie(Track theTrack) {
    return Answer(LiveTrack(theTrack), Movie{nullptr}, [](TrackRecord& track) { return Movie(track.movie); });
}

Boolean GetTrackEnabled(Track theTrack) {
    return Answer(LiveTrack(theTrack), Boolean{false},
                  [](TrackRecord& track) { return Boolean(track.enabled); });
}

void SetTrackEnabled(Track theTrack, Boolean isEnabled) {
    if (TrackRecord* track = LiveTrack(theTrack); track != nullptr) {
        track->enabled = isEnabled;
        SetMoviesResult(noErr);
    }
}

TimeValue GetTrackDuration(Track theTrack) {
    return Answer(LiveTrack(theTrack), TimeValue{0},
                  [](TrackRecord& track) { return TimeValue(track.duration); });
}

// Either output may be null, so a caller can ask for one dimension alone.
void GetTrackDimensions(Track theTrack, Fixed* width, Fixed* height) {
    TrackRecord* track = LiveTrack(theTrack);
    if (track == nullptr) return;
    if (width != nullptr) *width = track->width;
    if (height != nullptr) *height = track->height;
    SetMoviesResult(noErr);
}

void GetTrackMatrix(Track theTrack, MatrixRecord* matrix) {
    Fill(LiveTrack(theTrack), matrix, [](const TrackRecord& track) { return track.matrix; });
}

SInt16 GetTrackVolume(Track theTrack) {
    return Answer(LiveTrack(theTrack), SInt16{0},
                  [](const TrackRecord& track) { return SInt16(track.volume); });
}

// Counts stored edits: a track that simply plays its media from the start answers 0, although
// EditsOf gives it one.
SInt32 GetTrackEditCount(Track theTrack) {
    return Answer(LiveTrack(theTrack), SInt32{0},
                  [](const TrackRecord& track) { return SInt32(static_cast<SInt32>(track.edits.size())); });
}

// Reads stored edits only, with indexes from 1. The duration is in the movie's time scale and the
// media time in the media's, where a negative value marks an empty edit.
OSErr GetTrackEdit(Track theTrack, SInt32 index, TimeValue* duration, TimeValue* mediaTime, Fixed* rate) {
    TrackRecord* track = LiveTrack(theTrack);
    if (track == nullptr) return GetMoviesError();
    if (index < 1 || static_cast<std::size_t>(index) > track->edits.size()) return SetMoviesResult(paramErr);
    const EditEntry& edit = track->edits[index - 1];
    if (duration != nullptr) *duration = edit.duration;
    if (mediaTime != nullptr) *mediaTime = edit.mediaTime;
    if (rate != nullptr) *rate = edit.rate;
    return SetMoviesResult(noErr);
}

// Looks up the stored id at the 1-based index, then finds the movie's track with that id.
Track GetTrackReference(Track theTrack, OSType refType, SInt32 index) {
    TrackRecord* track = LiveTrack(theTrack);
    if (track == nullptr) return nullptr;
    for (const auto& [type, ids] : track->references) {
        if (type != refType) continue;
        if (index < 1 || static_cast<std::size_t>(index) > ids.size()) break;
        for (const auto& candidate : track->movie->tracks)
            if (candidate->id == ids[index - 1]) {
                SetMoviesResult(noErr);
                return candidate.get();
            }
        break;
    }
    // A missing type, index or track is not an error: the answer is null with noErr, so callers
    // have to test the pointer.
    SetMoviesResult(noErr);
    return nullptr;
}

SInt32 GetTrackReferenceCount(Track theTrack, OSType refType) {
    TrackRecord* track = LiveTrack(theTrack);
    if (track == nullptr) return 0;
    SetMoviesResult(noErr);
    for (const auto& [type, ids] : track->references)
        if (type == refType) return static_cast<SInt32>(ids.size());
    // No list of this type counts as 0 references, with noErr.
    return 0;
}

OSErr AddTrackReference(Track theTrack, Track refTrack, OSType refType, SInt32* addedIndex) {
    TrackRecord* track = LiveTrack(theTrack);
    if (track == nullptr) return GetMoviesError();
    TrackRecord* referenced = LiveTrack(refTrack);
    if (referenced == nullptr) return GetMoviesError();
    // References are stored as track ids, which have meaning only within one movie.
    if (referenced->movie != track->movie) return SetMoviesResult(trackNotInMovie);
    auto found = std::find_if(track->references.begin(), track->references.end(),
                              [&](const auto& entry) { return entry.first == refType; });
    if (found == track->references.end()) {
        track->references.emplace_back(refType, std::vector<SInt32>{});
        // Found again because adding an entry may move the list and make the earlier iterator
        // invalid.
        found = track->references.end() - 1;
    }
    // Duplicates are not looked for; adding the same track twice gives it two indexes.
    found->second.push_back(referenced->id);
    if (addedIndex != nullptr) *addedIndex = static_cast<SInt32>(found->second.size());
    return SetMoviesResult(noErr);
}

TimeValue TrackTimeToMediaTime(TimeValue value, Track theTrack) {
    TrackRecord* track = LiveTrack(theTrack);
    // -1 stands for failure as well as for a time that shows no media; GetMoviesError tells the
    // two apart.
    if (track == nullptr) return -1;
    SetMoviesResult(noErr);
    if (value < 0) return -1;
    // A track without edits and without a duration of its own shows its first sample at 0.
    if (track->edits.empty() && track->duration <= 0) return value == 0 ? 0 : -1;
    SInt64 start = 0;
    for (const EditEntry& edit : EditsOf(*track)) {
        // An edit covers its start but not its end, so a time on the boundary belongs to the next
        // edit.
        if (value < start + edit.duration) {
            if (edit.mediaTime < 0) return -1;
            // With movie scale 600, media scale 44100 and an edit from 600 with media time 0,
            // track time 900 lies 300 into it and maps to 300 * 44100 / 600 = 22050.
            const SInt64 media =
                edit.mediaTime + Rescale(value - start, track->movie->timeScale, track->media.timeScale);
            return static_cast<TimeValue>(std::min<SInt64>(media, INT32_MAX));
        }
        start += edit.duration;
    }
    return -1;
}

void GetTrackNextInterestingTime(Track theTrack, SInt16 interestingTimeFlags, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration) {
    // The outputs are set before the look-up, so "nothing found" is already in place for each
    // early return below.
    if (interestingTime != nullptr) *interestingTime = -1;
    if (interestingDuration != nullptr) *interestingDuration = 0;
    TrackRecord* track = LiveTrack(theTrack);
    if (track == nullptr) return;
    SetMoviesResult(noErr);
    // Searching backwards or from a negative time finds nothing, and this is not reported as an
    // error.
    if (rate < 0 || time < 0) return;
    const bool edgeOK = (interestingTimeFlags & nextTimeEdgeOK) != 0;
    const bool samples = (interestingTimeFlags & nextTimeMediaSample) != 0;
    const bool edits = (interestingTimeFlags & nextTimeMediaEdit) != 0;
    const TimeScale movieScale = track->movie->timeScale, mediaScale = track->media.timeScale;
    SInt64 start = 0;
    for (const EditEntry& edit : EditsOf(*track)) {
        const SInt64 end = start + edit.duration;
        // Passes over edits that end at or before the time, and those of no length; start has to
        // advance all the same.
        if (end <= time || edit.duration <= 0) {
            start = end;
            continue;
        }
        // An edit beginning after time (or at it, edge included) is itself interesting.
        const bool editStartCounts = start > time || (edgeOK && start == time);
        if (edit.mediaTime < 0) { // an empty edit shows no sample
            if (edits && editStartCounts) {
                if (interestingTime != nullptr) *interestingTime = static_cast<TimeValue>(start);
                if (interestingDuration != nullptr)
                    *interestingDuration = static_cast<TimeValue>(edit.duration);
                return;
            }
            // When only samples are asked for, the gap is passed over and the search goes on in
            // the next edit.
            start = end;
            continue;
        }
        SInt64 found = -1, foundDuration = 0;
        // The start of an edit answers for samples too, because a sample comes into view there
        // even if the edit begins in the middle of it.
        if (editStartCounts && (edits || samples)) {
            found = start;
        } else if (samples) {
            const SInt64 mediaNow = edit.mediaTime + Rescale(time - start, movieScale, mediaScale);
            const SInt64 next = NextSampleStart(track->media, mediaNow, edgeOK);
            // At movie scale 600 and media scale 44100, a sample starting at 1024 becomes track
            // time 14. Rounding down would give 13, which maps back to 955 and so to the sample
            // before.
            if (next >= 0) {
                // Media time back to track time, rounded up so the time maps to that sample.
                const SInt64 trackTime =
                    start + ((next - edit.mediaTime) * movieScale + mediaScale - 1) / std::max(mediaScale, 1);
                if (trackTime < end && (trackTime > time || (edgeOK && trackTime == time))) found = trackTime;
            }
        }
        if (found >= 0) {
            SInt64 sampleStart = 0, sampleDuration = 0;
            // Maps the time found back to media time to learn how long its sample lasts. The
            // duration is cut at the edit's end, and stays 0 if no sample lies there.
            const SInt64 media = edit.mediaTime + Rescale(found - start, movieScale, mediaScale);
            if (SampleAt(track->media, media, &sampleStart, &sampleDuration) != 0)
                foundDuration = std::min(Rescale(sampleDuration, mediaScale, movieScale), end - found);
            if (interestingTime != nullptr) *interestingTime = static_cast<TimeValue>(found);
            if (interestingDuration != nullptr) *interestingDuration = static_cast<TimeValue>(foundDuration);
            return;
        }
        // Nothing in this edit qualified, so the next one is tried with the same time.
        start = end;
    }
}

OSErr LoadTrackIntoRam(Track theTrack, TimeValue time, TimeValue duration, SInt32 flags) {
    TrackRecord* track = LiveTrack(theTrack);
    if (track == nullptr) return GetMoviesError();
    (void)flags;
    MediaRecord& media = track->media;
    // A negative duration means up to the end of the track. The sum is formed in 64 bits, so a
    // large time plus a large duration cannot wrap.
    const SInt64 until = duration < 0 ? INT64_MAX : SInt64{time} + duration;
    // Every sample that some track time in the range shows.
    SInt64 start = 0, number = 1;
    // Samples collect here first, so a failed read part way leaves media.loaded as it was.
    std::map<SInt32, std::vector<unsigned char>> loaded;
    for (const EditEntry& edit : EditsOf(*track)) {
        const SInt64 end = start + edit.duration;
        if (edit.mediaTime >= 0 && end > time && start < until) {
            // The part of the range inside this edit, turned into media time. A range beginning
            // before the edit is cut to the edit's start.
            const SInt64 from = edit.mediaTime + Rescale(std::max<SInt64>(time, start) - start,
                                                         track->movie->timeScale, media.timeScale);
            const SInt64 to = edit.mediaTime +
                              Rescale(std::min(until, end) - start, track->movie->timeScale, media.timeScale);
            SInt64 first = 1;
            for (const SampleRun& run : media.samples) {
                const SInt64 runEnd = run.mediaTime + SInt64{run.sampleDuration} * run.sampleCount;
                // Using at least from + 1 keeps the sample at from when the range rounds to
                // nothing: at movie scale 600 and media scale 30, track times 5 to 10 both map to
                // 0.
                if (runEnd > from && run.mediaTime < std::max(to, from + 1))
                    for (SInt64 index = 0; index < run.sampleCount; ++index) {
                        const SInt64 at = run.mediaTime + index * run.sampleDuration;
                        // Keeps samples that overlap the range, not only those starting in it, so
                        // the sample already showing at the first moment is read too.
                        if (at + run.sampleDuration <= from || at >= std::max(to, from + 1)) continue;
                        number = first + index;
                        // Skips samples held from an earlier call, and those that another edit of
                        // this track has already brought in during this one.
                        if (media.loaded.contains(static_cast<SInt32>(number)) ||
                            loaded.contains(static_cast<SInt32>(number)))
                            continue;
                        std::vector<unsigned char> bytes;
                        if (OSErr result = ReadSample(media, number, bytes); result != noErr)
                            return SetMoviesResult(result);
                        loaded.emplace(static_cast<SInt32>(number), std::move(bytes));
                    }
                first += run.sampleCount;
            }
        }
        start = end;
    }
    // Moves the entries over without copying the bytes. Numbers already present were skipped
    // above, so nothing is left behind.
    media.loaded.merge(loaded);
    return SetMoviesResult(noErr);
}

// ---- Media ----

Media GetTrackMedia(Track theTrack) {
    TrackRecord* track = LiveTrack(theTrack);
    if (track == nullptr) return nullptr;
    // A track made by NewMovieTrack has an unused media record until NewTrackMedia fills it, so
    // its address is not given out.
    if (!track->hasMedia) {
        SetMoviesResult(invalidMedia);
        return nullptr;
    }
    SetMoviesResult(noErr);
    // Points into the track's record, so it stays good only as long as the track does.
    return &track->media;
}

Track GetMediaTrack(Media theMedia) {
    return Answer(LiveMedia(theMedia), Track{nullptr}, [](MediaRecord& media) { return Track(media.track); });
}

void GetMediaHandlerDescription(Media theMedia, OSType* mediaType, unsigned char* creatorName,
                                OSType* creatorManufacturer) {
    MediaRecord* media = LiveMedia(theMedia);
    if (media == nullptr) return;
    if (mediaType != nullptr) *mediaType = media->mediaType;
    if (creatorName != nullptr) {
        const char* name = HandlerNameOf(media->mediaType);
        const std::size_t length = std::strlen(name);
        // Writes a Pascal string, a length byte and then the characters without a closing zero.
        // The caller's buffer must have room for the length plus one.
        creatorName[0] = static_cast<unsigned char>(length);
        std::memcpy(creatorName + 1, name, length);
    }
    if (creatorManufacturer != nullptr) *creatorManufacturer = 0;
    SetMoviesResult(noErr);
}

TimeScale GetMediaTimeScale(Media theMedia) {
    return Answer(LiveMedia(theMedia), TimeScale{0},
                  [](MediaRecord& media) { return TimeScale(media.timeScale); });
}

TimeValue GetMediaDuration(Media theMedia) {
    return Answer(LiveMedia(theMedia), TimeValue{0},
                  [](MediaRecord& media) { return TimeValue(media.duration); });
}

SInt32 GetMediaSampleCount(Media theMedia) {
    return Answer(LiveMedia(theMedia), SInt32{0}, [](const MediaRecord& media) {
        // The count is kept in 64 bits and capped at the largest value the result can hold.
        return SInt32(static_cast<SInt32>(std::min<SInt64>(SampleCountOf(media), INT32_MAX)));
    });
}

void SampleNumToMediaTime(Media theMedia, SInt32 logicalSampleNum, TimeValue* sampleTime,
                          TimeValue* sampleDuration) {
    // A caller that ignores the error still sees time -1 and duration 0.
    if (sampleTime != nullptr) *sampleTime = -1;
    if (sampleDuration != nullptr) *sampleDuration = 0;
    MediaRecord* media = LiveMedia(theMedia);
    if (media == nullptr) return;
    SInt64 first = 0;
    const SampleRun* run = RunOfSample(*media, logicalSampleNum, first);
    if (run == nullptr) {
        SetMoviesResult(invalidTime);
        return;
    }
    // Samples in a run are evenly spaced: if the run starts at sample 11 and media time 1000 with
    // 20 units per sample, sample 13 starts at 1000 + 2 * 20 = 1040.
    if (sampleTime != nullptr)
        *sampleTime =
            static_cast<TimeValue>(run->mediaTime + (logicalSampleNum - first) * run->sampleDuration);
    if (sampleDuration != nullptr) *sampleDuration = run->sampleDuration;
    SetMoviesResult(noErr);
}

void MediaTimeToSampleNum(Media theMedia, TimeValue time, SInt32* sampleNum, TimeValue* sampleTime,
                          TimeValue* sampleDuration) {
    // Only the sample number is cleared in advance; on an error the time and duration outputs keep
    // what the caller had in them.
    if (sampleNum != nullptr) *sampleNum = 0;
    MediaRecord* media = LiveMedia(theMedia);
    if (media == nullptr) return;
    SInt64 start = 0, duration = 0;
    const SInt64 number = SampleAt(*media, time, &start, &duration);
    if (number == 0) {
        SetMoviesResult(invalidTime);
        return;
    }
    if (sampleNum != nullptr) *sampleNum = static_cast<SInt32>(number);
    if (sampleTime != nullptr) *sampleTime = static_cast<TimeValue>(start);
    if (sampleDuration != nullptr) *sampleDuration = static_cast<TimeValue>(duration);
    SetMoviesResult(noErr);
}

TimeValue GetMediaSampleCompositionOffset(Media theMedia, SInt32 logicalSampleNum) {
    MediaRecord* media = LiveMedia(theMedia);
    if (media == nullptr) return 0;
    SetMoviesResult(noErr);
    // No table and a number out of range are treated alike: offset 0 and noErr.
    if (logicalSampleNum < 1 || static_cast<std::size_t>(logicalSampleNum) > media->compositionOffsets.size())
        return 0;
    return media->compositionOffsets[logicalSampleNum - 1];
}

SInt32 GetMediaSampleDescriptionCount(Media theMedia) {
    return Answer(LiveMedia(theMedia), SInt32{0}, [](const MediaRecord& media) {
        return SInt32(static_cast<SInt32>(media.sampleDescriptions.size()));
    });
}

void GetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH) {
    MediaRecord* media = LiveMedia(theMedia);
    if (media == nullptr) return;
    if (index < 1 || static_cast<std::size_t>(index) > media->sampleDescriptions.size()) {
        SetMoviesResult(invalidSampleDescIndex);
        return;
    }
    if (descH == nullptr) {
        SetMoviesResult(paramErr);
        return;
    }
    // The caller's handle is resized and receives a copy, so changing it does not alter the media.
    SetMoviesResult(CopyToHandle(reinterpret_cast<Handle>(descH), media->sampleDescriptions[index - 1]));
}

OSErr GetSoundDescriptionExtension(SoundDescriptionHandle desc, Handle* extension, OSType idType) {
    if (extension != nullptr) *extension = nullptr;
    Handle handle = reinterpret_cast<Handle>(desc);
    const Size handleSize = handle == nullptr ? 0 : GetHandleSize(handle);
    if (extension == nullptr || handleSize < static_cast<Size>(sizeof(SoundDescription)))
        return SetMoviesResult(paramErr);
    // The fixed part is copied into a local record, so its fields are read without depending on
    // how the handle's block is aligned.
    SoundDescription fixed;
    std::memcpy(&fixed, *handle, sizeof fixed);
    const std::size_t start = SoundDescriptionFixedSize(fixed.version);
    // The search ends at the description's own size or the handle's, whichever is smaller, so a
    // declared size that is too large cannot lead past the block. A negative size counts as 0.
    const std::size_t end = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<SInt32>(fixed.descSize, 0)), static_cast<std::size_t>(handleSize));
    if (start == 0) return SetMoviesResult(soundExtensionNotFound);
    // Extensions are atoms: a big-endian size (of the whole atom) and type, then the data.
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(*handle), end);
    std::size_t offset = start;
    UInt32 atomSize = 0, atomType = 0;
    while (ReadBigEndian32At(bytes, offset, atomSize) && ReadBigEndian32At(bytes, offset + 4, atomType)) {
        // A size below 8 cannot cover its own header, and a size of 0 would keep the loop in one
        // place. An atom reaching past the end also stops the search.
        if (atomSize < 8 || atomSize > end - offset) break;
        if (atomType == idType) {
            // Copies the contents without the 8-byte header into a new handle, which becomes the
            // caller's to dispose of: an atom of size 20 gives 12 bytes.
            OSErr result = PtrToHand(bytes.data() + offset + 8, extension, static_cast<Size>(atomSize - 8));
            return SetMoviesResult(result);
        }
        offset += atomSize;
    }
    return SetMoviesResult(soundExtensionNotFound);
}

OSErr GetMediaSampleReference(Media theMedia, TimeValue time, SInt64* dataOffset, SInt32* size,
                              TimeValue* sampleTime, SInt32* sampleDescriptionIndex,
                              SInt32 maxNumberOfSamples, SInt32* numberOfSamples) {
    MediaRecord* media = LiveMedia(theMedia);
    if (media == nullptr) return GetMoviesError();
    for (const SampleRun& run : media->samples) {
        const SInt64 into = static_cast<SInt64>(time) - run.mediaTime;
        // A run that passes this test has a positive sample duration, so the division below cannot
        // be by zero.
        if (into < 0 || into >= static_cast<SInt64>(run.sampleDuration) * run.sampleCount) continue;
        const SInt64 sample = into / run.sampleDuration;
        // Samples in a run lie end to end, so the position follows from the index: a run at 5000
        // with 100-byte samples has its fourth sample (index 3) at 5300.
        if (dataOffset != nullptr) *dataOffset = run.dataOffset + sample * run.sampleSize;
        if (size != nullptr) *size = run.sampleSize;
        if (sampleTime != nullptr)
            *sampleTime = static_cast<TimeValue>(run.mediaTime + sample * run.sampleDuration);
        if (sampleDescriptionIndex != nullptr) *sampleDescriptionIndex = run.descriptionIndex;
        // Counts from the sample found to the end of its run, within the caller's limit. Index 7
        // in a run of 10 with a limit of 5 answers 3. The answer is at least 1, even for a limit
        // of 0 or less.
        if (numberOfSamples != nullptr)
            *numberOfSamples = static_cast<SInt32>(
                std::clamp<SInt64>(run.sampleCount - sample, 1, std::max<SInt32>(maxNumberOfSamples, 1)));
        return SetMoviesResult(noErr);
    }
    return SetMoviesResult(invalidTime);
}

// Answers one sample per call, whatever number is asked for. The outputs are optional, and null
// ones are passed over.
OSErr GetMediaSample(Media theMedia, Handle dataOut, SInt32 maxSizeToGrow, SInt32* size, TimeValue time,
                     TimeValue* sampleTime, TimeValue* durationPerSample,
                     SampleDescriptionHandle sampleDescriptionH, SInt32* sampleDescriptionIndex,
                     SInt32 maxNumberOfSamples, SInt32* numberOfSamples, SInt16* sampleFlags) {
    (void)maxNumberOfSamples;
    MediaRecord* media = LiveMedia(theMedia);
    if (media == nullptr) return GetMoviesError();
    SInt64 start = 0, duration = 0;
    const SInt64 number = SampleAt(*media, time, &start, &duration);
    if (number == 0) return SetMoviesResult(invalidTime);
    SInt64 first = 0;
    // Cannot be null here, because SampleAt has just found the number in the same table.
    const SampleRun* run = RunOfSample(*media, number, first);
    if (dataOut != nullptr) {
        // A limit of 0 or less means no limit. The test comes before the read, so a sample that is
        // too large costs no input and leaves the handle alone.
        if (maxSizeToGrow > 0 && run->sampleSize > maxSizeToGrow) return SetMoviesResult(paramErr);
        std::vector<unsigned char> bytes;
        if (OSErr result = ReadSample(*media, number, bytes); result != noErr) return SetMoviesResult(result);
        if (OSErr result = CopyToHandle(dataOut, bytes); result != noErr) return SetMoviesResult(result);
    }
    if (sampleDescriptionH != nullptr) {
        // The index comes from the sample table and need not match a description, so it is checked
        // before use.
        if (run->descriptionIndex < 1 ||
            static_cast<std::size_t>(run->descriptionIndex) > media->sampleDescriptions.size())
            return SetMoviesResult(invalidSampleDescIndex);
        if (OSErr result = CopyToHandle(reinterpret_cast<Handle>(sampleDescriptionH),
                                        media->sampleDescriptions[run->descriptionIndex - 1]);
            result != noErr)
            return SetMoviesResult(result);
    }
    // From here on nothing can fail, so the plain outputs are filled in only on success.
    if (size != nullptr) *size = run->sampleSize;
    if (sampleTime != nullptr) *sampleTime = static_cast<TimeValue>(start);
    if (durationPerSample != nullptr) *durationPerSample = static_cast<TimeValue>(duration);
    if (sampleDescriptionIndex != nullptr) *sampleDescriptionIndex = run->descriptionIndex;
    if (numberOfSamples != nullptr) *numberOfSamples = 1;
    if (sampleFlags != nullptr) *sampleFlags = IsSyncSample(*media, number) ? 0 : mediaSampleNotSync;
    return SetMoviesResult(noErr);
}

OSErr GetMediaPropertyAtom(Media theMedia, QTAtomContainer propertyAtom) {
    MediaRecord* media = LiveMedia(theMedia);
    if (media == nullptr) return GetMoviesError();
    if (propertyAtom == nullptr) return SetMoviesResult(paramErr);
    if (media->properties.empty()) {
        // An empty container: replace whatever the handle holds with a fresh one's bytes.
        QTAtomContainer empty = nullptr;
        if (OSErr result = QTNewAtomContainer(&empty); result != noErr) return SetMoviesResult(result);
        // The bytes are copied out before the temporary container is disposed of, which would take
        // them with it.
        const std::vector<unsigned char> bytes(*empty, *empty + GetHandleSize(empty));
        QTDisposeAtomContainer(empty);
        return SetMoviesResult(CopyToHandle(propertyAtom, bytes));
    }
    return SetMoviesResult(CopyToHandle(propertyAtom, media->properties));
}

OSErr SetMediaPropertyAtom(Media theMedia, QTAtomContainer propertyAtom) {
    MediaRecord* media = LiveMedia(theMedia);
    if (media == nullptr) return GetMoviesError();
    if (propertyAtom == nullptr) return SetMoviesResult(paramErr);
    const auto* bytes = reinterpret_cast<const unsigned char*>(*propertyAtom);
    // Replaces the earlier properties with a copy of the container; the handle remains the
    // caller's.
    media->properties.assign(bytes, bytes + GetHandleSize(propertyAtom));
    return SetMoviesResult(noErr);
}

// ---- User data ----

UserData GetMovieUserData(Movie theMovie) {
    // The user data lives inside the movie's record, so there is nothing to dispose of and the
    // reference ends with the movie.
    return Answer(LiveMovie(theMovie), UserData{nullptr},
                  [](MovieRecord& movie) { return UserData(&movie.userData); });
}

UserData GetTrackUserData(Track theTrack) {
    return Answer(LiveTrack(theTrack), UserData{nullptr},
                  [](TrackRecord& track) { return UserData(&track.userData); });
}

SInt16 CountUserDataType(UserData theUserData, OSType udType) {
    UserDataRecord* userData = LiveUserData(theUserData);
    if (userData == nullptr) return 0;
    SetMoviesResult(noErr);
    return static_cast<SInt16>(
        std::min<std::ptrdiff_t>(std::count_if(userData->items.begin(), userData->items.end(),
                                               [&](const UserDataItem& item) { return item.type == udType; }),
                                 32767));
}

// The index'th item of a type (0 and 1 both the first), or null.
static UserDataItem* ItemOf(UserDataRecord& userData, OSType udType, SInt32 index) {
    SInt32 seen = 0;
    const SInt32 wanted = std::max<SInt32>(index, 1);
    for (UserDataItem& item : userData.items)
        if (item.type == udType && ++seen == wanted) return &item;
    return nullptr;
}

OSErr GetUserDataItem(UserData theUserData, Handle data, OSType udType, SInt32 index) {
    UserDataRecord* userData = LiveUserData(theUserData);
    if (userData == nullptr) return GetMoviesError();
    // Negative indexes are turned away here, since ItemOf would take them for the first item.
    const UserDataItem* item = index < 0 ? nullptr : ItemOf(*userData, udType, index);
    if (item == nullptr) return SetMoviesResult(userDataItemNotFound);
    return SetMoviesResult(CopyToHandle(data, item->data));
}

OSErr AddUserDataItem(UserData theUserData, Handle data, OSType udType) {
    UserDataRecord* userData = LiveUserData(theUserData);
    if (userData == nullptr) return GetMoviesError();
    if (data == nullptr) return SetMoviesResult(nilHandleErr);
    const auto* bytes = reinterpret_cast<const unsigned char*>(*data);
    // The item gets its own copy and goes to the end, so it takes the highest index of its type.
    userData->items.push_back(UserDataItem{udType, {bytes, bytes + GetHandleSize(data)}});
    return SetMoviesResult(noErr);
}

OSErr RemoveUserDataItem(UserData theUserData, OSType udType, SInt32 index) {
    UserDataRecord* userData = LiveUserData(theUserData);
    if (userData == nullptr) return GetMoviesError();
    const UserDataItem* item = index < 0 ? nullptr : ItemOf(*userData, udType, index);
    if (item == nullptr) return SetMoviesResult(userDataItemNotFound);
    // The item's position comes from its address in the list. Later items of the same type move
    // down by one, so removing all of them means removing index 1 until none is found.
    userData->items.erase(userData->items.begin() + (item - userData->items.data()));
    return SetMoviesResult(noErr);
}

// ---- The writer ----

Track NewMovieTrack(Movie theMovie, Fixed width, Fixed height, SInt16 trackVolume) {
    // The first step in building a track. NewTrackMedia then gives it a media, AddMediaSample
    // fills that, and InsertMediaIntoTrack makes the samples show; until NewTrackMedia is called,
    // the movie writer passes the track over.
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return nullptr;
    auto track = std::make_unique<TrackRecord>();
    track->width = width;
    track->height = height;
    track->volume = trackVolume;
    track->hasMedia = false;
    SetMoviesResult(noErr);
    return AdoptTrack(*movie, std::move(track));
}

Media NewTrackMedia(Track theTrack, OSType mediaType, TimeScale timeScale, Handle dataRef,
                    OSType dataRefType) {
    TrackRecord* track = LiveTrack(theTrack);
    if (track == nullptr) return nullptr;
    // Only the movie's own data is written: samples are kept until the movie is stored.
    if (dataRef != nullptr || dataRefType != 0) {
        SetMoviesResult(badDataRefType);
        return nullptr;
    }
    // A track takes one media only; a second call is refused, so samples already added are not
    // lost.
    if (timeScale <= 0 || track->hasMedia) {
        SetMoviesResult(paramErr);
        return nullptr;
    }
    // One store serves the whole movie; its tracks share it, and each run remembers its own offset
    // in it.
    if (track->movie->added == nullptr) track->movie->added = std::make_shared<AddedSamples>();
    // Starts from a blank record, which also clears the owner link, so the link has to be set
    // again on the next line.
    track->media = MediaRecord{};
    track->media.track = track;
    track->media.mediaType = mediaType;
    track->media.timeScale = timeScale;
    track->hasMedia = true;
    SetMoviesResult(noErr);
    return &track->media;
}

OSErr BeginMediaEdits(Media theMedia) {
    // Opens no session: it only checks the media, since AddMediaSample keeps its data in memory at
    // once.
    return LiveMedia(theMedia) == nullptr ? GetMoviesError() : SetMoviesResult(noErr);
}

OSErr EndMediaEdits(Media theMedia) {
    // Has nothing to store, for the same reason as BeginMediaEdits. The samples reach a file when
    // the movie is written.
    return LiveMedia(theMedia) == nullptr ? GetMoviesError() : SetMoviesResult(noErr);
}

// Adds one run at the end of the media. It lengthens the media but not the track: the samples show
// only where an edit, made by InsertMediaIntoTrack, refers to them.
OSErr AddMediaSample(Media theMedia, Handle dataIn, SInt32 inOffset, UInt32 size, TimeValue durationPerSample,
                     SampleDescriptionHandle sampleDescriptionH, SInt32 numberOfSamples, SInt16 sampleFlags,
                     TimeValue* sampleTime) {
    MediaRecord* media = LiveMedia(theMedia);
    if (media == nullptr) return GetMoviesError();
    MovieRecord& movie = *media->track->movie;
    // A media that did not come from NewTrackMedia may belong to a movie without a store for added
    // samples, so it is made here on demand.
    if (movie.added == nullptr) movie.added = std::make_shared<AddedSamples>();
    if (dataIn == nullptr || sampleDescriptionH == nullptr) return SetMoviesResult(nilHandleErr);
    // The size is for all samples together and has to divide evenly: 1000 bytes in 4 samples make
    // 250 each. Testing for a count of at least 1 first keeps the divisions from being by zero.
    if (numberOfSamples < 1 || durationPerSample <= 0 || inOffset < 0 ||
        size % UInt32(numberOfSamples) != 0 || size / UInt32(numberOfSamples) > INT32_MAX ||
        GetHandleSize(dataIn) < inOffset || static_cast<UInt64>(GetHandleSize(dataIn) - inOffset) < size)
        return SetMoviesResult(paramErr);
    // Worked out in 64 bits and checked before anything is added to the media, since its duration
    // is a 32-bit value.
    const SInt64 end = SInt64{media->duration} + SInt64{durationPerSample} * numberOfSamples;
    if (end > INT32_MAX) return SetMoviesResult(invalidDuration);

    Handle described = reinterpret_cast<Handle>(sampleDescriptionH);
    const auto* descriptionBytes = reinterpret_cast<const unsigned char*>(*described);
    std::vector<unsigned char> description(descriptionBytes, descriptionBytes + GetHandleSize(described));
    if (description.size() < sizeof(SampleDescription)) return SetMoviesResult(paramErr);
    // Descriptions are compared byte by byte, so adding many samples with the same description
    // stores it once. An unknown one takes the next index: with 2 on file, find stops at the end
    // and gives 3.
    auto known = std::find(media->sampleDescriptions.begin(), media->sampleDescriptions.end(), description);
    const SInt32 descriptionIndex = static_cast<SInt32>(known - media->sampleDescriptions.begin()) + 1;
    if (known == media->sampleDescriptions.end()) media->sampleDescriptions.push_back(std::move(description));

    // Counted before the new run goes in; the sync list below needs the number of older samples.
    const SInt64 before = SampleCountOf(*media);
    const SInt64 offset = movie.added->Append(
        {reinterpret_cast<const unsigned char*>(*dataIn) + inOffset, static_cast<std::size_t>(size)});
    SampleRun run;
    run.mediaTime = media->duration;
    run.sampleDuration = durationPerSample;
    run.dataOffset = offset;
    run.sampleSize = static_cast<SInt32>(size / UInt32(numberOfSamples));
    run.sampleCount = numberOfSamples;
    run.descriptionIndex = descriptionIndex;
    run.added = true;
    // Each call makes a run of its own, which the movie writer turns into a chunk of its own.
    media->samples.push_back(run);
    // Sync samples: a list is kept once one sample is not a sync sample.
    const bool sync = (sampleFlags & mediaSampleNotSync) == 0;
    // The first sample that is not a sync sample ends the "all are" shorthand, so the earlier ones
    // have to be listed. After 3 sync samples, adding 2 others gives the list 1, 2, 3.
    if (!sync && media->allSync) {
        media->allSync = false;
        for (SInt64 number = 1; number <= before; ++number)
            media->syncSamples.push_back(static_cast<SInt32>(number));
    }
    // Continues that example: a further sync sample is number 6, and the list becomes 1, 2, 3, 6.
    // It stays sorted because new numbers are higher than the old ones.
    if (!media->allSync && sync)
        for (SInt32 index = 0; index < numberOfSamples; ++index)
            media->syncSamples.push_back(static_cast<SInt32>(before + 1 + index));
    // Keeps one offset per sample where a table exists; the new samples get 0. Without a table
    // there is nothing to extend.
    if (!media->compositionOffsets.empty()) media->compositionOffsets.resize(before + numberOfSamples, 0);
    // Has to be read before the duration moves on: the old end of the media is where the new
    // samples start.
    if (sampleTime != nullptr) *sampleTime = media->duration;
    media->duration = static_cast<TimeValue>(end);
    return SetMoviesResult(noErr);
}

OSErr InsertMediaIntoTrack(Track theTrack, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration,
                           Fixed mediaRate) {
    TrackRecord* track = LiveTrack(theTrack);
    if (track == nullptr) return GetMoviesError();
    // Without a media there is no time scale to convert from.
    if (!track->hasMedia) return SetMoviesResult(invalidMedia);
    if (mediaDuration <= 0 || mediaTime < 0 || trackStart < 0) return SetMoviesResult(paramErr);
    // A rate of 0 or less is taken as normal speed, which also keeps the division below from being
    // by zero.
    if (mediaRate <= 0) mediaRate = 0x10000;
    // A track without edits shows its media from 0; make that explicit before adding.
    if (track->edits.empty() && track->duration > 0)
        track->edits.push_back(EditEntry{track->duration, 0, 0x10000});
    if (trackStart < track->duration) return SetMoviesResult(paramErr); // only appending is offered
    // An empty edit fills the gap. Inserting at 900 into a track of 600 first adds 300 units that
    // show nothing.
    if (trackStart > track->duration)
        track->edits.push_back(EditEntry{trackStart - track->duration, -1, 0x10000});
    // At media scale 44100 and movie scale 600, 44100 media units last 600 track units at normal
    // rate and 300 at rate 2.0 (0x20000), since faster media fills less track time.
    const SInt64 duration =
        Rescale(mediaDuration, track->media.timeScale, track->movie->timeScale) * 0x10000 / mediaRate;
    if (SInt64{trackStart} + duration > INT32_MAX) return SetMoviesResult(invalidDuration);
    track->edits.push_back(EditEntry{static_cast<TimeValue>(duration), mediaTime, mediaRate});
    // The edits run without holes, so the track now ends where the new edit does.
    track->duration = static_cast<TimeValue>(trackStart + duration);
    return SetMoviesResult(noErr);
}
