// Movie Toolbox, Windows form: the calls the sound engine makes to learn a sound file's
// layout, over our own WAV, AIFF and AIFF-C readers (soundfiles/sound_file_reader.h)
// instead of FFmpeg. A movie here holds at most one sound track, made by the one movie
// importer component this build registers (type MovieImportType, manufacturer
// kSoundImporterManufacturer). Its media has one sample per sample frame, stored from the
// file's data offset on, and one version 0 sound description, as the FFmpeg-backed
// importers describe the same files.
//
// Left out: movie data (NewMovieFromDataRef answers noMovieFound), every compression the
// readers refuse (no ACM codecs), and data handlers: no 'url ' handler exists, so
// GetDataHandler answers null for every reference and the engine ends a URL input with
// its no-data-handler error. No instance of a data handler can exist, so the DataH calls
// answer badComponentInstance.
#include "soundfiles/sound_file_reader.h"

#include <toolbox/components.h>
#include <toolbox/data_handlers.h>
#include <toolbox/memory.h>
#include <toolbox/movies.h>
#include <toolbox/sound.h>

#include <algorithm>
#include <cstring>
#include <memory>

using toolbox::soundfiles::SoundFileFacts;

// The records behind Movie, Track and Media in this build (the full toolbox has its own,
// richer ones in quicktime/movie_records.h; the two never meet in one library).
struct MediaRecord {
    SoundFileFacts facts;
};

struct TrackRecord {
    MediaRecord media;
};

struct MovieRecord {
    std::unique_ptr<TrackRecord> track; // null until a sound is imported
};

// The importer component and its instances: nothing to keep, so both are tags.
struct ComponentRecord {};
struct ComponentInstanceRecord {};

namespace {

constexpr TimeScale kMovieTimeScale = 600;

thread_local OSErr gMoviesResult = noErr;

OSErr SetMoviesResult(OSErr result) {
    gMoviesResult = result;
    return result;
}

ComponentRecord gSoundImporter;
ComponentInstanceRecord gSoundImporterInstance;

constexpr ComponentDescription kSoundImporterDescription{
    MovieImportType, 0, kSoundImporterManufacturer, canMovieImportHandles | canMovieImportDataReferences, 0};

// Whether a description asks for the sound importer (0 type, subtype or manufacturer
// matches any; the flags are compared under the mask).
bool Matches(const ComponentDescription& looking) {
    const ComponentDescription& own = kSoundImporterDescription;
    return (looking.componentType == 0 || looking.componentType == own.componentType) &&
           (looking.componentSubType == 0 || looking.componentSubType == own.componentSubType) &&
           (looking.componentManufacturer == 0 ||
            looking.componentManufacturer == own.componentManufacturer) &&
           (own.componentFlags & looking.componentFlagsMask) ==
               (looking.componentFlags & looking.componentFlagsMask);
}

// The bytes of a pointer data reference.
OSErr ResolvePointerReference(Handle dataRef, OSType dataRefType, std::span<const unsigned char>& bytes) {
    if (dataRefType != PointerDataHandlerSubType) return badDataRefType;
    if (dataRef == nullptr || *dataRef == nullptr ||
        GetHandleSize(dataRef) < static_cast<Size>(sizeof(PointerDataRefRecord)))
        return couldNotResolveDataRef;
    PointerDataRefRecord record;
    std::memcpy(&record, *dataRef, sizeof record);
    if (record.dataLength < 0 || (record.data == nullptr && record.dataLength > 0))
        return couldNotResolveDataRef;
    bytes = {static_cast<const unsigned char*>(record.data), static_cast<std::size_t>(record.dataLength)};
    return noErr;
}

// The version 0 sound description of a file's sound.
SoundDescription DescriptionOf(const SoundFileFacts& facts) {
    SoundDescription description;
    description.descSize = sizeof(SoundDescription);
    description.dataFormat = facts.format;
    description.dataRefIndex = 1;
    description.numChannels = facts.channels;
    description.sampleSize = facts.sampleSize;
    description.compressionID = facts.compressionID;
    description.sampleRate = facts.sampleRate << 16;
    return description;
}

} // namespace

