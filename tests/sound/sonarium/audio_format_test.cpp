// Audio format analysis: the chunk table, rates, extra header bytes and duration learnt
// from movies made from fixtures' first 32768 bytes, the rulings on malformed
// descriptions, and the position, time and cursor queries.
#include "movie_support.h"
#include "quicktime_format.h"
#include "result_codes.h"
#include "sound_fixtures.h"

#include "quicktime/sound_tracks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using movie_support::GuardedBytes;
using movie_support::MovieFromBytes;
using toolbox::quicktime::SoundStreamFacts;

constexpr unsigned long kHeaderBytes = 32768;
// The header buffer is larger than the header by kExtraHeaderBytes. That spare room takes the
// extra bytes an analysis may ask for so that the first chunk can end on a whole frame.
constexpr unsigned long kHeaderBufferSize = kHeaderBytes + kExtraHeaderBytes;
constexpr unsigned long kBufferSize = 65536;

// Each analysis leaves its result in format and extra, where the tests read it. streamSize is an
// input: Analyze fills it from the file, while a test that passes a crafted movie straight to
// AnalyzeMovie has to set it first.
class AudioFormat : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_EQ(OS_Kernel_Initialize(), 0); }
    static void TearDownTestSuite() { OS_Kernel_Terminate(); }

    // Analyses the movie of a fixture's first headerBytes bytes as a stream of its whole size.
    long Analyze(const char* fixture, Mavo_StreamOption option, unsigned long headerBytes = kHeaderBytes,
                 unsigned long headerBufferSize = kHeaderBufferSize) {
        streamSize = sound_fixtures::FileSize(fixture);
        // A fixture shorter than the header is taken whole, so a large headerBytes such as 1 << 20
        // means the entire file. The header buffer size is raised below when it would be smaller
        // than the header.
        headerBytes = std::min<unsigned long>(headerBytes, streamSize);
        // The bytes live until this method returns, which is after AnalyzeMovie has disposed the
        // movie made from them.
        GuardedBytes bytes(sound_fixtures::FirstBytes(fixture, headerBytes));
        Movie movie = MovieFromBytes(bytes.span());
        // An ASSERT cannot stand here, since Google Test allows it only in functions that return
        // void.
        EXPECT_NE(movie, nullptr) << fixture;
        return AnalyzeMovie(movie, option, headerBytes, std::max(headerBufferSize, headerBytes), kBufferSize);
    }

    // Analyses a movie (disposed afterwards) into a new format.
    long AnalyzeMovie(Movie movie, Mavo_StreamOption option, unsigned long headerBytes,
                      unsigned long headerBufferSize, unsigned long bufferSize) {
        // A fresh format for each call keeps the chunk table and cursors of an earlier analysis
        // out of this one.
        format = std::unique_ptr<CQuickTimeFormat>(new CQuickTimeFormat);
        // Index 1 with these flags picks the first enabled sound track.
        Track track =
            GetMovieIndTrackType(movie, 1, SoundMediaType, movieTrackMediaType | movieTrackEnabledOnly);
        const long result = format->DoAnalyzeMovieTrack(movie, track, option, headerBytes, streamSize,
                                                        headerBufferSize, bufferSize, extra);
        // The movie goes before the test looks at format, so what the tests check has to be held
        // by the format itself.
        DisposeMovie(movie);
        return result;
    }

    // A movie with one sound track made straight from facts, for descriptions no file has.
    static Movie CraftedMovie(const SoundStreamFacts& facts) {
        auto record = std::make_unique<MovieRecord>();
        // The track is built with the record's own time scale and adopted before the record is
        // moved into RegisterMovie, which takes ownership. AnalyzeMovie disposes of the movie
        // later.
        toolbox::quicktime::AdoptTrack(*record, toolbox::quicktime::MakeSoundTrack(facts, record->timeScale));
        return toolbox::quicktime::RegisterMovie(std::move(record));
    }

    // 16-bit stereo linear sound at 44100 Hz whose audio starts at dataOffset.
    static SoundStreamFacts LinearFacts(SInt64 dataOffset) {
        // Two channels of 16 bits make 4-byte frames, and 441000 frames at 44100 Hz last 10
        // seconds. Fields not set here keep their defaults, which the version 1 cases rely on.
        SoundStreamFacts facts;
        facts.format = k16BitBigEndianFormat;
        facts.channels = 2;
        facts.sampleSize = 16;
        facts.sampleRate = 44100;
        facts.dataOffset = dataOffset;
        facts.duration = 441000;
        return facts;
    }

    std::unique_ptr<CQuickTimeFormat> format;
    unsigned long streamSize = 0;
    unsigned long extra = 0;
};

