// Movie Toolbox and Component Manager: movies with one sound track made from the first
// 32768 bytes of sound files that sox, lame and ffmpeg make at test time.
#include "movie_support.h"
#include "sound_fixtures.h"

#include <toolbox/sound.h>

#include <gtest/gtest.h>

namespace {

using movie_support::GuardedBytes;
using movie_support::MovieFromBytes;
using movie_support::PointerDataRef;
using movie_support::SoundDescriptionOf;

// Shorter than every stream in the table below. The 16-bit stereo WAV, for one, is 44 + 132300 × 4
// = 529244 bytes, so its full duration can only come from the header.
constexpr std::size_t kHeaderBytes = 32768;

// What a fixture's first bytes must give (see the table in sound_importers.h).
struct ImportCase {
    const char* fixture;
    // Four bytes that may include NULs, as in "ms\0\x11", so it is indexed byte by byte and not
    // handled as a C string.
    const char* format;
    SInt16 version, compressionID, channels, sampleSize;
    // 16.16 fixed point, with the whole hertz in the upper half: 0xAC44 is 44100 and 0x5622 is
    // 22050.
    UnsignedFixed rate;
    // A packet belongs to one channel and a frame to all of them: stereo ima4 has 34 × 2 = 68. For
    // MP3 the frame is 417 bytes and the packet is half of that rounded up, 209.
    SInt32 samplesPerPacket, bytesPerPacket, bytesPerFrame; // version 1 only
    SInt64 dataOffset;
    // For PCM, one sample frame across all channels; for packed formats, a whole compressed frame,
    // such as 68 bytes of stereo ima4.
    SInt32 firstSampleSize;
    TimeValue duration;        // media duration in sample frames
    bool littleEndian = false; // the description ends in a 'wave' extension saying so
    SInt32 storedExtensions = 0; // bytes of extension atoms a movie file's description carries
};

// Durations: sox writes exactly rate × 3 frames; ima4 counts whole 64-frame packets; the
// tagged MP3's Info frame counts 116 frames of 1152 (lame's delay and padding included);
// the bare MP3 has no Info frame, so its length is the 79 frames whose headers lie in
// the bytes given.
const ImportCase kImportCases[] = {
    {"pcm8-mono.aiff", "twos", 0, 0, 1, 8, 0x56220000, 0, 0, 0, 88, 1, 66150},
    {"pcm8-stereo.aiff", "twos", 0, 0, 2, 8, 0x56220000, 0, 0, 0, 88, 2, 66150},
    {"pcm16-mono.aiff", "twos", 0, 0, 1, 16, 0xAC440000, 0, 0, 0, 88, 2, 132300},
    {"pcm16-stereo.aiff", "twos", 0, 0, 2, 16, 0xAC440000, 0, 0, 0, 88, 4, 132300},
    {"pcm8-mono.wav", "raw ", 0, 0, 1, 8, 0x56220000, 0, 0, 0, 44, 1, 66150},
    {"pcm8-stereo.wav", "raw ", 0, 0, 2, 8, 0x56220000, 0, 0, 0, 44, 2, 66150},
    {"pcm16-mono.wav", "sowt", 0, 0, 1, 16, 0xAC440000, 0, 0, 0, 44, 2, 132300},
    {"pcm16-stereo.wav", "sowt", 0, 0, 2, 16, 0xAC440000, 0, 0, 0, 44, 4, 132300},
    {"ima4-stereo.aifc", "ima4", 1, -1, 2, 16, 0xAC440000, 64, 34, 68, 72, 68, 132352},
    {"ima4-mono.aifc", "ima4", 1, -1, 1, 16, 0xAC440000, 64, 34, 34, 72, 34, 132352},
    {"ulaw-stereo.aifc", "ulaw", 0, -1, 2, 16, 0xAC440000, 0, 0, 0, 72, 2, 132300},
    {"alaw-stereo.aifc", "alaw", 0, -1, 2, 16, 0xAC440000, 0, 0, 0, 72, 2, 132300},
    {"sowt-stereo.aifc", "sowt", 0, 0, 2, 16, 0xAC440000, 0, 0, 0, 72, 4, 132300},
    {"tagged.mp3", ".mp3", 1, -2, 2, 16, 0xAC440000, 1152, 209, 417, 526, 417, 116 * 1152},
    {"bare.mp3", ".mp3", 1, -2, 2, 16, 0xAC440000, 1152, 209, 417, 0, 417, 79 * 1152},
    // A movie's description is kept whole: ffmpeg stores a 24-byte channel layout ('chan').
    {"sound.mov", "twos", 0, 0, 2, 16, 0xAC440000, 0, 0, 0, 686, 4, 132300, false, 24},
    // WAV's other encodings: sox writes 24- and 32-bit integers in an extensible format
    // chunk, floats with a fact chunk, ADPCM in blocks of 256 bytes a channel (IMA, 505
    // samples) or 1024 (MS, 2036 samples).
    {"pcm24-stereo.wav", "in24", 1, 0, 2, 24, 0xAC440000, 1, 3, 6, 80, 6, 132300, true},
    {"pcm32-mono.wav", "in32", 1, 0, 1, 32, 0xAC440000, 1, 4, 4, 80, 4, 132300, true},
    {"float32-mono.wav", "fl32", 1, 0, 1, 32, 0xAC440000, 1, 4, 4, 58, 4, 132300, true},
    {"float64-stereo.wav", "fl64", 1, 0, 2, 64, 0xAC440000, 1, 8, 16, 58, 16, 132300, true},
    {"ima-adpcm-stereo.wav", "ms\0\x11", 1, -1, 2, 16, 0xAC440000, 505, 256, 512, 60, 512, 132300},
    {"ms-adpcm-mono.wav", "ms\0\x02", 1, -1, 1, 16, 0xAC440000, 2036, 1024, 1024, 90, 1024, 132300},
};

// The 'wave' extension of the description of track's first sample: its atoms' bytes.
std::vector<unsigned char> WaveExtensionOf(Track track) {
    // Starts empty, and GetMediaSampleDescription fills it with a copy that this function must
    // dispose.
    Handle description = NewHandle(0);
    GetMediaSampleDescription(GetTrackMedia(track), 1,
                              reinterpret_cast<SampleDescriptionHandle>(description));
    Handle extension = nullptr;
    std::vector<unsigned char> atoms;
    // Any error leaves atoms empty, which is how the caller sees that there is no 'wave'
    // extension. The bytes are copied out before the extension's own handle is disposed.
    if (GetSoundDescriptionExtension(reinterpret_cast<SoundDescriptionHandle>(description), &extension,
                                     siDecompressionParams) == noErr) {
        atoms.assign(*extension, *extension + GetHandleSize(extension));
        DisposeHandle(extension);
    }
    DisposeHandle(description);
    return atoms;
}

TEST(SoundImport, FirstBytesOfEachFixtureGiveTheTablesValues) {
    for (const ImportCase& c : kImportCases) {
        // Names the fixture in every failure below, as the checks themselves print only numbers. A
        // failed ASSERT still ends the whole test, so later fixtures are not tried.
        SCOPED_TRACE(c.fixture);
        GuardedBytes bytes(sound_fixtures::FirstBytes(c.fixture, kHeaderBytes));
        Movie movie = MovieFromBytes(bytes.span());
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(GetMovieTrackCount(movie), 1);
        // With these flags the index counts enabled sound tracks only, so a track that was added
        // but left disabled would give null here.
        Track track =
            GetMovieIndTrackType(movie, 1, SoundMediaType, movieTrackMediaType | movieTrackEnabledOnly);
        ASSERT_NE(track, nullptr);
        Media media = GetTrackMedia(track);
        EXPECT_EQ(GetMediaSampleDescriptionCount(media), 1);

        // Read in the version 1 layout for both versions; the packet fields are compared further
        // down for version 1 only.
        const SoundDescriptionV1 description = SoundDescriptionOf(track);
        // Four bytes, NULs included ('ms', 0, 0x11).
        const OSType format = OSType{std::uint8_t(c.format[0])} << 24 |
                              OSType{std::uint8_t(c.format[1])} << 16 |
                              OSType{std::uint8_t(c.format[2])} << 8 | std::uint8_t(c.format[3]);
        EXPECT_EQ(description.dataFormat, format);
        // A little-endian description ends in 'wave' ('frma' format, 'enda' 1, terminator).
        const std::vector<unsigned char> wave = WaveExtensionOf(track);
        // Version 0 takes 36 bytes and version 1 four more 32-bit fields, 36 + 16 = 52. The 'wave'
        // atom adds an 8-byte header and 30 bytes of content, so the 24-bit WAV comes to 52 + 38 =
        // 90, and the movie file to 36 + 24 = 60.
        EXPECT_EQ(description.descSize,
                  (c.version == 1 ? 52 : 36) + (c.littleEndian ? 38 : 0) + c.storedExtensions);
        if (c.littleEndian) {
            // Three atoms, each led by its own size: 12 + 10 + 8 = 30 bytes. The header of 'wave'
            // itself is not part of what WaveExtensionOf returns.
            const std::vector<unsigned char> expected{
                0,           0,           0, 12, 'f', 'r', 'm', 'a', c.format[0], c.format[1],
                c.format[2], c.format[3], 0, 0,  0,   10,  'e', 'n', 'd',         'a',
                0,           1,           0, 0,  0,   8,   0,   0,   0,           0};
            EXPECT_EQ(wave, expected);
        } else {
            // Holds for sound.mov too: its extra 24 bytes are a 'chan' atom, and the search is by
            // type.
            EXPECT_TRUE(wave.empty());
        }
        EXPECT_EQ(description.version, c.version);
        EXPECT_EQ(description.compressionID, c.compressionID);
        EXPECT_EQ(description.numChannels, c.channels);
        EXPECT_EQ(description.sampleSize, c.sampleSize);
        EXPECT_EQ(description.sampleRate, c.rate);
        if (c.version == 1) {
            EXPECT_EQ(description.samplesPerPacket, c.samplesPerPacket);
            EXPECT_EQ(description.bytesPerPacket, c.bytesPerPacket);
            EXPECT_EQ(description.bytesPerFrame, c.bytesPerFrame);
            // Packets of one sample hold plain PCM, so the width follows from the sample size: 24
            // / 8 = 3. Compressed packets give the width of a decoded 16-bit sample, 2.
            EXPECT_EQ(description.bytesPerSample, c.samplesPerPacket == 1 ? c.sampleSize / 8 : 2);
        }

        // The time scale is the whole part of the rate, so one unit of media time is one sample
        // frame and durations can be compared as frame counts.
        EXPECT_EQ(GetMediaTimeScale(media), static_cast<TimeScale>(c.rate >> 16));
        EXPECT_EQ(GetMediaDuration(media), c.duration);
        const TimeValue start = TrackTimeToMediaTime(0, track);
        EXPECT_EQ(start, 0);
        // Values that no case expects, so an output left unwritten fails the test. Zero would not
        // do for the offset, since bare.mp3 starts at 0.
        SInt64 dataOffset = -1;
        SInt32 size = -1, descriptionIndex = 0;
        ASSERT_EQ(
            GetMediaSampleReference(media, start, &dataOffset, &size, nullptr, &descriptionIndex, 1, nullptr),
            noErr);
        EXPECT_EQ(dataOffset, c.dataOffset);
        EXPECT_EQ(size, c.firstSampleSize);
        EXPECT_EQ(descriptionIndex, 1);
        DisposeMovie(movie);
    }
}

// A rate above 65535 Hz cannot be a 16.16 rate: the WAV and AIFF importers refuse it with
// the Sound Manager's code for an invalid rate, and add no track.
TEST(SoundImport, RatesBeyondASixteenSixteenRateAreRefusedByTheirCode) {
    // 96000 needs 17 bits, one more than the whole part of a 16.16 number has; cut to 16 bits it
    // would turn into 96000 - 65536 = 30464.
    for (const auto& [fixture, subtype] :
         {std::pair{"pcm16-96k.wav", "WAVE"}, std::pair{"pcm16-96k.aiff", "AIFF"}}) {
        SCOPED_TRACE(fixture);
        GuardedBytes bytes(sound_fixtures::FirstBytes(fixture, kHeaderBytes));
        PointerDataRef reference(bytes.span());
        // Type and subtype select the importer; the zeros leave manufacturer and flags open.
        ComponentDescription looking{MovieImportType, MakeFourCharCode(subtype), 0, 0, 0};
        // The importer is opened directly because MovieFromBytes only tells a movie from null,
        // while MovieImportDataRef returns the error code to compare.
        ComponentInstance importer = OpenComponent(FindNextComponent(nullptr, &looking));
        ASSERT_NE(importer, nullptr);
        Movie movie = NewMovie(newMovieActive);
        EXPECT_EQ(MovieImportDataRef(importer, reference.handle(), PointerDataHandlerSubType, movie, nullptr,
                                     nullptr, 0, nullptr, 0, nullptr),
                  siInvalidSampleRate);
        EXPECT_EQ(GetMovieTrackCount(movie), 0);
        CloseComponent(importer);
        DisposeMovie(movie);
        // The same bytes must also fail by the ordinary route, not just through a chosen importer.
        EXPECT_EQ(MovieFromBytes(bytes.span()), nullptr);
    }
}

TEST(SoundImport, SampleReferencesFollowTheSampleTable) {
    GuardedBytes pcm(sound_fixtures::FirstBytes("pcm16-stereo.wav", kHeaderBytes));
    Movie movie = MovieFromBytes(pcm.span());
    ASSERT_NE(movie, nullptr);
    Track track = GetMovieIndTrackType(movie, 1, SoundMediaType, movieTrackMediaType);
    Media media = GetTrackMedia(track);
    SInt64 offset = 0;
    SInt32 count = 0;
    TimeValue sampleTime = -1;
    // The table describes the whole stream, also past the bytes it was read from.
    ASSERT_EQ(GetMediaSampleReference(media, 100000, &offset, nullptr, &sampleTime, nullptr, 10, &count),
              noErr);
    // Frame 100000 lies at byte 400044, far beyond the 32768 given, so the position has to be
    // computed from the table and not found in the data.
    EXPECT_EQ(offset, 44 + 100000 * 4);
    EXPECT_EQ(sampleTime, 100000);
    // Ten samples were allowed and all ten are returned, since equal-sized frames follow one
    // another.
    EXPECT_EQ(count, 10);
    // The duration is an exclusive end: the last frame is 132299, and asking for 132300 is already
    // an error.
    EXPECT_EQ(GetMediaSampleReference(media, 132300, &offset, nullptr, nullptr, nullptr, 1, nullptr),
              invalidTime);
    EXPECT_EQ(GetMovieTimeScale(movie), 600);
    // Movie time has its own scale: 3 seconds × 600 = 1800, against 132300 in the media.
    EXPECT_EQ(GetMovieDuration(movie), 1800);
    // 600 movie units are one second, or 44100 frames. The movie's end, 1800, maps to no media
    // time and gives -1.
    EXPECT_EQ(TrackTimeToMediaTime(600, track), 44100);
    EXPECT_EQ(TrackTimeToMediaTime(1800, track), -1);
    DisposeMovie(movie);

    // MP3 frames vary in size: the table has a run per stretch of equal frames.
    GuardedBytes mp3(sound_fixtures::FirstBytes("tagged.mp3", kHeaderBytes));
    movie = MovieFromBytes(mp3.span());
    ASSERT_NE(movie, nullptr);
    media = GetTrackMedia(GetMovieIndTrackType(movie, 1, SoundMediaType, movieTrackMediaType));
    SInt32 size = 0;
    // Time 1152 is the start of the second MP3 frame. The first begins at 526 and takes 417 bytes,
    // which puts the second at 943.
    ASSERT_EQ(GetMediaSampleReference(media, 1152, &offset, &size, &sampleTime, nullptr, 1, nullptr), noErr);
    EXPECT_EQ(offset, 526 + 417);
    EXPECT_EQ(sampleTime, 1152);
    // At 128 kbit/s a frame averages 144 × 128000 / 44100 = 417.96 bytes, so the encoder pads some
    // frames by one byte to 418.
    EXPECT_TRUE(size == 417 || size == 418) << size;
    DisposeMovie(movie);
}

// Cut points of the first bytes that leave out the description or the audio's start.
struct CutCase {
    const char* fixture;
    // Number of leading bytes handed over; the rest of the file is withheld.
    std::size_t keep;
    const char* why;
};

TEST(SoundImport, HeaderWithoutDescriptionOrAudioStartMakesNoMovie) {
    // Each cut falls just inside a structure the importer needs. In the WAV the data chunk header
    // spans bytes 36 to 44, so 40 bytes hold its name but not its size. In the tagged MP3 the
    // first audio frame starts at 526, so 528 bytes hold two of the four header bytes.
    const CutCase cases[] = {
        {"pcm16-stereo.aiff", 12, "the FORM header alone"},
        {"pcm16-stereo.aiff", 60, "COMM cut short"},
        {"pcm16-stereo.aiff", 80, "SSND header cut before its offset field"},
        {"pcm16-stereo.wav", 20, "fmt chunk cut short"},
        {"pcm16-stereo.wav", 40, "data chunk header cut short"},
        {"ima4-stereo.aifc", 64, "SSND header cut short"},
        {"tagged.mp3", 300, "inside the ID3v2 tag"},
        {"tagged.mp3", 528, "first audio frame header cut short"},
        {"bare.mp3", 3, "frame header cut short"},
        {"sound.mov", 400, "movie atom cut short"},
    };
    for (const CutCase& c : cases) {
        GuardedBytes bytes(sound_fixtures::FirstBytes(c.fixture, c.keep));
        Movie movie = MovieFromBytes(bytes.span());
        EXPECT_EQ(movie, nullptr) << c.fixture << ": " << c.why;
        // When the case passes, this receives null; if a movie was made against expectation, it is
        // released.
        DisposeMovie(movie);
    }
}

TEST(SoundImport, HeaderEndingWhereTheAudioStartsStillMakesAMovie) {
    for (const auto& [fixture, dataOffset] :
         {std::pair{"pcm16-stereo.aiff", 88}, std::pair{"pcm16-stereo.wav", 44}}) {
        // dataOffset doubles as the byte count, so the headers are complete and not one byte of
        // audio follows. This is the shortest input that must still work, the counterpart of the
        // cuts tested above.
        GuardedBytes bytes(sound_fixtures::FirstBytes(fixture, dataOffset));
        Movie movie = MovieFromBytes(bytes.span());
        ASSERT_NE(movie, nullptr) << fixture;
        SInt64 offset = 0;
        Media media = GetTrackMedia(GetMovieIndTrackType(movie, 1, SoundMediaType, movieTrackMediaType));
        // Answered from the sample table, so the missing audio does not matter.
        EXPECT_EQ(GetMediaSampleReference(media, 0, &offset, nullptr, nullptr, nullptr, 1, nullptr), noErr);
        EXPECT_EQ(offset, dataOffset) << fixture;
        DisposeMovie(movie);
    }
}

TEST(SoundImport, EveryPrefixIsReadWithinItsBytes) {
    // Each prefix ends at a guard page: a read past the bytes given would fault.
    for (const char* fixture :
         {"pcm8-mono.aiff", "pcm16-stereo.wav", "ima4-stereo.aifc", "tagged.mp3", "sound.mov"}) {
        // 1200 bytes reach past the start of the audio in all five fixtures; the furthest is 686
        // in sound.mov.
        const std::vector<unsigned char> whole = sound_fixtures::FirstBytes(fixture, 1200);
        // Every length from 0 to 100 is tried, where small headers end, then every 37th: 137, 174
        // and on to 1173.
        for (std::size_t keep = 0; keep <= whole.size(); keep += keep < 100 ? 1 : 37) {
            GuardedBytes bytes(std::span<const unsigned char>(whole).first(keep));
            // The result is not checked, because short prefixes give null and longer ones a movie;
            // what counts is that reading them does not fault.
            DisposeMovie(MovieFromBytes(bytes.span()));
        }
    }
}

TEST(NewMovieFromDataRef, TakesMovieDataOnly) {
    GuardedBytes sound(sound_fixtures::FirstBytes("pcm16-stereo.aiff", kHeaderBytes));
    PointerDataRef reference(sound.span());
    // Deliberately wrong starting values here and in id: the failing call has to overwrite both
    // with null and 0.
    Movie movie = reinterpret_cast<Movie>(1);
    SInt16 id = 5;
    // The bytes are a valid AIFF that MovieFromBytes accepts, yet this call takes only data that
    // is already a movie.
    EXPECT_EQ(NewMovieFromDataRef(&movie, newMovieActive, &id, reference.handle(), PointerDataHandlerSubType),
              noMovieFound);
    EXPECT_EQ(movie, nullptr);
    EXPECT_EQ(id, 0);
    // The data reference is good and only its type is unsupported, so the type alone decides the
    // error.
    EXPECT_EQ(NewMovieFromDataRef(&movie, 0, nullptr, reference.handle(), MakeFourCharCode("hndl")),
              badDataRefType);
    // Four bytes cannot hold the address and length that a pointer data reference consists of.
    Handle tooSmall = NewHandle(4);
    EXPECT_EQ(NewMovieFromDataRef(&movie, 0, nullptr, tooSmall, PointerDataHandlerSubType),
              couldNotResolveDataRef);
    DisposeHandle(tooSmall);
}

TEST(SoundImporterComponents, AreFoundByTypeManufacturerAndFlags) {
    for (UInt32 flag : {UInt32{canMovieImportHandles}, UInt32{canMovieImportDataReferences}}) {
        // The flag is passed both as value and as mask, so a component matches only if it has that
        // bit set. The subtype is left at 0 to count importers of every format.
        ComponentDescription looking{MovieImportType, 0, kSoundImporterManufacturer, flag, flag};
        EXPECT_EQ(CountComponents(&looking), 3);
    }
    ComponentDescription wave{MovieImportType, MakeFourCharCode("WAVE"), 0, 0, 0};
    Component found = FindNextComponent(nullptr, &wave);
    ASSERT_NE(found, nullptr);
    // Continuing the search after the first match must find nothing, which shows that WAVE has
    // exactly one importer.
    EXPECT_EQ(FindNextComponent(found, &wave), nullptr);
    ComponentDescription info;
    ASSERT_EQ(GetComponentInfo(found, &info), noErr);
    EXPECT_EQ(info.componentManufacturer, kSoundImporterManufacturer);
    EXPECT_EQ(info.componentFlags,
              canMovieImportHandles | canMovieImportDataReferences | hasMovieImportMIMEList);

    ComponentDescription otherMaker{MovieImportType, 0, MakeFourCharCode("appl"), 0, 0};
    EXPECT_EQ(FindNextComponent(nullptr, &otherMaker), nullptr);
    // Bit 20 is required by the mask and none of the importers sets it, so the flags must be
    // compared even when everything else is left open.
    ComponentDescription missingFlag{MovieImportType, 0, 0, 1u << 20, 1u << 20};
    EXPECT_EQ(FindNextComponent(nullptr, &missingFlag), nullptr);
    // The address of a local variable is not a registered component. The search has to give null
    // and not start over from the beginning, which would find the WAVE importer.
    EXPECT_EQ(FindNextComponent(reinterpret_cast<Component>(&info), &wave), nullptr);
}

TEST(SoundImporterComponents, ClosedOrForgedInstancesAndStaleMoviesAreRefused) {
    ComponentDescription wave{MovieImportType, MakeFourCharCode("WAVE"), 0, 0, 0};
    ComponentInstance importer = OpenComponent(FindNextComponent(nullptr, &wave));
    ASSERT_NE(importer, nullptr);
    EXPECT_EQ(CloseComponent(importer), noErr);
    // The instance is remembered as closed, so a second close is an error and not a second
    // release.
    EXPECT_EQ(CloseComponent(importer), badComponentInstance);
    EXPECT_EQ(OpenComponent(nullptr), nullptr);

    GuardedBytes bytes(sound_fixtures::FirstBytes("pcm16-stereo.wav", kHeaderBytes));
    PointerDataRef reference(bytes.span());
    Movie movie = NewMovie(newMovieActive);
    // Uses the closed instance on purpose. The same movie then serves the next two imports, so
    // each refusal must leave it usable.
    EXPECT_EQ(MovieImportDataRef(importer, reference.handle(), PointerDataHandlerSubType, movie, nullptr,
                                 nullptr, 0, nullptr, 0, nullptr),
              badComponentInstance);

    // An importer given another format's bytes leaves the movie as it was.
    ComponentDescription aiff{MovieImportType, MakeFourCharCode("AIFF"), 0, 0, 0};
    importer = OpenComponent(FindNextComponent(nullptr, &aiff));
    // A made-up track that the failed import must replace with null.
    Track used = reinterpret_cast<Track>(1);
    EXPECT_EQ(MovieImportDataRef(importer, reference.handle(), PointerDataHandlerSubType, movie, nullptr,
                                 &used, 0, nullptr, 0, nullptr),
              badFileFormat);
    EXPECT_EQ(used, nullptr);
    EXPECT_EQ(GetMovieTrackCount(movie), 0);
    CloseComponent(importer);

    importer = OpenComponent(FindNextComponent(nullptr, &wave));
    TimeValue added = 0;
    // The right importer now succeeds on the movie that two failed calls have passed through.
    ASSERT_EQ(MovieImportDataRef(importer, reference.handle(), PointerDataHandlerSubType, movie, nullptr,
                                 &used, 0, &added, 0, nullptr),
              noErr);
    CloseComponent(importer);
    // In the movie's time scale of 600, so 3 seconds are 1800.
    EXPECT_EQ(added, 1800);
    // Fetched while the movie is alive, so that a media handle is at hand to go stale with it. The
    // track remains valid although its importer is closed.
    Media media = GetTrackMedia(used);
    ASSERT_NE(media, nullptr);
    DisposeMovie(movie);
    // Disposing the movie ends its track and media as well. These getters have no error result:
    // they return null or 0 and leave the reason in GetMoviesError, which is read before the next
    // call can change it.
    EXPECT_EQ(GetTrackMedia(used), nullptr);
    EXPECT_EQ(GetMoviesError(), invalidTrack);
    EXPECT_EQ(GetMediaDuration(media), 0);
    EXPECT_EQ(GetMoviesError(), invalidMedia);
    EXPECT_EQ(GetMovieTrackCount(movie), 0);
    EXPECT_EQ(GetMoviesError(), invalidMovie);
}

TEST(SoundDescriptionExtension, FindsAnAppendedAtomByType) {
    // A version 1 description followed by a 'wave' atom of 4 data bytes.
    SoundDescriptionV1 description;
    description.version = 1;
    // The size has to include the appended atom: 4 bytes of size, 4 of type and 4 of data, 12 in
    // all.
    description.descSize = sizeof description + 12;
    std::vector<unsigned char> bytes(sizeof description + 12);
    std::memcpy(bytes.data(), &description, sizeof description);
    // The atom's fields are written big-endian, unlike the description, which is copied as it lies
    // in memory.
    WriteBigEndian32(bytes.data() + sizeof description, 12);
    WriteBigEndian32(bytes.data() + sizeof description + 4, siDecompressionParams);
    std::memcpy(bytes.data() + sizeof description + 8, "frma", 4);
    Handle handle = nullptr;
    // Makes a copy, so the damage done to the atom later has to go into the handle and not into
    // bytes.
    ASSERT_EQ(PtrToHand(bytes.data(), &handle, static_cast<Size>(bytes.size())), noErr);
    auto soundHandle = reinterpret_cast<SoundDescriptionHandle>(handle);

    Handle extension = nullptr;
    ASSERT_EQ(GetSoundDescriptionExtension(soundHandle, &extension, siDecompressionParams), noErr);
    ASSERT_NE(extension, nullptr);
    // Only the data is returned: 12 bytes less the 8 of size and type.
    EXPECT_EQ(GetHandleSize(extension), 4);
    EXPECT_EQ(std::memcmp(*extension, "frma", 4), 0);
    DisposeHandle(extension);
    // extension still holds the disposed handle at this point, so the failed search must also
    // reset it to null.
    EXPECT_EQ(GetSoundDescriptionExtension(soundHandle, &extension, MakeFourCharCode("esds")),
              soundExtensionNotFound);
    EXPECT_EQ(extension, nullptr);

    // An atom claiming more bytes than the description holds is not read.
    WriteBigEndian32(reinterpret_cast<unsigned char*>(*handle) + sizeof description, 400);
    // The atom now claims 400 bytes where 12 remain. It counts as not found and is not cut down to
    // what is there.
    EXPECT_EQ(GetSoundDescriptionExtension(soundHandle, &extension, siDecompressionParams),
              soundExtensionNotFound);
    DisposeHandle(handle);
}

} // namespace
