// Movie Toolbox internals: the live-movie registry, results and pointer data references.
#include "quicktime/movie_records.h"

#include <toolbox/memory.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace toolbox::quicktime {

namespace {

thread_local OSErr lastResult = noErr;

// Every live movie, keyed by its record's address; guarded by one mutex.
struct MovieRegistry {
    std::mutex mutex;
    std::unordered_map<Movie, std::unique_ptr<MovieRecord>> movies;

    static MovieRegistry& Shared() {
        static MovieRegistry registry;
        return registry;
    }
};

} // namespace

OSErr SetMoviesResult(OSErr result) {
    lastResult = result;
    return result;
}

Movie RegisterMovie(std::unique_ptr<MovieRecord> movie) {
    MovieRegistry& registry = MovieRegistry::Shared();
    std::lock_guard lock(registry.mutex);
    Movie key = movie.get();
    registry.movies.emplace(key, std::move(movie));
    return key;
}

std::unique_ptr<MovieRecord> UnregisterMovie(Movie movie) {
    MovieRegistry& registry = MovieRegistry::Shared();
    std::lock_guard lock(registry.mutex);
    auto found = registry.movies.find(movie);
    if (found == registry.movies.end()) return nullptr;
    std::unique_ptr<MovieRecord> record = std::move(found->second);
    registry.movies.erase(found);
    return record;
}

MovieRecord* LiveMovie(Movie movie) {
    MovieRegistry& registry = MovieRegistry::Shared();
    std::lock_guard lock(registry.mutex);
    if (movie == nullptr || !registry.movies.contains(movie)) {
        SetMoviesResult(invalidMovie);
        return nullptr;
    }
    return movie;
}

TrackRecord* LiveTrack(Track track) {
    MovieRegistry& registry = MovieRegistry::Shared();
    std::lock_guard lock(registry.mutex);
    for (const auto& [key, movie] : registry.movies)
        for (const auto& candidate : movie->tracks)
            if (candidate.get() == track) return track;
    SetMoviesResult(invalidTrack);
    return nullptr;
}

MediaRecord* LiveMedia(Media media) {
    MovieRegistry& registry = MovieRegistry::Shared();
    std::lock_guard lock(registry.mutex);
    for (const auto& [key, movie] : registry.movies)
        for (const auto& candidate : movie->tracks)
            if (&candidate->media == media) return media;
    SetMoviesResult(invalidMedia);
    return nullptr;
}

TrackRecord* AdoptTrack(MovieRecord& movie, std::unique_ptr<TrackRecord> track) {
    track->movie = &movie;
    track->media.track = track.get();
    movie.tracks.push_back(std::move(track));
    return movie.tracks.back().get();
}

OSErr ResolveDataRef(Handle dataRef, OSType dataRefType, std::span<const unsigned char>& bytes) {
    if (dataRefType != PointerDataHandlerSubType) return badDataRefType;
    if (dataRef == nullptr || GetHandleSize(dataRef) < static_cast<Size>(sizeof(PointerDataRefRecord)))
        return couldNotResolveDataRef;
    PointerDataRefRecord record;
    std::memcpy(&record, *dataRef, sizeof record);
    if (record.dataLength < 0 || (record.data == nullptr && record.dataLength != 0))
        return couldNotResolveDataRef;
    bytes = {static_cast<const unsigned char*>(record.data), static_cast<std::size_t>(record.dataLength)};
    return noErr;
}

} // namespace toolbox::quicktime

OSErr GetMoviesError() {
    return toolbox::quicktime::lastResult;
}