// The rows below fill these fields by position, so a field moved or inserted here shifts the
// meaning of every row.
struct AnalysisCase {
    const char* fixture;
    Mavo_StreamOption option;
    unsigned long dataOffset, firstLength, chunkSize;
    long chunkCount, bytesPerSecond;
    unsigned long extra;
    long generatedFrames; // what the tool was asked to make
};

// Frames are whole packets: bytes per second = rate / samples per packet × bytes per
// frame (689 × 68 for ima4); MP3's = first frame × rate / 1152 (417 × 44100 / 1152).
// Option 2 chunks are half a second of bytes rounded up to whole frames; option 0 chunks
// are the 65536-byte buffer size rounded up to whole frames.
const AnalysisCase kAnalysisCases[] = {
    {"pcm16-stereo.wav", 0, 44, 32724, 65536, 9, 176400, 0, 132300},
    {"pcm16-stereo.wav", 2, 44, 32724, 88200, 7, 176400, 0, 132300},
    {"pcm8-mono.wav", 0, 44, 32724, 65536, 2, 22050, 0, 66150},
    {"pcm8-stereo.aiff", 2, 88, 32680, 22050, 6, 44100, 0, 66150},
    {"pcm8-mono.aiff", 2, 88, 32680, 11025, 5, 22050, 0, 66150},
    {"pcm16-mono.aiff", 0, 88, 32680, 65536, 5, 88200, 0, 132300},
    {"pcm16-stereo.aiff", 2, 88, 32680, 88200, 7, 176400, 0, 132300},
    {"ima4-stereo.aifc", 0, 72, 42908, 65552, 3, 46852, 10212, 132300},
    {"ima4-stereo.aifc", 2, 72, 42908, 23460, 6, 46852, 10212, 132300},
    {"tagged.mp3", 0, 526, 42117, 65886, 2, 15963, 9875, 132300},
    {"tagged.mp3", 2, 526, 42117, 8340, 2, 15963, 9875, 132300},
};

TEST_F(AudioFormat, FirstBytesOfEachFixtureGiveTheChunkTable) {
    for (const AnalysisCase& c : kAnalysisCases) {
        SCOPED_TRACE(std::string(c.fixture) + " option " + std::to_string(c.option));
        // ASSERT ends the whole test at the first row that fails to analyse, because the checks
        // after it read a table that must exist.
        ASSERT_EQ(Analyze(c.fixture, c.option), 0);
        ASSERT_GT(format->fChunkCount, 0);
        EXPECT_EQ(format->fChunkTable[0].offset, c.dataOffset);
        // The first chunk runs from the audio's start to the end of the header plus the extra
        // bytes. For the 16-bit stereo WAV 44 + 32724 = 32768, with no extra. For ima4 72 + 42908
        // = 42980 = 32768 + 10212, and 42908 is 631 frames of 68 bytes.
        EXPECT_EQ(format->fChunkTable[0].length, c.firstLength);
        EXPECT_EQ(format->fChunkSize, c.chunkSize);
        // The first chunk counts too. The 16-bit stereo WAV has 529200 bytes of audio; after the
        // first 32724 there remain 496476, which take 8 chunks of 65536, the last one partly
        // filled, so 9 in all.
        EXPECT_EQ(format->fChunkCount, c.chunkCount);
        EXPECT_EQ(format->fBytesPerSecond, c.bytesPerSecond);
        EXPECT_EQ(extra, c.extra);
        // fRate is a 16.16 fixed-point number, so the shift leaves the whole hertz.
        EXPECT_EQ(format->fSampleRate, static_cast<long>(format->fRate >> 16));
        // The table covers the audio to the stream's end without gaps.
        unsigned long end = c.dataOffset;
        for (long index = 0; index < format->fChunkCount; ++index) {
            // Each chunk has to start where the one before it ended; end carries that position
            // along and finally has to meet the stream size.
            EXPECT_EQ(format->fChunkTable[index].offset, end) << index;
            EXPECT_EQ(format->fChunkTable[index].unused, 0u);
            end += format->fChunkTable[index].length;
        }
        EXPECT_EQ(end, streamSize);
        // The duration counted from the table is within one chunk of what was generated.
        const long chunkFrames =
            static_cast<long>(c.chunkSize / format->fBytesPerFrame * format->fSamplesPerPacket);
        // Dividing first gives whole frames per chunk, then samples. An ima4 chunk of 23460 bytes
        // is 345 frames of 68 bytes, or 345 × 64 = 22080 samples, and the duration may be off by
        // that much.
        EXPECT_LE(std::labs(format->fDuration - c.generatedFrames), chunkFrames) << format->fDuration;
        // At a time scale of 1000 the duration is in milliseconds; the tolerance of 1 covers
        // rounding to a whole unit.
        EXPECT_NEAR(format->GetDuration(1000), 1000.0 * format->fDuration / format->fSampleRate, 1.0);
    }
}

