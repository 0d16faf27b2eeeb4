// Movie Toolbox: the data of a reference imported into a movie by an importer component.
#include "quicktime/component_registry.h"

#include <algorithm>

using namespace toolbox::quicktime;

ComponentResult MovieImportDataRef(ComponentInstance importer, Handle dataRef, OSType dataRefType,
                                   Movie theMovie, Track targetTrack, Track* usedTrack, TimeValue atTime,
                                   TimeValue* addedDuration, SInt32 inFlags, SInt32* outFlags) {
    if (usedTrack != nullptr) *usedTrack = nullptr;
    if (addedDuration != nullptr) *addedDuration = 0;
    if (outFlags != nullptr) *outFlags = 0;
    OSErr result = noErr;
    MovieImporter import = ImporterOf(importer, result);
    if (import == nullptr) return SetMoviesResult(result);
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return GetMoviesError();
    // Importing into an existing track or after the movie's start is not offered.
    if (targetTrack != nullptr || atTime != 0) return SetMoviesResult(paramErr);
    std::span<const unsigned char> bytes;
    if (result = ResolveDataRef(dataRef, dataRefType, bytes); result != noErr) return SetMoviesResult(result);

    // Tracks are made aside and added only when the import succeeds.
    MovieRecord made;
    made.timeScale = movie->timeScale;
    if (result = import(bytes, made); result != noErr) return SetMoviesResult(result);
    TimeValue duration = 0;
    const std::shared_ptr<SampleSource> source = MemorySource(bytes);
    for (auto& track : made.tracks) {
        if (track->media.source == nullptr) track->media.source = source;
        track->id = 0; // the movie numbers the tracks it adopts
        duration = std::max(duration, track->duration);
        TrackRecord* added = AdoptTrack(*movie, std::move(track));
        if (usedTrack != nullptr && *usedTrack == nullptr) *usedTrack = added;
    }
    if (addedDuration != nullptr) *addedDuration = duration;
    return SetMoviesResult(noErr);
}
