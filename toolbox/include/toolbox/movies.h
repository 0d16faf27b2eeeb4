// Movie Toolbox: movies read from movie files, from a data fork at an offset and from
// bytes in memory, their tracks and media, and the writer that makes movies and stores
// them.
//
// The model: a Movie has a header (time scale, duration, preferred rate and volume,
// matrix), user data and tracks in order; each Track has an id, an enabled flag,
// dimensions, a matrix, a volume, an edit list, user data, references to other tracks and
// one Media, which has a media type, a time scale, a duration, sample descriptions (kept
// whole, 1-based) and a sample table: every sample's size, position, duration, sync flag
// and composition offset. Movie data is read by our own reader (movie_reader.h gives its
// rules): every size, count, offset and table is checked against the data, and a
// compressed movie atom is inflated.
//
// Sources: a movie file (OpenMovieFile, NewMovieFromFile) and a data fork with a movie
// atom at an offset (NewMovieFromDataFork) are read through the movie's own duplicate of
// the file, so the caller may close its file. A movie from a 'ptr ' reference reads only
// inside the reference's bytes; its sample table may point past them (a stream's first
// bytes describe the whole stream), and such samples fail when fetched. Only data in the
// movie's own file is followed: samples of other data references fail with
// couldNotResolveDataRef.
//
// Data references: pointer references (PointerDataHandlerSubType, 'ptr ') are handles
// holding one PointerDataRefRecord, the address and length of the bytes, both
// pointer-wide.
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

#include <toolbox/atom_containers.h>
#include <toolbox/file_locations.h>
#include <toolbox/matrices.h>

struct MovieRecord;
struct TrackRecord;
struct MediaRecord;
struct UserDataRecord;
using Movie = MovieRecord*;
using Track = TrackRecord*;
using Media = MediaRecord*;
using UserData = UserDataRecord*;

using TimeValue = SInt32; // a time in units of a time scale
using TimeScale = SInt32; // units per second

inline constexpr OSType SoundMediaType = MakeFourCharCode("soun");
inline constexpr OSType VideoMediaType = MakeFourCharCode("vide");
inline constexpr OSType TextMediaType = MakeFourCharCode("text");
inline constexpr OSType SpriteMediaType = MakeFourCharCode("sprt");
inline constexpr OSType FlashMediaType = MakeFourCharCode("flsh");
inline constexpr OSType QTVRQTVRType = MakeFourCharCode("qtvr");
inline constexpr OSType QTVRPanoramaType = MakeFourCharCode("pano");
inline constexpr OSType MPEGMediaType = MakeFourCharCode("MPEG");
inline constexpr OSType VisualMediaCharacteristic = MakeFourCharCode("eyes");
inline constexpr OSType AudioMediaCharacteristic = MakeFourCharCode("ears");
inline constexpr OSType kTrackReferenceChapterList = MakeFourCharCode("chap");
inline constexpr OSType kUserDataName = MakeFourCharCode("name");
inline constexpr OSType MovieFileType = MakeFourCharCode("MooV");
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
    invalidDuration = -2014,       // a negative or zero duration where one is needed
    movieTooLarge = -2012,         // the movie atom does not fit the room given
    trackNotInMovie = -2031,       // the track belongs to another movie
    userDataItemNotFound = -2027,  // no user data item of that type and index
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
// Makes *theMovie from movie data at a 'ptr ' reference, or at a 'url ' reference
// (movie_playback.h: loaded through the URL data handler, as MoviesTask runs with
// newMovieAsyncOK); noMovieFound when the bytes hold no movie (sound files go through a
// movie importer). id is set to 0 when given.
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

// ---- Movie files and data forks ----

// Permissions of OpenMovieFile (those of FSOpenFork).
enum : SInt8 { kMovieFileReadOnly = 1, kMovieFileReadWrite = 3 };
// Flags of CreateMovieFile and FlattenMovieData.
enum : SInt32 { createMovieFileDeleteCurFile = 1 << 31, createMovieFileDontCreateMovie = 1 << 30 };
// Flags of FlattenMovieData: flattenAddMovieToDataFork writes the movie atom into the
// file as well (always done here: a flattened file is a movie file).
enum : SInt32 { flattenAddMovieToDataFork = 1 << 0 };