TEST_F(AudioFormat, AWholeStreamInTheHeaderTakesItsDurationFromTheMedia) {
    for (const auto& [fixture, frames] :
         {std::pair{"pcm16-stereo.wav", 132300L}, std::pair{"tagged.mp3", 133632L}}) {
        ASSERT_EQ(Analyze(fixture, kStreamWhole, 1u << 20, 1u << 20), 0) << fixture;
        // With the whole stream at hand the duration is exact instead of within a chunk. The MP3
        // gives 133632 = 116 × 1152, whole frames, which is why it exceeds the 132300 samples
        // generated.
        EXPECT_EQ(format->fDuration, frames) << fixture;
        // All the audio lies in the header, so one chunk covers it and no extra bytes are wanted.
        EXPECT_EQ(format->fChunkCount, 1) << fixture;
        EXPECT_EQ(extra, 0u) << fixture;
    }
}

TEST_F(AudioFormat, HeaderOf32768WithAudioAt45AndFourByteFramesNeeds10237ExtraBytes) {
    streamSize = 1000000;
    ASSERT_EQ(AnalyzeMovie(CraftedMovie(LinearFacts(45)), 0, 32768, kHeaderBufferSize, kBufferSize), 0);
    EXPECT_EQ(extra, 10237u); // 1 byte completes the frame, then 2559 whole frames
    // That is 42960 bytes, or 10740 frames of 4 bytes.
    EXPECT_EQ(format->fChunkTable[0].length, 32768u + 10237 - 45);
    EXPECT_EQ(format->fChunkTable[0].length % 4, 0u);
    // The same from a file: the 16-bit stereo WAV cut one byte short of 32768.
    ASSERT_EQ(Analyze("pcm16-stereo.wav", 0, 32767), 0);
    // The WAV's audio starts at 44, so 32767 - 44 leaves 32723 bytes, just as 32768 - 45 did.
    // Three bytes of a frame are left over and one more completes it.
    EXPECT_EQ(extra, 10237u);
}

