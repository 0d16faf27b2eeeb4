// Movie Toolbox: movies, tracks and media, and the queries on their descriptions and
// sample tables.
#include "quicktime/movie_records.h"

#include <toolbox/memory.h>

#include <algorithm>
#include <cstring>

using namespace toolbox::quicktime;

namespace {

// Size of the fixed part of a sound description of a version; 0 for an unknown version.
std::size_t SoundDescriptionFixedSize(SInt16 version) {
    if (version == 0) return sizeof(SoundDescription);
    if (version == 1) return sizeof(SoundDescriptionV1);
    return 0;
}

} // namespace

Movie NewMovie(SInt32 flags) {
    auto record = std::make_unique<MovieRecord>();
    record->active = (flags & newMovieActive) != 0;
    SetMoviesResult(noErr);
    return RegisterMovie(std::move(record));
}

void DisposeMovie(Movie theMovie) {
    if (theMovie == nullptr) {
        SetMoviesResult(noErr);
        return;
    }
    SetMoviesResult(UnregisterMovie(theMovie) ? OSErr{noErr} : OSErr{invalidMovie});
}

TimeScale GetMovieTimeScale(Movie theMovie) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return 0;
    SetMoviesResult(noErr);
    return movie->timeScale;
}

TimeValue GetMovieDuration(Movie theMovie) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return 0;
    TimeValue duration = 0;
    for (const auto& track : movie->tracks)
        duration = std::max(duration, track->duration);
    SetMoviesResult(noErr);
    return duration;
}

SInt32 GetMovieTrackCount(Movie theMovie) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return 0;
    SetMoviesResult(noErr);
    return static_cast<SInt32>(movie->tracks.size());
}

Track GetMovieIndTrackType(Movie theMovie, SInt32 index, OSType trackType, SInt32 flags) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return nullptr;
    // Characteristics (what a track can show or play) are not kept: a search by one finds nothing.
    if ((flags & movieTrackMediaType) != 0 && index >= 1) {
        SInt32 seen = 0;
        for (const auto& track : movie->tracks) {
            if (track->media.mediaType != trackType) continue;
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

Media GetTrackMedia(Track theTrack) {
    TrackRecord* track = LiveTrack(theTrack);
    if (track == nullptr) return nullptr;
    SetMoviesResult(noErr);
    return &track->media;
}

TimeScale GetMediaTimeScale(Media theMedia) {
    MediaRecord* media = LiveMedia(theMedia);
    if (media == nullptr) return 0;
    SetMoviesResult(noErr);
    return media->timeScale;
}

TimeValue GetMediaDuration(Media theMedia) {
    MediaRecord* media = LiveMedia(theMedia);
    if (media == nullptr) return 0;
    SetMoviesResult(noErr);
    return media->duration;
}

SInt32 GetMediaSampleDescriptionCount(Media theMedia) {
    MediaRecord* media = LiveMedia(theMedia);
    if (media == nullptr) return 0;
    SetMoviesResult(noErr);
    return static_cast<SInt32>(media->sampleDescriptions.size());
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
    const std::vector<unsigned char>& description = media->sampleDescriptions[index - 1];
    Handle handle = reinterpret_cast<Handle>(descH);
    SetHandleSize(handle, static_cast<Size>(description.size()));
    if (MemError() != noErr) {
        SetMoviesResult(MemError());
        return;
    }
    std::memcpy(*handle, description.data(), description.size());
    SetMoviesResult(noErr);
}

OSErr GetSoundDescriptionExtension(SoundDescriptionHandle desc, Handle* extension, OSType idType) {
    if (extension != nullptr) *extension = nullptr;
    Handle handle = reinterpret_cast<Handle>(desc);
    const Size handleSize = handle == nullptr ? 0 : GetHandleSize(handle);
    if (extension == nullptr || handleSize < static_cast<Size>(sizeof(SoundDescription)))
        return SetMoviesResult(paramErr);
    SoundDescription fixed;
    std::memcpy(&fixed, *handle, sizeof fixed);
    const std::size_t start = SoundDescriptionFixedSize(fixed.version);
    const std::size_t end = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<SInt32>(fixed.descSize, 0)), static_cast<std::size_t>(handleSize));
    if (start == 0) return SetMoviesResult(soundExtensionNotFound);
    // Extensions are atoms: a big-endian size (of the whole atom) and type, then the data.
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(*handle), end);
    std::size_t offset = start;
    UInt32 atomSize = 0, atomType = 0;
    while (ReadBigEndian32At(bytes, offset, atomSize) && ReadBigEndian32At(bytes, offset + 4, atomType)) {
        if (atomSize < 8 || atomSize > end - offset) break;
        if (atomType == idType) {
            OSErr result = PtrToHand(bytes.data() + offset + 8, extension, static_cast<Size>(atomSize - 8));
            return SetMoviesResult(result);
        }
        offset += atomSize;
    }
    return SetMoviesResult(soundExtensionNotFound);
}

TimeValue TrackTimeToMediaTime(TimeValue value, Track theTrack) {
    TrackRecord* track = LiveTrack(theTrack);
    if (track == nullptr) return -1;
    SetMoviesResult(noErr);
    if (value < 0 || value >= std::max<TimeValue>(track->duration, 1)) return -1;
    const SInt64 mediaTime =
        static_cast<SInt64>(value) * track->media.timeScale / std::max<TimeScale>(track->movie->timeScale, 1);
    return static_cast<TimeValue>(std::min<SInt64>(mediaTime, INT32_MAX));
}

OSErr GetMediaSampleReference(Media theMedia, TimeValue time, SInt64* dataOffset, SInt32* size,
                              TimeValue* sampleTime, SInt32* sampleDescriptionIndex,
                              SInt32 maxNumberOfSamples, SInt32* numberOfSamples) {
    MediaRecord* media = LiveMedia(theMedia);
    if (media == nullptr) return GetMoviesError();
    for (const SampleRun& run : media->samples) {
        const SInt64 into = static_cast<SInt64>(time) - run.mediaTime;
        if (into < 0 || into >= static_cast<SInt64>(run.sampleDuration) * run.sampleCount) continue;
        const SInt64 sample = into / run.sampleDuration;
        if (dataOffset != nullptr) *dataOffset = run.dataOffset + sample * run.sampleSize;
        if (size != nullptr) *size = run.sampleSize;
        if (sampleTime != nullptr)
            *sampleTime = static_cast<TimeValue>(run.mediaTime + sample * run.sampleDuration);
        if (sampleDescriptionIndex != nullptr) *sampleDescriptionIndex = run.descriptionIndex;
        if (numberOfSamples != nullptr)
            *numberOfSamples = static_cast<SInt32>(
                std::clamp<SInt64>(run.sampleCount - sample, 1, std::max<SInt32>(maxNumberOfSamples, 1)));
        return SetMoviesResult(noErr);
    }
    return SetMoviesResult(invalidTime);
}