// Opens a movie file; *resRefNum is an open fork (files.h) that CloseMovieFile closes.
TOOLBOX_API OSErr OpenMovieFile(const FSSpec* fileSpec, SInt16* resRefNum, SInt8 permission);
// Closes a file OpenMovieFile or CreateMovieFile opened.
TOOLBOX_API OSErr CloseMovieFile(SInt16 resRefNum);
// The movie of an open movie file (its first movie atom); *resId is set to 1 when given.
// The movie reads its samples through its own duplicate of the file.
TOOLBOX_API OSErr NewMovieFromFile(Movie* theMovie, SInt16 resRefNum, SInt16* resId, unsigned char* resName,
                                   SInt16 newMovieFlags, Boolean* dataRefWasChanged);
// The movie whose movie atom lies at fileOffset of an open data fork; its samples may lie
// anywhere in that file (chunk offsets count from the file's start). The fork may be
// closed afterwards.
TOOLBOX_API OSErr NewMovieFromDataFork64(Movie* theMovie, SInt16 fRefNum, SInt64 fileOffset,
                                         SInt16 newMovieFlags, Boolean* dataRefWasChanged);
TOOLBOX_API OSErr NewMovieFromDataFork(Movie* theMovie, SInt16 fRefNum, SInt32 fileOffset, SInt16 newMovieFlags,
                                       Boolean* dataRefWasChanged);
// Creates a movie file (replacing one with createMovieFileDeleteCurFile; dupFNErr when one
// exists without it), opens it read-write and, unless createMovieFileDontCreateMovie, makes
// a new empty movie for it.
TOOLBOX_API OSErr CreateMovieFile(const FSSpec* fileSpec, OSType creator, SInt16 scriptTag,
                                  SInt32 createMovieFileFlags, SInt16* resRefNum, Movie* newMovie);
// Stores the movie in an open movie file: the file becomes the movie atom followed by a
// media data atom with every sample. *resId is set to 1 when given.
TOOLBOX_API OSErr AddMovieResource(Movie theMovie, SInt16 resRefNum, SInt16* resId, const unsigned char* resName);
// Writes the movie into an open data fork at offset: the movie atom there, followed by a
// media data atom holding every sample, chunk offsets counted from the file's start (the
// layout media archives store). When every sample of the movie already lies in that file
// (a movie FlattenMovieData made into it), only the movie atom is written. movieTooLarge
// when what is written would take more than maxSize bytes.
TOOLBOX_API OSErr PutMovieIntoDataFork64(Movie theMovie, SInt16 fRefNum, SInt64 offset, SInt64 maxSize);
TOOLBOX_API OSErr PutMovieIntoDataFork(Movie theMovie, SInt16 fRefNum, SInt32 offset, SInt32 maxSize);
// Copies the movie with all its samples into a movie file and answers the copy, which
// reads from that file. A new file (or one replaced with createMovieFileDeleteCurFile) is
// the movie atom followed by the data; an existing file keeps its bytes and gets a media
// data atom with the samples and then the movie atom appended. Null on failure
// (GetMoviesError tells why).
TOOLBOX_API Movie FlattenMovieData(Movie theMovie, SInt32 movieFlattenFlags, const FSSpec* theFile, OSType creator,
                                   SInt16 scriptTag, SInt32 createMovieFileFlags);

// ---- Movie header ----

TOOLBOX_API void SetMovieTimeScale(Movie theMovie, TimeScale timeScale);
TOOLBOX_API Fixed GetMoviePreferredRate(Movie theMovie);
TOOLBOX_API void SetMoviePreferredRate(Movie theMovie, Fixed rate);
TOOLBOX_API SInt16 GetMoviePreferredVolume(Movie theMovie);
TOOLBOX_API void SetMoviePreferredVolume(Movie theMovie, SInt16 volume);
TOOLBOX_API void GetMovieMatrix(Movie theMovie, MatrixRecord* matrix);
TOOLBOX_API void SetMovieMatrix(Movie theMovie, const MatrixRecord* matrix);
// The union of the visual tracks' rectangles (0, 0, width, height) through their
// matrices; empty (all 0) for a movie without a visual track.
TOOLBOX_API void GetMovieNaturalBoundsRect(Movie theMovie, Rect* naturalBounds);
// The natural bounds through the movie's matrix.
TOOLBOX_API void GetMovieBox(Movie theMovie, Rect* boxRect);
// Sets the matrix to scale and move the natural bounds onto boxRect.
TOOLBOX_API void SetMovieBox(Movie theMovie, const Rect* boxRect);