OSErr GetMoviesError() {
    return gMoviesResult;
}

Movie NewMovie(SInt32) {
    SetMoviesResult(noErr);
    return new MovieRecord;
}

OSErr NewMovieFromDataRef(Movie* theMovie, SInt16, SInt16* id, Handle, OSType) {
    if (theMovie != nullptr) *theMovie = nullptr;
    if (id != nullptr) *id = 0;
    return SetMoviesResult(noMovieFound);
}

void DisposeMovie(Movie theMovie) {
    delete theMovie;
    SetMoviesResult(noErr);
}

SInt32 GetMovieTrackCount(Movie theMovie) {
    if (theMovie == nullptr) return SetMoviesResult(invalidMovie), 0;
    SetMoviesResult(noErr);
    return theMovie->track != nullptr ? 1 : 0;
}

Track GetMovieIndTrackType(Movie theMovie, SInt32 index, OSType trackType, SInt32 flags) {
    if (theMovie == nullptr) return SetMoviesResult(invalidMovie), nullptr;
    SetMoviesResult(noErr);
    const bool sound = (flags & movieTrackMediaType) != 0 && trackType == SoundMediaType;
    return sound && index == 1 ? theMovie->track.get() : nullptr;
}

Media GetTrackMedia(Track theTrack) {
    if (theTrack == nullptr) return SetMoviesResult(invalidTrack), nullptr;
    SetMoviesResult(noErr);
    return &theTrack->media;
}

TimeValue GetMediaDuration(Media theMedia) {
    if (theMedia == nullptr) return SetMoviesResult(invalidMedia), 0;
    SetMoviesResult(noErr);
    return static_cast<TimeValue>(std::min<SInt64>(theMedia->facts.duration, INT32_MAX));
}

TimeValue TrackTimeToMediaTime(TimeValue value, Track theTrack) {
    if (theTrack == nullptr) return SetMoviesResult(invalidTrack), -1;
    SetMoviesResult(noErr);
    const SoundFileFacts& facts = theTrack->media.facts;
    if (value < 0) return -1;
    const SInt64 mediaTime = SInt64{value} * facts.sampleRate / kMovieTimeScale;
    return mediaTime < facts.duration ? static_cast<TimeValue>(mediaTime) : -1;
}

void GetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH) {
    if (theMedia == nullptr) return void(SetMoviesResult(invalidMedia));
    if (index != 1) return void(SetMoviesResult(invalidSampleDescIndex));
    if (descH == nullptr) return void(SetMoviesResult(paramErr));
    const SoundDescription description = DescriptionOf(theMedia->facts);
    Handle handle = reinterpret_cast<Handle>(descH);
    SetHandleSize(handle, sizeof description);
    if (const OSErr result = MemError(); result != noErr) return void(SetMoviesResult(result));
    std::memcpy(*handle, &description, sizeof description);
    SetMoviesResult(noErr);
}

OSErr GetSoundDescriptionExtension(SoundDescriptionHandle desc, Handle* extension, OSType) {
    if (extension != nullptr) *extension = nullptr;
    if (desc == nullptr || extension == nullptr) return SetMoviesResult(paramErr);
    // Version 0 descriptions, the only ones made here, carry no extensions.
    return SetMoviesResult(soundExtensionNotFound);
}

OSErr GetMediaSampleReference(Media theMedia, TimeValue time, SInt64* dataOffset, SInt32* size,
                              TimeValue* sampleTime, SInt32* sampleDescriptionIndex,
                              SInt32 maxNumberOfSamples, SInt32* numberOfSamples) {
    if (theMedia == nullptr) return SetMoviesResult(invalidMedia);
    const SoundFileFacts& facts = theMedia->facts;
    if (time < 0 || time >= facts.duration) return SetMoviesResult(invalidTime);
    if (dataOffset != nullptr) *dataOffset = facts.dataOffset + SInt64{time} * facts.bytesPerFrame;
    if (size != nullptr) *size = facts.bytesPerFrame;
    if (sampleTime != nullptr) *sampleTime = time;
    if (sampleDescriptionIndex != nullptr) *sampleDescriptionIndex = 1;
    if (numberOfSamples != nullptr)
        *numberOfSamples = static_cast<SInt32>(
            std::clamp<SInt64>(facts.duration - time, 1, std::max<SInt32>(maxNumberOfSamples, 1)));
    return SetMoviesResult(noErr);
}

