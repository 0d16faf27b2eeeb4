// Movie Toolbox: movies made from data in memory, their tracks and media, and the sample
// descriptions and sample references of the media.
//
// The model: a Movie holds tracks in order; each Track has one Media, which has a time
// scale, a duration, sample descriptions (1-based) and a sample table of runs of equal
// samples, each run giving where its samples' bytes lie in the movie's data. A movie made
// from bytes in memory describes those bytes; nothing keeps or reads them afterwards, so
// a sample table may point past the bytes it was built from (a stream's first bytes
// describe the whole stream).
//
// Data references: only pointer references (PointerDataHandlerSubType, 'ptr ') are known.
// Such a reference is a handle holding one PointerDataRefRecord, the address and length
// of the bytes, both pointer-wide. Every reader stays within those bytes.
//
// Sound files become movies through the sound importer components (components.h) and
// MovieImportDataRef; NewMovieFromDataRef takes movie data (atoms with a movie atom)
// only. Sample descriptions are kept in the machine's byte order, as the structs below
// lay them out; extensions follow the version 1 fields as atoms (big-endian size and
// type, then the data) and are counted in descSize.
//
// Movie, Track and Media values are checked against the live movies on every call: a
// disposed or forged one is refused with invalidMovie, invalidTrack or invalidMedia.
// The result of the last call on this thread is read with GetMoviesError. The Movie
// Toolbox is called from one thread at a time per movie; different movies may be used
// from different threads.
#pragma once

#include <toolbox/components.h>
#include <toolbox/types.h>

struct MovieRecord;
struct TrackRecord;
struct MediaRecord;
using Movie = MovieRecord*;
using Track = TrackRecord*;
using Media = MediaRecord*;

using TimeValue = SInt32; // a time in units of a time scale
using TimeScale = SInt32; // units per second

inline constexpr OSType SoundMediaType = MakeFourCharCode("soun");
inline constexpr OSType VideoMediaType = MakeFourCharCode("vide");
inline constexpr OSType PointerDataHandlerSubType = MakeFourCharCode("ptr ");
inline constexpr OSType siDecompressionParams = MakeFourCharCode("wave"); // sound description extension
inline constexpr TimeScale kDefaultMovieTimeScale = 600;

// The record a pointer data reference's handle holds.
struct PointerDataRefRecord {
    void* data = nullptr; // first byte
    Size dataLength = 0;  // bytes readable at data
};

// Flags of NewMovie and NewMovieFromDataRef.
enum : SInt16 { newMovieActive = 1 << 0 };

// Flags of GetMovieIndTrackType.
enum : SInt32 {
    movieTrackMediaType = 1 << 0,      // trackType is a media type
    movieTrackCharacteristic = 1 << 1, // trackType is a characteristic
    movieTrackEnabledOnly = 1 << 2     // count enabled tracks only
};

// Movie Toolbox results.
enum : OSErr {
    couldNotResolveDataRef = -2000, // the data reference's bytes cannot be reached
    badDataRefType = -2001,         // a data reference type other than 'ptr '
    cantFindHandler = -2003,        // no importer reads the data
    invalidMedia = -2008,
    invalidTrack = -2009,
    invalidMovie = -2010,
    invalidSampleDescIndex = -2026,
    invalidTime = -2015,           // no sample at that time
    noMovieFound = -2048,          // the data holds no movie
    badFileFormat = -2124,         // the importer cannot read these bytes
    soundExtensionNotFound = -2160 // the description has no extension of that type
};

// The leading fields of every sample description.
struct SampleDescription {
    SInt32 descSize = 0;   // bytes of the whole description, extensions included
    OSType dataFormat = 0; // the format of the samples
    SInt32 resvd1 = 0;
    SInt16 resvd2 = 0;
    SInt16 dataRefIndex = 0;
};
using SampleDescriptionPtr = SampleDescription*;
using SampleDescriptionHandle = SampleDescription**;

// A sound sample description, version 0.
struct SoundDescription : SampleDescription {
    SInt16 version = 0; // 0, or 1 when the fields of SoundDescriptionV1 follow
    SInt16 revlevel = 0;
    SInt32 vendor = 0;
    SInt16 numChannels = 0;
    SInt16 sampleSize = 0;    // bits of a decoded sample
    SInt16 compressionID = 0; // notCompressed, fixedCompression or variableCompression (sound.h)
    SInt16 packetSize = 0;
    UnsignedFixed sampleRate = 0;
};
using SoundDescriptionPtr = SoundDescription*;
using SoundDescriptionHandle = SoundDescription**;

// A sound sample description, version 1: the packet layout follows.
struct SoundDescriptionV1 : SoundDescription {
    SInt32 samplesPerPacket = 0; // sample frames per packet
    SInt32 bytesPerPacket = 0;   // bytes of one packet of one channel
    SInt32 bytesPerFrame = 0;    // bytes of one packet of every channel
    SInt32 bytesPerSample = 0;   // bytes of one decoded sample
};
using SoundDescriptionV1Handle = SoundDescriptionV1**;

static_assert(sizeof(SoundDescription) == 36 && sizeof(SoundDescriptionV1) == 52);

// Result of the last Movie Toolbox call made by this thread.
TOOLBOX_API OSErr GetMoviesError();