// ---- Tracks ----

// The index'th track (from 1); null with invalidTrack past the end.
TOOLBOX_API Track GetMovieIndTrack(Movie theMovie, SInt32 index);
// The track with that id; null with invalidTrack when none has it.
TOOLBOX_API Track GetMovieTrack(Movie theMovie, SInt32 trackID);
TOOLBOX_API SInt32 GetTrackID(Track theTrack);
TOOLBOX_API Movie GetTrackMovie(Track theTrack);
TOOLBOX_API Boolean GetTrackEnabled(Track theTrack);
TOOLBOX_API void SetTrackEnabled(Track theTrack, Boolean isEnabled);
// The track's duration in the movie's time scale (the sum of its edits).
TOOLBOX_API TimeValue GetTrackDuration(Track theTrack);
// Width and height as 16.16 numbers.
TOOLBOX_API void GetTrackDimensions(Track theTrack, Fixed* width, Fixed* height);
TOOLBOX_API void GetTrackMatrix(Track theTrack, MatrixRecord* matrix);
TOOLBOX_API SInt16 GetTrackVolume(Track theTrack);
// Number of edits of the track's edit list, and one of them (from 1): its duration in
// the movie's time scale, the media time it starts at (-1: empty) and its rate.
TOOLBOX_API SInt32 GetTrackEditCount(Track theTrack);
TOOLBOX_API OSErr GetTrackEdit(Track theTrack, SInt32 index, TimeValue* duration, TimeValue* mediaTime,
                               Fixed* rate);

// Track references: the index'th (from 1) track referenced with type refType (null when
// there is none or it is not in the movie), how many there are, and adding one.
TOOLBOX_API Track GetTrackReference(Track theTrack, OSType refType, SInt32 index);
TOOLBOX_API SInt32 GetTrackReferenceCount(Track theTrack, OSType refType);
TOOLBOX_API OSErr AddTrackReference(Track theTrack, Track refTrack, OSType refType, SInt32* addedIndex);

// Flags of GetTrackNextInterestingTime.
enum : SInt16 { nextTimeMediaSample = 1 << 0, nextTimeMediaEdit = 1 << 1, nextTimeEdgeOK = 1 << 14 };
// The next time (movie's time scale) after time at which one of the track's samples (flag
// nextTimeMediaSample) or edits begins; with nextTimeEdgeOK a start at time itself
// counts. *interestingTime is -1 when there is none; *interestingDuration, when given, is
// how long the sample found plays (movie's time scale). Only forward rates are searched.
TOOLBOX_API void GetTrackNextInterestingTime(Track theTrack, SInt16 interestingTimeFlags, TimeValue time,
                                             Fixed rate, TimeValue* interestingTime,
                                             TimeValue* interestingDuration);
// Reads the bytes of the samples in [time, time + duration) of the track (duration -1: to
// the end) into memory, so later fetches do not read the source.
TOOLBOX_API OSErr LoadTrackIntoRam(Track theTrack, TimeValue time, TimeValue duration, SInt32 flags);

// ---- Media ----

// The media type and the media handler's name (a length-prefixed string), and its
// manufacturer (0). The names are fixed per media type: "Video Media Handler", "Sound
// Media Handler", "Text Media Handler", "Sprite Media Handler", "Flash Media Handler",
// "QuickTime VR Media Handler", "Panorama Media Handler", "MPEG Media Handler", and
// "Media Handler" for any other type.
TOOLBOX_API void GetMediaHandlerDescription(Media theMedia, OSType* mediaType, unsigned char* creatorName,
                                            OSType* creatorManufacturer);
TOOLBOX_API Track GetMediaTrack(Media theMedia);
// Number of samples of the media.
TOOLBOX_API SInt32 GetMediaSampleCount(Media theMedia);
// The media time and duration of sample number (from 1); -1 past the end.
TOOLBOX_API void SampleNumToMediaTime(Media theMedia, SInt32 logicalSampleNum, TimeValue* sampleTime,
                                      TimeValue* sampleDuration);