TEST_F(AudioFormat, UnusableDescriptionsAndHeadersFailWithNoSoundTrack) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(SoundStreamFacts&);
        unsigned long headerBufferSize;
    };
    // Each row spoils one aspect of a description that otherwise analyses well. The row with only
    // 100 spare bytes keeps the facts unchanged: they need 10237 extra bytes, as the test above
    // shows, and those do not fit.
    const Case cases[] = {
        {"no channels", [](SoundStreamFacts& f) { f.channels = 0; }, kHeaderBufferSize},
        {"zero sample rate", [](SoundStreamFacts& f) { f.sampleRate = 0; }, kHeaderBufferSize},
        {"unknown format", [](SoundStreamFacts& f) { f.format = MakeFourCharCode("zzzz"); },
         kHeaderBufferSize},
        {"version 1 without bytes per frame",
         [](SoundStreamFacts& f) {
             f.version = 1;
             f.samplesPerPacket = 1;
             f.bytesPerPacket = 2;
         },
         kHeaderBufferSize},
        {"version 1 without bytes per packet",
         [](SoundStreamFacts& f) {
             f.version = 1;
             f.samplesPerPacket = 1;
             f.bytesPerFrame = 4;
         },
         kHeaderBufferSize},
        {"version 1 with no samples per packet of an unknown format",
         [](SoundStreamFacts& f) {
             f.version = 1;
             f.format = MakeFourCharCode("zzzz");
             f.bytesPerPacket = 2;
             f.bytesPerFrame = 4;
         },
         kHeaderBufferSize},
        {"a frame the spare bytes cannot complete",
         [](SoundStreamFacts& f) {
             f.version = 1;
             f.compressionID = fixedCompression;
             f.samplesPerPacket = 1;
             f.bytesPerPacket = 15000;
             // The header holds 32768 - 45 = 32723 bytes of audio: one frame of 30000 and 2723
             // bytes of the next. Completing that one would take 27277 more, beyond the spare
             // room.
             f.bytesPerFrame = 30000;
         },
         kHeaderBufferSize},
        {"extra bytes that overrun the header buffer", [](SoundStreamFacts&) {}, kHeaderBytes + 100},
        {"audio starting at the header's end", [](SoundStreamFacts& f) { f.dataOffset = kHeaderBytes; },
         kHeaderBufferSize},
        {"audio starting past the header's end",
         [](SoundStreamFacts& f) { f.dataOffset = kHeaderBytes + 5000; }, kHeaderBufferSize},
    };
    for (const Case& c : cases) {
        // Facts are made anew for each row, so one row's change does not carry over to the next.
        SoundStreamFacts facts = LinearFacts(45);
        c.change(facts);
        streamSize = 1000000;
        EXPECT_EQ(AnalyzeMovie(CraftedMovie(facts), 0, kHeaderBytes, c.headerBufferSize, kBufferSize),
                  Mavo_ErrNoSoundTrack)
            << c.name;
        // A refused description must not leave a request for more header bytes behind.
        EXPECT_EQ(extra, 0u) << c.name;
    }
    // The same for a real file whose first bytes end where its audio starts.
    EXPECT_EQ(Analyze("pcm16-stereo.wav", 0, 44), Mavo_ErrNoSoundTrack);
}

TEST_F(AudioFormat, VersionOneCompressionIdZeroBecomesFixed) {
    SoundStreamFacts facts = LinearFacts(44);
    // compressionID is left unset here. The sizes agree with each other: a packet is 2 bytes for
    // one channel, and two channels make a 4-byte frame.
    facts.version = 1;
    facts.samplesPerPacket = 1;
    facts.bytesPerPacket = 2;
    facts.bytesPerFrame = 4;
    facts.bytesPerSample = 2;
    streamSize = 1000000;
    ASSERT_EQ(AnalyzeMovie(CraftedMovie(facts), 0, kHeaderBytes, kHeaderBufferSize, kBufferSize), 0);
    EXPECT_EQ(format->fCompressionInfo.compressionID, fixedCompression);
    EXPECT_EQ(format->fCompressionInfo.recordSize, 20);
    EXPECT_FALSE(format->IsVariableCompressed());
}

TEST_F(AudioFormat, AChunkTableThatCannotBeHadFailsWithNoMemory) {
    SoundStreamFacts facts = LinearFacts(44);
    // One-byte frames and a buffer size of 1 give chunks of a single byte. After the 32724 bytes
    // in the header, a stream of 0xFFFFFFFF bytes needs 4294934527 further chunks, a table too
    // large to allocate.
    facts.format = k8BitOffsetBinaryFormat;
    facts.channels = 1;
    facts.sampleSize = 8;
    streamSize = 0xFFFFFFFF;
    EXPECT_EQ(AnalyzeMovie(CraftedMovie(facts), 0, kHeaderBytes, kHeaderBufferSize, 1), kEngineNoMemory);
    // After the failure the table pointer is null, so no partly built table can be read.
    EXPECT_EQ(format->fChunkTable, nullptr);
}

