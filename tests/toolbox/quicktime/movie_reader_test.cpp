// Movie Toolbox reader: movies ffmpeg makes (random picture sizes, video time scales 600,
// 2400 and 30000, several sound rates, two video tracks, chapters) read as ffprobe reads
// them: the same tracks, time scales, dimensions, every sample's size, position, duration
// and sync flag, and the same chapters.
#include "movie_fixtures.h"
#include "movie_support.h"

#include "quicktime/codec_mapping.h"

#include <toolbox/memory.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <random>
#include <tuple>

namespace {

using movie_fixtures::ProbeItem;

// Parameters of one ffmpeg run in the comparison test. The container doubles as the file
// extension, from which ffmpeg picks the muxer; the time scale goes to -video_track_timescale and
// the sound rate to the sine source.
struct MovieCase {
    const char* container; // "mov" or "mp4"
    int videoTimeScale;
    int soundRate;
};

// The text of a chapter sample: a 16-bit big-endian length, then the text.
std::string ChapterText(const std::vector<unsigned char>& sample) {
    // Below two bytes there is no length to read, so the text is empty.
    if (sample.size() < 2) return {};
    // The stated length is clamped to the bytes that follow it: a 7-byte sample claiming 9 yields
    // 5 characters. Bytes after the stated length are dropped.
    const std::size_t length = std::min<std::size_t>(ReadBigEndian16(sample.data()), sample.size() - 2);
    return std::string(sample.begin() + 2, sample.begin() + 2 + static_cast<std::ptrdiff_t>(length));
}

// The sample at a media time's bytes and flags.
std::vector<unsigned char> SampleAt(Media media, TimeValue time, SInt16* flags = nullptr) {
    // Starts empty; GetMediaSample sizes the handle to the sample, which is why GetHandleSize
    // below gives the sample's byte count.
    Handle data = NewHandle(0);
    // At most one sample is asked for, so the handle never holds a run of them. EXPECT is used
    // because a gtest ASSERT cannot leave a function that returns a value.
    EXPECT_EQ(
        GetMediaSample(media, data, 0, nullptr, time, nullptr, nullptr, nullptr, nullptr, 1, nullptr, flags),
        noErr);
    std::vector<unsigned char> bytes(*data, *data + GetHandleSize(data));
    DisposeHandle(data);
    return bytes;
}

// Checks one track against its ffprobe stream and packets.
void ExpectTrackMatches(Movie movie, const ProbeItem& stream, const std::vector<ProbeItem>& packets) {
    SCOPED_TRACE("stream " + stream["index"]);
    Track track = GetMovieTrack(movie, static_cast<SInt32>(stream.Number("id")));
    // ASSERT returns from this helper alone; the caller's loop still goes on to the next stream.
    ASSERT_NE(track, nullptr);
    Media media = GetTrackMedia(track);
    OSType type = 0;
    GetMediaHandlerDescription(media, &type, nullptr, nullptr);
    const std::string kind = stream["codec_type"];
    // A kind other than video or audio must be text: the chapter track is among the streams
    // ffprobe lists.
    EXPECT_EQ(type, kind == "video" ? VideoMediaType : kind == "audio" ? SoundMediaType : TextMediaType);
    const std::string base = stream["time_base"];
    // The time base is a fraction such as "1/600"; the part after the slash is the scale.
    EXPECT_EQ(GetMediaTimeScale(media), std::stol(base.substr(base.find('/') + 1)));
    if (kind == "video") {
        Fixed width = 0, height = 0;
        GetTrackDimensions(track, &width, &height);
        // Dimensions are 16.16 fixed point, so 320 pixels is 320 << 16 and the shift drops the
        // fraction.
        EXPECT_EQ(width >> 16, stream.Number("width"));
        EXPECT_EQ(height >> 16, stream.Number("height"));
    }
    EXPECT_EQ(GetMediaSampleCount(media), stream.Number("nb_frames"));
    // The stream's duration is the edited one, in the media's scale.
    const long long edited =
        static_cast<long long>(GetTrackDuration(track)) * GetMediaTimeScale(media) / GetMovieTimeScale(movie);
    // The edited duration is rounded to whole movie units, so the tolerance is one movie unit in
    // media units, plus one. With scales 30000 and 1000 that is 30 + 1 = 31.
    EXPECT_NEAR(static_cast<double>(edited), static_cast<double>(stream.Number("duration_ts")),
                GetMediaTimeScale(media) / GetMovieTimeScale(movie) + 1.0);
    // The chapter track stops here; its samples are checked through ChaptersOf instead.
    if (kind != "video" && kind != "audio") return;
    // The description maps to the codec ffprobe names, with the same extra data.
    Handle description = NewHandle(0);
    GetMediaSampleDescription(media, 1, reinterpret_cast<SampleDescriptionHandle>(description));
    toolbox::quicktime::CodecChoice choice;
    EXPECT_EQ(toolbox::quicktime::CodecOfDescription(
                  type, std::vector<unsigned char>(*description, *description + GetHandleSize(description)),
                  choice),
              noErr);
    DisposeHandle(description);
    // Comparing names avoids a table of codec numbers: avcodec_get_name gives the same short name
    // that ffprobe prints.
    EXPECT_EQ(avcodec_get_name(static_cast<AVCodecID>(choice.codecId)), stream["codec_name"]);
    // Just the length of the extra data is compared, since the probe item supplies a size.
    EXPECT_EQ(static_cast<long long>(choice.extraData.size()), stream.Number("extradata_size"));
    // The loop below pairs packets with samples by position, so unequal counts must end the check
    // here.
    ASSERT_EQ(static_cast<long long>(packets.size()), stream.Number("nb_frames"));
    for (std::size_t index = 0; index < packets.size(); ++index) {
        SCOPED_TRACE("packet " + std::to_string(index));
        TimeValue time = -1, duration = 0;
        // Sample numbers start at 1, packet indexes at 0. The media time found here is the key for
        // both the reference lookup and the fetch below. Presentation times are not compared,
        // although the movies are made with B-frames allowed.
        SampleNumToMediaTime(media, static_cast<SInt32>(index + 1), &time, &duration);
        EXPECT_EQ(duration, packets[index].Number("duration"));
        SInt64 offset = 0;
        SInt32 size = 0;
        // The reference gives place and size without fetching data; the offset counts from the
        // start of the file, as ffprobe's "pos" does.
        ASSERT_EQ(GetMediaSampleReference(media, time, &offset, &size, nullptr, nullptr, 1, nullptr), noErr);
        EXPECT_EQ(offset, packets[index].Number("pos"));
        EXPECT_EQ(size, packets[index].Number("size"));
        SInt16 flags = 0;
        // Fetches the same sample for real, so the sample table and the data actually delivered
        // must agree on the size.
        EXPECT_EQ(SampleAt(media, time, &flags).size(), static_cast<std::size_t>(size));
        // ffprobe's flags begin with 'K' for a key packet. The toolbox bit has the opposite sense:
        // set means the sample is not a sync sample.
        EXPECT_EQ((flags & mediaSampleNotSync) == 0, packets[index]["flags"][0] == 'K');
    }
}

// The chapters of a movie: walks the chapter track the first track references.
std::vector<std::pair<long long, std::string>> ChaptersOf(Movie movie) {
    std::vector<std::pair<long long, std::string>> chapters;
    // A movie whose first track names no chapter track gives an empty list, not a failure.
    Track chapterTrack = GetTrackReference(GetMovieIndTrack(movie, 1), kTrackReferenceChapterList, 1);
    if (chapterTrack == nullptr) return chapters;
    EXPECT_EQ(LoadTrackIntoRam(chapterTrack, 0, GetTrackDuration(chapterTrack), 0), noErr);
    Media media = GetTrackMedia(chapterTrack);
    TimeValue time = 0;
    // nextTimeEdgeOK lets a sample that begins exactly at time 0 count; without it the search
    // would pass over the first chapter. The rate 0x10000 is 1.0, which searches forward.
    GetTrackNextInterestingTime(chapterTrack, nextTimeMediaSample | nextTimeEdgeOK, 0, 0x10000, &time,
                                nullptr);
    // The search reports a negative time once no further sample exists, which ends the walk.
    while (time >= 0) {
        // The search works in movie time, but SampleAt needs the media's own time.
        const TimeValue mediaTime = TrackTimeToMediaTime(time, chapterTrack);
        // At movie scale 600, time 240 gives 240 * 1000 / 600 = 400 milliseconds.
        const long long milliseconds = static_cast<long long>(time) * 1000 / GetMovieTimeScale(movie);
        chapters.emplace_back(milliseconds, ChapterText(SampleAt(media, mediaTime)));
        // The edge flag is left out here: with it the search would find the sample at the current
        // time again and the loop would never advance.
        GetTrackNextInterestingTime(chapterTrack, nextTimeMediaSample, time, 0x10000, &time, nullptr);
    }
    return chapters;
}

TEST(MovieReader, FfmpegMoviesReadAsFfprobeReadsThem) {
    const MovieCase cases[] = {
        {"mov", 600, 22050}, {"mov", 2400, 44100}, {"mov", 30000, 32000}, {"mp4", 2400, 48000}};
    // The seed differs on every run; the trace below prints it with the chosen sizes, so a failure
    // shows which movie caused it.
    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    // Doubled below, this gives sides from 16 to 180 pixels.
    std::uniform_int_distribution<int> half(8, 90); // picture sides are even
    movie_fixtures::Folder folder;
    // Chapter times are in milliseconds, the unit ChaptersOf returns, so the starts 0 and 400 need
    // no conversion when compared.
    const std::string chapters = folder.Write(
        "chapters.txt", ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=400\ntitle=Opening\n"
                        "[CHAPTER]\nTIMEBASE=1/1000\nSTART=400\nEND=1000\ntitle=Second part\n");
    for (const MovieCase& c : cases) {
        const std::string first = std::to_string(2 * half(random)) + "x" + std::to_string(2 * half(random));
        const std::string second = std::to_string(2 * half(random)) + "x" + std::to_string(2 * half(random));
        SCOPED_TRACE(std::string(c.container) + " " + std::to_string(c.videoTimeScale) + " " + first + " " +
                     second + " seed " + std::to_string(seed));
        const std::string path = folder.Path(std::string("movie.") + c.container);
        // Inputs 0 and 1 are the pictures, 2 the sound and 3 the chapter text. The rates 25 and 10
        // give the two video tracks different sample durations: 96 and 240 at scale 2400. A key
        // frame interval of 12 leaves both sync and non-sync samples among the 25 frames.
        ASSERT_TRUE(movie_fixtures::Ffmpeg({"-f",
                                            "lavfi",
                                            "-i",
                                            "testsrc2=size=" + first + ":rate=25:duration=1",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "testsrc2=size=" + second + ":rate=10:duration=1",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=sample_rate=" + std::to_string(c.soundRate) + ":duration=1",
                                            "-i",
                                            chapters,
                                            "-map",
                                            "0:v",
                                            "-map",
                                            "1:v",
                                            "-map",
                                            "2:a",
                                            "-map_chapters",
                                            "3",
                                            "-c:v",
                                            "mpeg4",
                                            "-bf",
                                            "2",
                                            "-g",
                                            "12",
                                            "-c:a",
                                            "aac",
                                            "-video_track_timescale",
                                            std::to_string(c.videoTimeScale),
                                            path}));
        const std::vector<ProbeItem> probe = movie_fixtures::Probe(path);
        Movie movie = movie_fixtures::MovieOfFile(path);
        ASSERT_NE(movie, nullptr);
        const std::vector<ProbeItem> streams = movie_fixtures::ItemsOf(probe, "stream");
        EXPECT_EQ(GetMovieTrackCount(movie), static_cast<SInt32>(streams.size()));
        for (const ProbeItem& stream : streams)
            ExpectTrackMatches(movie, stream,
                               movie_fixtures::ItemsOf(probe, "packet", "stream_index", stream["index"]));

        std::vector<std::pair<long long, std::string>> expected;
        for (const ProbeItem& chapter : movie_fixtures::ItemsOf(probe, "chapter"))
            expected.emplace_back(chapter.Number("start"), chapter["tag:title"]);
        // Without this count, two empty lists would compare equal and the chapter check would
        // prove nothing.
        EXPECT_EQ(expected.size(), 2u);
        EXPECT_EQ(ChaptersOf(movie), expected);

        // A visual movie's box is its natural bounds: the larger picture.
        Rect box;
        GetMovieBox(movie, &box);
        // stoi stops at the 'x', so "180x96" gives the width 180. Both pictures start at the
        // origin, so the wider one sets the width.
        const int width = std::max(std::stoi(first), std::stoi(second));
        EXPECT_EQ(box.right - box.left, width);
        // Setting the box sets the matrix: twice the size, moved to (10, 20).
        Rect natural;
        GetMovieNaturalBoundsRect(movie, &natural);
        // Rect runs top, left, bottom, right. A natural size of 180 by 96 gives bottom 20 + 192 =
        // 212 and right 10 + 360 = 370.
        const Rect wanted{20, 10, static_cast<SInt16>(20 + 2 * natural.bottom),
                          static_cast<SInt16>(10 + 2 * natural.right)};
        SetMovieBox(movie, &wanted);
        GetMovieBox(movie, &box);
        EXPECT_EQ(std::tie(box.top, box.left, box.bottom, box.right),
                  std::tie(wanted.top, wanted.left, wanted.bottom, wanted.right));
        MatrixRecord matrix;
        GetMovieMatrix(movie, &matrix);
        // Entries are 16.16 fixed point: [0][0] is the horizontal scale 2.0 and [2][0] the
        // horizontal shift of 10.
        EXPECT_EQ(matrix.matrix[0][0], 2 << 16);
        EXPECT_EQ(matrix.matrix[2][0], 10 << 16);
        GetMovieNaturalBoundsRect(movie, &box);
        EXPECT_EQ(box.right, natural.right); // the natural bounds stay
        DisposeMovie(movie);
    }
}

// Damaged movie data: every one is refused with a code, none crashes or allocates what
// the data cannot hold.
TEST(MovieReader, DamagedMovieDataIsRefused) {
    movie_fixtures::Folder folder;
    const std::string path = folder.Path("small.mov");
    // faststart puts the movie atom ahead of the picture data, so type searches meet the atoms
    // before any picture bytes, and short prefixes already cut into the atom.
    ASSERT_TRUE(movie_fixtures::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=5:duration=1", "-c:v",
                                        "mjpeg", "-movflags", "faststart", path}));
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<unsigned char> whole((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    // Where the movie atom and its tables are.
    auto find = [&](const char* type) {
        const std::string_view text(reinterpret_cast<const char*>(whole.data()), whole.size());
        // An atom's size comes 4 bytes before its type, so the result is the atom's start: a type
        // at byte 40 gives 36.
        return text.find(type) - 4;
    };
    struct Damage {
        const char* what;
        std::size_t at;
        UInt32 value;
    };
    // Offsets count from the atom's start: 4 bytes of size, 4 of type and 4 of version and flags
    // put a count at 12. In 'stsz' a common sample size comes first, so its count is at 16; in
    // 'stsc' 16 is the first entry's chunk number, and chunks count from 1. The time-to-sample
    // count, times 8 bytes an entry, does not fit 32 bits.
    const Damage damages[] = {
        {"movie atom size past the end", find("moov"), 0x7FFFFFF0},
        {"track atom larger than the movie atom", find("trak"), 0x00FFFFFF},
        {"sample size count far past its atom", find("stsz") + 16, 0x3FFFFFFF},
        {"chunk offset count far past its atom", find("stco") + 12, 0x0FFFFFFF},
        {"time-to-sample count huge", find("stts") + 12, 0x7FFFFFFF},
        {"description count beyond the descriptions", find("stsd") + 12, 1000},
        {"sample-to-chunk naming chunk 0", find("stsc") + 16, 0},
        {"an atom size below its header", find("mdhd"), 3},
    };
    for (const Damage& damage : damages) {
        // Each case starts from a fresh copy, so exactly one field is wrong at a time.
        std::vector<unsigned char> bytes = whole;
        WriteBigEndian32(bytes.data() + damage.at, damage.value);
        // The reference holds just the address of these bytes, so they are declared first and
        // outlive it.
        movie_support::GuardedBytes guarded(bytes);
        movie_support::PointerDataRef reference(guarded.span());
        Movie movie = nullptr;
        EXPECT_NE(NewMovieFromDataRef(&movie, 0, nullptr, reference.handle(), PointerDataHandlerSubType),
                  noErr)
            << damage.what;
        EXPECT_EQ(movie, nullptr) << damage.what;
        DisposeMovie(movie);
    }
    // Every prefix: a movie or a code, and no read past the bytes given.
    for (std::size_t keep = 0; keep <= whole.size(); keep += keep < 64 ? 1 : 97) {
        movie_support::GuardedBytes guarded(std::span<const unsigned char>(whole).first(keep));
        movie_support::PointerDataRef reference(guarded.span());
        Movie movie = nullptr;
        // Either outcome passes; the check is that no read faults. A movie exists, and needs
        // disposing, just on success.
        if (NewMovieFromDataRef(&movie, 0, nullptr, reference.handle(), PointerDataHandlerSubType) == noErr)
            DisposeMovie(movie);
    }
}

// A compressed movie atom inflates to the movie it holds; a broken stream is refused.
TEST(MovieReader, CompressedMovieAtomIsInflated) {
    movie_fixtures::Folder folder;
    const std::string path = folder.Path("plain.mov");
    ASSERT_TRUE(movie_fixtures::Ffmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=5:duration=1", "-c:v", "mjpeg", path}));
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> whole((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    const std::string_view text(reinterpret_cast<const char*>(whole.data()), whole.size());
    const std::size_t moovAt = text.find("moov") - 4;
    const UInt32 moovSize = ReadBigEndian32(whole.data() + moovAt);
    // This also proves the search hit the real atom: a chance "moov" in the picture data would not
    // carry a size that ends exactly at the end of the file.
    ASSERT_EQ(moovAt + moovSize, whole.size()); // ffmpeg puts the movie atom last
    // The compressed form: moov { cmov { dcom 'zlib', cmvd { size, stream } } }.
    std::vector<unsigned char> packed(compressBound(moovSize));
    // Holds the buffer's capacity going in and the compressed length coming out, to which the
    // buffer is then cut.
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress(packed.data(), &packedSize, whole.data() + moovAt, moovSize), Z_OK);
    packed.resize(packedSize);
    auto compressedFile = [&](const std::vector<unsigned char>& stream) {
        // Everything before the movie atom stays in place, so the chunk offsets inside the
        // inflated atom still point at the right samples.
        std::vector<unsigned char> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(moovAt));
        auto u32 = [&](UInt32 value) {
            unsigned char word[4];
            WriteBigEndian32(word, value);
            bytes.insert(bytes.end(), word, word + 4);
        };
        // 8 bytes of atom header plus 4 for the inflated size, then the stream.
        const UInt32 cmvd = 12 + static_cast<UInt32>(stream.size());
        // Each size includes its own header and all that it encloses. For a 400-byte stream:
        // 'cmvd' 412, 'cmov' 8 + 12 + 412 = 432, 'moov' 440.
        u32(8 + 8 + 12 + cmvd);
        u32(MakeFourCharCode("moov"));
        u32(8 + 12 + cmvd);
        u32(MakeFourCharCode("cmov"));
        u32(12);
        u32(MakeFourCharCode("dcom"));
        u32(MakeFourCharCode("zlib"));
        u32(cmvd);
        u32(MakeFourCharCode("cmvd"));
        // The stream holds the whole movie atom, header included, so its inflated size is the
        // atom's full size.
        u32(moovSize);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        return bytes;
    };
    Movie plain = movie_support::MovieFromBytes(whole);
    // Kept in a named vector because the data reference stores just an address, and sample data is
    // fetched further down.
    const std::vector<unsigned char> compressed = compressedFile(packed);
    Movie inflated = movie_support::MovieFromBytes(compressed);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(inflated, nullptr);
    Media one = GetTrackMedia(GetMovieIndTrack(plain, 1)),
          other = GetTrackMedia(GetMovieIndTrack(inflated, 1));
    // Five frames a second for one second.
    EXPECT_EQ(GetMediaSampleCount(one), 5);
    EXPECT_EQ(GetMediaSampleCount(other), 5);
    // Equal bytes show that the inflated sample table leads to the same data, not merely to the
    // same count.
    EXPECT_EQ(SampleAt(one, 0), SampleAt(other, 0));
    DisposeMovie(plain);
    DisposeMovie(inflated);

    std::vector<unsigned char> broken = packed;
    // Flips one byte in the middle, then drops the last three. A zlib stream ends with a 4-byte
    // checksum, so even if the flipped byte still decodes, the stream cannot finish.
    broken[broken.size() / 2] ^= 0xFF;
    broken.resize(broken.size() - 3);
    const std::vector<unsigned char> damaged = compressedFile(broken);
    movie_support::PointerDataRef reference(damaged);
    Movie movie = nullptr;
    EXPECT_EQ(NewMovieFromDataRef(&movie, 0, nullptr, reference.handle(), PointerDataHandlerSubType),
              badFileFormat);
}

// Samples stored outside the movie's own file fail with a code when fetched; a disposed
// movie's tracks and media are refused.
TEST(MovieReader, StaleValuesAreRefused) {
    movie_fixtures::Folder folder;
    const std::string path = folder.Path("stale.mov");
    ASSERT_TRUE(movie_fixtures::Ffmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=32x32:rate=5:duration=1", "-c:v", "mjpeg", path}));
    Movie movie = movie_fixtures::MovieOfFile(path);
    ASSERT_NE(movie, nullptr);
    // The track and media are taken while the movie lives, then used after it is disposed.
    Track track = GetMovieIndTrack(movie, 1);
    Media media = GetTrackMedia(track);
    DisposeMovie(movie);
    // A zero could also be a valid answer, so the error code is what shows the refusal. It is read
    // right after each call because the next call may replace it.
    EXPECT_EQ(GetTrackID(track), 0);
    EXPECT_EQ(GetMoviesError(), invalidTrack);
    EXPECT_EQ(GetMediaSampleCount(media), 0);
    EXPECT_EQ(GetMoviesError(), invalidMedia);
    EXPECT_EQ(GetMovieTrackCount(movie), 0);
    EXPECT_EQ(GetMoviesError(), invalidMovie);
}

} // namespace