// ---- The sound importer component ----

Component FindNextComponent(Component previous, const ComponentDescription* looking) {
    if (previous != nullptr || looking == nullptr || !Matches(*looking)) return nullptr;
    return &gSoundImporter;
}

ComponentInstance OpenComponent(Component component) {
    return component == &gSoundImporter ? &gSoundImporterInstance : nullptr;
}

OSErr OpenAComponent(Component component, ComponentInstance* instance) {
    if (instance != nullptr) *instance = nullptr;
    if (component != &gSoundImporter) return invalidComponentID;
    if (instance == nullptr) return paramErr;
    *instance = &gSoundImporterInstance;
    return noErr;
}

OSErr CloseComponent(ComponentInstance instance) {
    if (instance != &gSoundImporterInstance) return badComponentInstance;
    return noErr;
}

ComponentResult CallComponentCanDo(ComponentInstance, SInt16) {
    return 0;
}

ComponentResult MovieImportDataRef(ComponentInstance importer, Handle dataRef, OSType dataRefType,
                                   Movie theMovie, Track targetTrack, Track* usedTrack, TimeValue atTime,
                                   TimeValue* addedDuration, SInt32, SInt32* outFlags) {
    if (usedTrack != nullptr) *usedTrack = nullptr;
    if (addedDuration != nullptr) *addedDuration = 0;
    if (outFlags != nullptr) *outFlags = 0;
    if (importer != &gSoundImporterInstance) return SetMoviesResult(badComponentInstance);
    if (theMovie == nullptr) return SetMoviesResult(invalidMovie);
    // Importing into an existing track, after the start, or a second sound is not offered.
    if (targetTrack != nullptr || atTime != 0 || theMovie->track != nullptr) return SetMoviesResult(paramErr);
    std::span<const unsigned char> bytes;
    if (const OSErr result = ResolvePointerReference(dataRef, dataRefType, bytes); result != noErr)
        return SetMoviesResult(result);
    auto track = std::make_unique<TrackRecord>();
    if (const OSErr result = toolbox::soundfiles::ReadSoundFileHeader(bytes, track->media.facts);
        result != noErr)
        return SetMoviesResult(result);
    const SoundFileFacts& facts = track->media.facts;
    if (addedDuration != nullptr)
        *addedDuration = static_cast<TimeValue>(
            std::min<SInt64>(facts.duration * kMovieTimeScale / facts.sampleRate, INT32_MAX));
    theMovie->track = std::move(track);
    if (usedTrack != nullptr) *usedTrack = theMovie->track.get();
    return SetMoviesResult(noErr);
}

// ---- Data handlers: none ----

DataHCompletionUPP NewDataHCompletionUPP(DataHCompletionProcPtr routine) {
    return routine;
}

void DisposeDataHCompletionUPP(DataHCompletionUPP) {}

Component GetDataHandler(Handle, OSType, long) {
    return nullptr;
}

ComponentResult DataHSetDataRef(DataHandler, Handle) {
    return badComponentInstance;
}

ComponentResult DataHOpenForRead(DataHandler) {
    return badComponentInstance;
}

ComponentResult DataHCloseForRead(DataHandler) {
    return badComponentInstance;
}

ComponentResult DataHGetFileSize64(DataHandler, SInt64*) {
    return badComponentInstance;
}

ComponentResult DataHGetFileSizeAsync(DataHandler, SInt64*, DataHCompletionUPP, long) {
    return badComponentInstance;
}

ComponentResult DataHReadAsync(DataHandler, Ptr, UInt32, const SInt64*, DataHCompletionUPP, long) {
    return badComponentInstance;
}

ComponentResult DataHTask(DataHandler) {
    return badComponentInstance;
}

ComponentResult DataHFinishData(DataHandler, Ptr, Boolean) {
    return badComponentInstance;
}