TEST_F(AudioFormat, PositionsTimesAndCursors) {
    ASSERT_EQ(Analyze("pcm16-stereo.wav", 0), 0);
    CQuickTimeFormat& f = *format;
    EXPECT_DOUBLE_EQ(f.OffsetToTime(44 + 4 * 44100, 1000), 1000.0);
    // A position inside a frame counts as that frame's start: the 3 odd bytes are dropped. With
    // the sample rate as time scale the answer is a frame number.
    EXPECT_DOUBLE_EQ(f.OffsetToTime(44 + 4 * 44100 + 3, 44100), 44100.0);
    EXPECT_DOUBLE_EQ(f.OffsetToTime(10, 1000), 0.0);
    EXPECT_EQ(f.GetFileOffset_Begin(1000, 1000), 44u + 176400);
    // The end position is the last byte of the 4-byte frame that starts at that time, hence 3 more
    // than the beginning.
    EXPECT_EQ(f.GetFileOffset_End(1000, 1000), 44u + 176400 + 3);
    // Times before zero are held at the start of the audio, as positions before it were above.
    EXPECT_EQ(f.GetFileOffset_Begin(-5, 1000), 44u);
    EXPECT_EQ(f.GetBestBufferSize(0), 65536u);
    EXPECT_EQ(f.BytesToFrame(4096), 1024u);

    unsigned long offset = 0, length = 0;
    short last = -1;
    // Inside the current chunk: that chunk; just past it: the next; past the last: none.
    ASSERT_EQ(f.GetAudioChunkInfo(kReadCursor, 100, offset, length, last), 0);
    EXPECT_EQ(offset, 44u);
    EXPECT_EQ(length, 32724u);
    EXPECT_EQ(last, 0);
    // Chunk 0 covers 44 to 32767, so 32768 is the first byte of chunk 1 and the read cursor moves
    // on.
    ASSERT_EQ(f.GetAudioChunkInfo(kReadCursor, 32768, offset, length, last), 0);
    EXPECT_EQ(offset, 32768u);
    EXPECT_EQ(length, 65536u);
    EXPECT_EQ(f.fCursors[kPlayCursor], 0); // the cursors move apart
    EXPECT_EQ(f.MoveToChunkInfo(kReadCursor, streamSize - 1), 0);
    ASSERT_EQ(f.GetAudioChunkInfo(kReadCursor, streamSize - 1, offset, length, last), 0);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(offset + length, streamSize);
    // The stream size is one past the last byte. The result 1 means no chunk is left, and for
    // MoveToChunkInfo the cursor then rests at fChunkCount, one past the last index.
    EXPECT_EQ(f.GetAudioChunkInfo(kReadCursor, streamSize, offset, length, last), 1);
    EXPECT_EQ(f.MoveToChunkInfo(kPlayCursor, streamSize), 1);
    EXPECT_EQ(f.fCursors[kPlayCursor], f.fChunkCount);
    f.GoToBeginning(kPlayCursor);
    EXPECT_EQ(f.MoveToChunkInfo(kPlayCursor, 32768 + 65536), 0);
    // The chunks start at 44, 32768 and 98304, so 32768 + 65536 is the first byte of chunk 2.
    EXPECT_EQ(f.fCursors[kPlayCursor], 2);

    // An item at offset 1000 of a media archive: positions shift, times do not.
    f.fStartOffset = 1000;
    EXPECT_DOUBLE_EQ(f.OffsetToTime(1000 + 44 + 4 * 44100, 1000), 1000.0);
    // Half a second is 22050 frames, or 88200 bytes.
    EXPECT_EQ(f.GetFileOffset_Begin(500, 1000), 1000u + 44 + 88200);
    f.GoToBeginning(kReadCursor);
    // Position 1000 is the item's start, 44 bytes before its audio, and is still answered with the
    // first chunk.
    ASSERT_EQ(f.GetAudioChunkInfo(kReadCursor, 1000, offset, length, last), 0);
    EXPECT_EQ(offset, 1044u);
}

TEST_F(AudioFormat, VariableFormatsAnswerNoTimesAndTheDataStart) {
    ASSERT_EQ(Analyze("tagged.mp3", 0), 0);
    EXPECT_TRUE(format->IsVariableCompressed());
    // 30000 lies well inside the audio, yet gives 0, since with variable compression a byte
    // position does not fix a time.
    EXPECT_DOUBLE_EQ(format->OffsetToTime(30000, 1000), 0.0);
    EXPECT_EQ(format->GetFileOffset_Begin(1500, 1000), 526u);
    // The largest signed 32-bit value stands for an end without limit, so a range from begin to
    // end covers all the audio.
    EXPECT_EQ(format->GetFileOffset_End(1500, 1000), 0x7FFFFFFFu);
}

} // namespace