// An empty movie (time scale 600, no tracks); null with the error on failure.
TOOLBOX_API Movie NewMovie(SInt32 flags);
// Makes *theMovie from movie data at a 'ptr ' reference; noMovieFound when the bytes
// hold no movie (sound files go through a movie importer). id is set to 0 when given.
TOOLBOX_API OSErr NewMovieFromDataRef(Movie* theMovie, SInt16 flags, SInt16* id, Handle dataRef,
                                      OSType dataRefType);
// Releases a movie with its tracks and media; null is ignored.
TOOLBOX_API void DisposeMovie(Movie theMovie);
// The movie's time scale.
TOOLBOX_API TimeScale GetMovieTimeScale(Movie theMovie);
// The movie's duration in its time scale.
TOOLBOX_API TimeValue GetMovieDuration(Movie theMovie);
// Number of tracks.
TOOLBOX_API SInt32 GetMovieTrackCount(Movie theMovie);
// The index'th (from 1) track whose media type is trackType, counting enabled tracks
// only with movieTrackEnabledOnly; null with invalidTrack when there is none.
TOOLBOX_API Track GetMovieIndTrackType(Movie theMovie, SInt32 index, OSType trackType, SInt32 flags);
// The track's media.
TOOLBOX_API Media GetTrackMedia(Track theTrack);
// The media's time scale (units per second; a sound's sample rate).
TOOLBOX_API TimeScale GetMediaTimeScale(Media theMedia);
// The media's duration in its time scale.
TOOLBOX_API TimeValue GetMediaDuration(Media theMedia);
// Number of sample descriptions of the media.
TOOLBOX_API SInt32 GetMediaSampleDescriptionCount(Media theMedia);
// Copies the index'th (from 1) sample description into descH, which is resized to hold
// it; invalidSampleDescIndex for an index out of range.
TOOLBOX_API void GetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH);
// Sets *extension to a new handle holding the data of the description's extension atom
// of type idType; soundExtensionNotFound (and null) when it has none.
TOOLBOX_API OSErr GetSoundDescriptionExtension(SoundDescriptionHandle desc, Handle* extension, OSType idType);
// The media time that a time of the track (in the movie's time scale) shows; -1 past
// the track's end.
TOOLBOX_API TimeValue TrackTimeToMediaTime(TimeValue value, Track theTrack);
// Where the sample at media time lies: its data offset in the movie's data, its size in
// bytes, the media time it starts at, its sample description index, and how many equal
// samples (at most maxNumberOfSamples) follow contiguously from it. Any out pointer may
// be null. invalidTime when the media has no sample at that time.
TOOLBOX_API OSErr GetMediaSampleReference(Media theMedia, TimeValue time, SInt64* dataOffset, SInt32* size,
                                          TimeValue* sampleTime, SInt32* sampleDescriptionIndex,
                                          SInt32 maxNumberOfSamples, SInt32* numberOfSamples);

// Imports the data at dataRef into theMovie with an importer instance: the tracks it
// makes are added to the movie (targetTrack must be null; atTime must be 0). *usedTrack
// is the first track made and *addedDuration the duration added, in the movie's time
// scale. badFileFormat when the importer cannot read the bytes; the movie is then
// left as it was.
TOOLBOX_API ComponentResult MovieImportDataRef(ComponentInstance importer, Handle dataRef, OSType dataRefType,
                                               Movie theMovie, Track targetTrack, Track* usedTrack,
                                               TimeValue atTime, TimeValue* addedDuration, SInt32 inFlags,
                                               SInt32* outFlags);

inline constexpr OSType rAliasType = MakeFourCharCode("alis"); // a data reference holding an alias

// Flags of GetMovieImporterForDataRef.
enum : SInt32 { kGetMovieImporterDontConsiderGraphicsImporters = 1 << 2 };

// The importer component for the data at dataRef: the first movie importer, in the
// registry's order (components.h), that reads the data's first bytes, or, unless flags
// has kGetMovieImporterDontConsiderGraphicsImporters, a graphics importer that recognises
// them. dataRef is an alias ('alis': the file it names, its first kImporterProbeSize
// bytes) or a pointer reference ('ptr '). cantFindHandler when none reads the data;
// the file's own status when it cannot be read.
TOOLBOX_API OSErr GetMovieImporterForDataRef(OSType dataRefType, Handle dataRef, SInt32 flags, Component* importer);
inline constexpr Size kImporterProbeSize = 1 << 20;

// Enters the Movie Toolbox for the process: noErr, or the failure a test asked for with
// toolbox::quicktime::SetEnterMoviesResult. Every call that answered noErr is matched by
// one ExitMovies; calls nest.
TOOLBOX_API OSErr EnterMovies();
// Leaves the Movie Toolbox once; without a matching EnterMovies it does nothing.
TOOLBOX_API void ExitMovies();

namespace toolbox::quicktime {

// What the next EnterMovies calls answer (noErr: they succeed); for tests of start-up failures.
TOOLBOX_API void SetEnterMoviesResult(OSErr result);
// How many EnterMovies calls are not yet matched by an ExitMovies.
TOOLBOX_API SInt32 MoviesEntryCount();

} // namespace toolbox::quicktime