// The sample number at media time with its start and duration; 0 when there is none.
TOOLBOX_API void MediaTimeToSampleNum(Media theMedia, TimeValue time, SInt32* sampleNum, TimeValue* sampleTime,
                                      TimeValue* sampleDuration);
// The composition (display) offset of sample number; 0 for media without offsets.
TOOLBOX_API TimeValue GetMediaSampleCompositionOffset(Media theMedia, SInt32 logicalSampleNum);

// Flags of a sample.
enum : SInt16 { mediaSampleNotSync = 1 << 0 };
// Fetches the sample at media time: its bytes into dataOut (resized; maxSizeToGrow 0 means
// no limit, a larger sample answers paramErr), its size, start time, duration, description
// (into sampleDescriptionH, resized) and description index, and its flags. One sample is
// fetched (*numberOfSamples 1). Any out argument may be null.
TOOLBOX_API OSErr GetMediaSample(Media theMedia, Handle dataOut, SInt32 maxSizeToGrow, SInt32* size,
                                 TimeValue time, TimeValue* sampleTime, TimeValue* durationPerSample,
                                 SampleDescriptionHandle sampleDescriptionH, SInt32* sampleDescriptionIndex,
                                 SInt32 maxNumberOfSamples, SInt32* numberOfSamples, SInt16* sampleFlags);
// A new atom container holding the media's properties (sprite and Flash media); an empty
// container for media without any.
TOOLBOX_API OSErr GetMediaPropertyAtom(Media theMedia, QTAtomContainer propertyAtom);
TOOLBOX_API OSErr SetMediaPropertyAtom(Media theMedia, QTAtomContainer propertyAtom);

// ---- User data ----

TOOLBOX_API UserData GetMovieUserData(Movie theMovie);
TOOLBOX_API UserData GetTrackUserData(Track theTrack);
// Number of items of a type.
TOOLBOX_API SInt16 CountUserDataType(UserData theUserData, OSType udType);
// Copies the index'th item of a type into data (resized). Index 0 and 1 both name the
// first item. userDataItemNotFound when there is no such item.
TOOLBOX_API OSErr GetUserDataItem(UserData theUserData, Handle data, OSType udType, SInt32 index);
// Adds an item of a type holding the handle's bytes, after the others.
TOOLBOX_API OSErr AddUserDataItem(UserData theUserData, Handle data, OSType udType);
TOOLBOX_API OSErr RemoveUserDataItem(UserData theUserData, OSType udType, SInt32 index);

// ---- The writer ----

// A new track with the next free id, dimensions and volume; its media comes from
// NewTrackMedia.
TOOLBOX_API Track NewMovieTrack(Movie theMovie, Fixed width, Fixed height, SInt16 trackVolume);
// A new media of a type for a track; its samples are kept in memory until the movie is
// stored. dataRef must be null (the movie's own data).
TOOLBOX_API Media NewTrackMedia(Track theTrack, OSType mediaType, TimeScale timeScale, Handle dataRef,
                                OSType dataRefType);
TOOLBOX_API OSErr BeginMediaEdits(Media theMedia);
TOOLBOX_API OSErr EndMediaEdits(Media theMedia);
// Adds numberOfSamples samples of size / numberOfSamples bytes each from dataIn at
// inOffset, each durationPerSample long, described by sampleDescriptionH (an equal
// description already in the media is reused); *sampleTime is the first one's media time.
TOOLBOX_API OSErr AddMediaSample(Media theMedia, Handle dataIn, SInt32 inOffset, UInt32 size,
                                 TimeValue durationPerSample, SampleDescriptionHandle sampleDescriptionH,
                                 SInt32 numberOfSamples, SInt16 sampleFlags, TimeValue* sampleTime);
// Adds an edit showing [mediaTime, mediaTime + mediaDuration) of the media at trackStart
// (an empty edit fills a gap before it); only edits at the track's end are offered.
TOOLBOX_API OSErr InsertMediaIntoTrack(Track theTrack, TimeValue trackStart, TimeValue mediaTime,
                                       TimeValue mediaDuration, Fixed mediaRate);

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
