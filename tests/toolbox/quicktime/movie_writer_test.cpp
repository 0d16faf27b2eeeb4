// Movie Toolbox writer: a movie built with video and sound samples copied from an ffmpeg
// movie, a chapter track two tracks reference, sprite and Flash samples with media
// properties and a track name, stored in a movie file, reads back equal; ffprobe reads its
// video and sound with the same packets; flattened at offset 4096 inside a larger file it
// reads back through NewMovieFromDataFork after the fork is closed.
#include "movie_fixtures.h"

#include <toolbox/atom_containers.h>
#include <toolbox/files.h>
#include <toolbox/memory.h>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using movie_fixtures::ProbeItem;

// A handle holding bytes.
Handle HandleOf(std::span<const unsigned char> bytes) {
    // PtrToHand allocates the handle and copies the bytes, so the source may be a temporary. The
    // caller owns the handle and disposes it.
    Handle handle = nullptr;
    PtrToHand(bytes.data(), &handle, static_cast<Size>(bytes.size()));
    return handle;
}

// Every sample of a media: bytes, duration, flags and description.
struct Sample {
    std::vector<unsigned char> bytes;
    TimeValue duration = 0;
    SInt16 flags = 0;
    std::vector<unsigned char> description;
    // Compares all four members, the vectors by content. No start time is kept: it follows from
    // the durations of the samples before.
    bool operator==(const Sample&) const = default;
};

std::vector<Sample> SamplesOf(Media media) {
    std::vector<Sample> samples;
    // Sample numbers start at 1, so the count itself is a valid number.
    for (SInt32 number = 1; number <= GetMediaSampleCount(media); ++number) {
        TimeValue time = 0;
        Sample sample;
        // Turns the number into the media time that GetMediaSample needs, and fills in the
        // duration on the way.
        SampleNumToMediaTime(media, number, &time, &sample.duration);
        // Both start empty and are sized by the fetch; their bytes are copied into the Sample
        // before they are disposed.
        Handle data = NewHandle(0), description = NewHandle(0);
        EXPECT_EQ(GetMediaSample(media, data, 0, nullptr, time, nullptr, nullptr,
                                 reinterpret_cast<SampleDescriptionHandle>(description), nullptr, 1, nullptr,
                                 &sample.flags),
                  noErr);
        sample.bytes.assign(*data, *data + GetHandleSize(data));
        sample.description.assign(*description, *description + GetHandleSize(description));
        DisposeHandle(data);
        DisposeHandle(description);
        samples.push_back(std::move(sample));
    }
    return samples;
}

// Adds samples to a new track of a movie; answers the track.
Track AddTrack(Movie movie, OSType type, TimeScale scale, Fixed width, Fixed height,
               const std::vector<Sample>& samples) {
    // Volume is 8.8 fixed point: 0x100 is 1.0 for sound, and other tracks get 0.
    Track track = NewMovieTrack(movie, width, height, type == SoundMediaType ? 0x100 : 0);
    Media media = NewTrackMedia(track, type, scale, nullptr, 0);
    // Samples may be added just between BeginMediaEdits and EndMediaEdits.
    EXPECT_EQ(BeginMediaEdits(media), noErr);
    TimeValue total = 0;
    for (const Sample& sample : samples) {
        Handle data = HandleOf(sample.bytes), description = HandleOf(sample.description);
        // One sample per call, so the duration is that of this sample alone.
        EXPECT_EQ(AddMediaSample(media, data, 0, static_cast<UInt32>(sample.bytes.size()), sample.duration,
                                 reinterpret_cast<SampleDescriptionHandle>(description), 1, sample.flags,
                                 nullptr),
                  noErr);
        total += sample.duration;
        DisposeHandle(data);
        DisposeHandle(description);
    }
    EXPECT_EQ(EndMediaEdits(media), noErr);
    // Adding samples fills the media but leaves the track empty; this insertion gives the track
    // its duration. The total is in the media's scale, so ten samples of 60 at scale 600 make 600,
    // one second. The rate 0x10000 is 1.0.
    EXPECT_EQ(InsertMediaIntoTrack(track, 0, 0, total, 0x10000), noErr);
    return track;
}

// A description of a format with no fields of its own beyond the common ones.
std::vector<unsigned char> PlainDescription(const char* format) {
    // The 16 bytes are the size, the format, six zero bytes and the data reference index, which
    // counts from 1 and is set at byte 14.
    std::vector<unsigned char> bytes(16, 0);
    WriteBigEndian32(bytes.data(), 16);
    WriteBigEndian32(bytes.data() + 4, MakeFourCharCode(format));
    WriteBigEndian16(bytes.data() + 14, 1);
    return bytes;
}

// A chapter sample: 16-bit length, text.
std::vector<unsigned char> ChapterSample(const std::string& text) {
    std::vector<unsigned char> bytes(2);
    // The length must fit 16 bits. "Start" becomes 00 05 and five characters, 7 bytes in all.
    WriteBigEndian16(bytes.data(), static_cast<UInt16>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// A media property container with the has-actions atom (type 105, one byte 1).
std::vector<unsigned char> PropertiesWithActions() {
    QTAtomContainer container = nullptr;
    QTNewAtomContainer(&container);
    const unsigned char yes = 1;
    // Index 0 appends the atom after its siblings, here as the sole child with ID 1. The
    // const_cast serves a parameter type that lacks const.
    QTInsertChild(container, kParentAtomIsContainer, 105, 1, 0, 1, const_cast<unsigned char*>(&yes), nullptr);
    // A container is an ordinary handle, so its bytes can be copied out whole and put into another
    // handle later.
    std::vector<unsigned char> bytes(*container, *container + GetHandleSize(container));
    QTDisposeAtomContainer(container);
    return bytes;
}

// Everything a read-back must keep, track by track.
struct TrackView {
    SInt32 id;
    OSType type;
    TimeScale scale;
    Fixed width, height;
    Boolean enabled;
    TimeValue duration;
    // IDs, not Track values, because a track read back is a different object while its ID must
    // stay the same.
    std::vector<SInt32> chapterIds;
    std::vector<unsigned char> name, properties;
    std::vector<Sample> samples;
    // Leaves comparison to the members, so a field added here is checked in each read-back at
    // once.
    bool operator==(const TrackView&) const = default;
};

std::vector<TrackView> ViewOf(Movie movie) {
    std::vector<TrackView> views;
    for (SInt32 index = 1; index <= GetMovieTrackCount(movie); ++index) {
        Track track = GetMovieIndTrack(movie, index);
        Media media = GetTrackMedia(track);
        // Zeroed first, so a field that a failed call leaves unset does not hold a random value.
        TrackView view{};
        view.id = GetTrackID(track);
        GetMediaHandlerDescription(media, &view.type, nullptr, nullptr);
        view.scale = GetMediaTimeScale(media);
        GetTrackDimensions(track, &view.width, &view.height);
        view.enabled = GetTrackEnabled(track);
        view.duration = GetTrackDuration(track);
        for (SInt32 ref = 1; ref <= GetTrackReferenceCount(track, kTrackReferenceChapterList); ++ref)
            view.chapterIds.push_back(GetTrackID(GetTrackReference(track, kTrackReferenceChapterList, ref)));
        Handle name = NewHandle(0);
        // A track without a name is no error; its view keeps an empty name.
        if (GetUserDataItem(GetTrackUserData(track), name, kUserDataName, 1) == noErr)
            view.name.assign(*name, *name + GetHandleSize(name));
        DisposeHandle(name);
        QTAtomContainer properties = NewHandle(0);
        // Must succeed for tracks that were given no properties as well, such as the video and
        // sound tracks of Build.
        EXPECT_EQ(GetMediaPropertyAtom(media, properties), noErr);
        view.properties.assign(*properties, *properties + GetHandleSize(properties));
        DisposeHandle(properties);
        view.samples = SamplesOf(media);
        views.push_back(std::move(view));
    }
    return views;
}

// Fixture for the writer tests. SetUp makes a source movie with ffmpeg and copies its video and
// sound samples into memory; Build assembles a new movie from them. gtest creates a new fixture
// for each test, so each has its own folder and source file.
class MovieWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        source_ = folder_.Path("source.mov");
        ASSERT_TRUE(
            movie_fixtures::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=96x64:rate=10:duration=1", "-f",
                                    "lavfi", "-i", "sine=sample_rate=22050:duration=1", "-c:v", "mpeg4", "-g",
                                    "4", "-c:a", "aac", "-video_track_timescale", "600", source_}));
        Movie movie = movie_fixtures::MovieOfFile(source_);
        ASSERT_NE(movie, nullptr);
        // Tracks are picked by media type, so the order in which ffmpeg wrote them does not
        // matter.
        video_ =
            SamplesOf(GetTrackMedia(GetMovieIndTrackType(movie, 1, VideoMediaType, movieTrackMediaType)));
        sound_ =
            SamplesOf(GetTrackMedia(GetMovieIndTrackType(movie, 1, SoundMediaType, movieTrackMediaType)));
        // The samples are held as plain bytes by now, so they outlast the source movie.
        DisposeMovie(movie);
        // With no samples, the later comparisons would pass without checking anything.
        ASSERT_FALSE(video_.empty());
        ASSERT_FALSE(sound_.empty());
    }

    // The movie the tests write: video, sound, chapters referenced by both, sprite, Flash.
    Movie Build() {
        Movie movie = NewMovie(newMovieActive);
        // Size and scale repeat those of the ffmpeg command: the copied durations count units of
        // 1/600 second, so another scale would change the timing. The sound scale 22050 matches
        // the sine source for the same reason.
        Track video = AddTrack(movie, VideoMediaType, 600, 96 << 16, 64 << 16, video_);
        Track sound = AddTrack(movie, SoundMediaType, 22050, 0, 0, sound_);
        // Two chapters of 300 units at scale 600, half a second each.
        Track chapters = AddTrack(movie, TextMediaType, 600, 0, 0,
                                  {Sample{ChapterSample("Start"), 300, 0, PlainDescription("text")},
                                   Sample{ChapterSample("Later"), 300, 0, PlainDescription("text")}});
        // Disabled so that the chapter text is not presented as a track of its own; the references
        // below still lead to it. It also gives the views a disabled track to preserve.
        SetTrackEnabled(chapters, false);
        EXPECT_EQ(AddTrackReference(video, chapters, kTrackReferenceChapterList, nullptr), noErr);
        EXPECT_EQ(AddTrackReference(sound, chapters, kTrackReferenceChapterList, nullptr), noErr);
        for (OSType type : {SpriteMediaType, FlashMediaType}) {
            Track track = AddTrack(
                movie, type, 600, 96 << 16, 64 << 16,
                {Sample{
                    {1, 2, 3, 4, 5}, 600, 0, PlainDescription(type == SpriteMediaType ? "sprt" : "flsh")}});
            // The temporary vector lives until the end of this statement, long enough for HandleOf
            // to copy it.
            Handle properties = HandleOf(PropertiesWithActions());
            EXPECT_EQ(SetMediaPropertyAtom(GetTrackMedia(track), properties), noErr);
            DisposeHandle(properties);
        }
        const std::string name = "Main picture";
        Handle text = HandleOf({reinterpret_cast<const unsigned char*>(name.data()), name.size()});
        // Just the video track gets a name, so the views cover tracks with and without one.
        EXPECT_EQ(AddUserDataItem(GetTrackUserData(video), text, kUserDataName), noErr);
        DisposeHandle(text);
        return movie;
    }

    movie_fixtures::Folder folder_;
    std::string source_;
    std::vector<Sample> video_, sound_;
};

TEST_F(MovieWriter, StoredMovieReadsBackEqualAndFfprobeAgrees) {
    Movie movie = Build();
    const std::vector<TrackView> built = ViewOf(movie);
    // Stops here on another count, since the next lines index into the list.
    ASSERT_EQ(built.size(), 5u);
    // The chapter track is the third one made, and so has ID 3.
    EXPECT_EQ(built[0].chapterIds, std::vector<SInt32>{3});
    EXPECT_EQ(built[1].chapterIds, std::vector<SInt32>{3});

    const std::string path = folder_.Path("written.mov");
    const FSSpec location = movie_fixtures::LocationOf(path);
    SInt16 refNum = 0;
    // Replaces an existing file and creates no movie of its own, hence the null movie pointer; the
    // movie comes from Build.
    ASSERT_EQ(CreateMovieFile(&location, 0, 0, createMovieFileDeleteCurFile | createMovieFileDontCreateMovie,
                              &refNum, nullptr),
              noErr);
    ASSERT_EQ(AddMovieResource(movie, refNum, nullptr, nullptr), noErr);
    // Closed before reading, so the read-back works from what reached the file.
    ASSERT_EQ(CloseMovieFile(refNum), noErr);

    Movie readBack = movie_fixtures::MovieOfFile(path);
    ASSERT_NE(readBack, nullptr);
    // Compared with the view taken before the write, so a change that writing made to the movie in
    // memory cannot hide a loss.
    EXPECT_TRUE(ViewOf(readBack) == built);
    DisposeMovie(readBack);

    // ffprobe sees the video and sound with the source's packets (sizes and key flags).
    const std::vector<ProbeItem> source = movie_fixtures::Probe(source_),
                                 written = movie_fixtures::Probe(path);
    for (const char* kind : {"video", "audio"}) {
        auto packets = [&](const std::vector<ProbeItem>& items) {
            std::vector<std::pair<long long, char>> rows;
            // Size and key flag identify the packets; file positions are left out because the two
            // files are laid out differently.
            for (const ProbeItem& packet : movie_fixtures::ItemsOf(items, "packet", "codec_type", kind))
                rows.emplace_back(packet.Number("size"), packet["flags"][0]);
            return rows;
        };
        // Guards against two empty lists comparing equal.
        EXPECT_FALSE(packets(source).empty());
        EXPECT_EQ(packets(written), packets(source)) << kind;
    }
    DisposeMovie(movie);
}

TEST_F(MovieWriter, FlattenedIntoAForkAtAnOffsetReadsBackAfterTheForkCloses) {
    Movie movie = Build();
    const std::vector<TrackView> built = ViewOf(movie);
    // Filler for the first 4096 bytes, so the movie starts away from offset 0 and its sample
    // offsets must take that into account.
    const std::string path = folder_.Write("archive.bin", std::string(4096, 'x'));
    FSRef reference;
    ASSERT_EQ(toolbox::files::MakeRefFromPath(path, reference), noErr);
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&reference, 0, nullptr, fsRdWrPerm, &fork), noErr);
    // A limit of 100 bytes is too small and must be refused. The next call repeats the write with
    // a large limit, so the refusal must leave the movie and fork usable.
    EXPECT_EQ(PutMovieIntoDataFork(movie, fork, 4096, 100), movieTooLarge);
    ASSERT_EQ(PutMovieIntoDataFork(movie, fork, 4096, 0x7FFFFFFF), noErr);
    SInt64 size = 0;
    FSGetForkSize(fork, &size);
    const std::string tail = "trailing bytes of another item";
    // Placed right after the movie, so the reader cannot take the end of the file for the end of
    // the movie.
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, size, tail.size(), tail.data(), nullptr), noErr);
    ASSERT_EQ(FSCloseFork(fork), noErr);
    // The original goes before the read-back, which therefore cannot lean on its data.
    DisposeMovie(movie);

    ASSERT_EQ(FSOpenFork(&reference, 0, nullptr, fsRdPerm, &fork), noErr);
    Movie placed = nullptr;
    // Offset 4000 lies inside the filler, where no atom begins.
    EXPECT_EQ(NewMovieFromDataFork(&placed, fork, 4000, 0, nullptr), noMovieFound);
    ASSERT_EQ(NewMovieFromDataFork(&placed, fork, 4096, newMovieActive, nullptr), noErr);
    // The fork is closed before ViewOf fetches samples, so the movie must reach its data without
    // the caller's fork.
    ASSERT_EQ(FSCloseFork(fork), noErr);
    EXPECT_TRUE(ViewOf(placed) == built);

    // Written again in place (its data is already in that file): only the movie atom.
    ASSERT_EQ(FSOpenFork(&reference, 0, nullptr, fsRdWrPerm, &fork), noErr);
    FSGetForkSize(fork, &size);
    std::vector<unsigned char> atom(8);
    // The first four of these bytes are the size of the atom at 4096. Used as the limit below,
    // they allow no more than that atom's space.
    ASSERT_EQ(FSReadFork(fork, fsFromStart, 4096, 8, atom.data(), nullptr), noErr);
    EXPECT_EQ(PutMovieIntoDataFork(placed, fork, 4096, ReadBigEndian32(atom.data())), noErr);
    SInt64 after = 0;
    FSGetForkSize(fork, &after);
    // An unchanged size shows that no sample data was appended a second time and that the fork was
    // not cut short.
    EXPECT_EQ(after, size);
    FSCloseFork(fork);
    DisposeMovie(placed);
}

TEST_F(MovieWriter, VRMovieKeepsItsTypeAndAPlainMovieHasNone) {
    Movie movie = NewMovie(newMovieActive);
    // These VR tracks are the sole ones in the movie and have no width or height, which the empty
    // bounds at the end rely on.
    AddTrack(movie, QTVRQTVRType, 600, 0, 0, {Sample{{0, 0, 0, 1}, 600, 0, PlainDescription("qtvr")}});
    AddTrack(movie, QTVRPanoramaType, 600, 0, 0, {Sample{{9}, 600, 0, PlainDescription("pano")}});
    const unsigned char type[4] = {'q', 't', 'v', 'r'};
    Handle data = HandleOf(type);
    ASSERT_EQ(AddUserDataItem(GetMovieUserData(movie), data, MakeFourCharCode("ctyp")), noErr);
    DisposeHandle(data);
    const FSSpec location = movie_fixtures::LocationOf(folder_.Path("vr.mov"));
    // Writes a self-contained copy to the file and returns it as a new movie, so the copy and the
    // original are disposed separately.
    Movie flat =
        FlattenMovieData(movie, flattenAddMovieToDataFork, &location, 0, 0, createMovieFileDeleteCurFile);
    ASSERT_NE(flat, nullptr);
    DisposeMovie(flat);
    Movie readBack = movie_fixtures::MovieOfFile(folder_.Path("vr.mov"));
    ASSERT_NE(readBack, nullptr);
    Handle item = NewHandle(0);
    // Index 0 and 1 both read the first item.
    for (SInt32 index : {0, 1}) {
        ASSERT_EQ(GetUserDataItem(GetMovieUserData(readBack), item, MakeFourCharCode("ctyp"), index), noErr);
        // The item is four raw characters without a terminator, so the length is given explicitly.
        EXPECT_EQ(std::string(*item, 4), "qtvr");
    }
    // A single item was stored, so index 2 is past the end.
    EXPECT_EQ(GetUserDataItem(GetMovieUserData(readBack), item, MakeFourCharCode("ctyp"), 2),
              userDataItemNotFound);
    EXPECT_NE(GetMovieIndTrackType(readBack, 1, QTVRQTVRType, movieTrackMediaType), nullptr);
    // Without a visual track the natural bounds and the box are empty.
    Rect bounds{1, 1, 1, 1};
    GetMovieNaturalBoundsRect(readBack, &bounds);
    EXPECT_EQ(std::tie(bounds.top, bounds.left, bounds.bottom, bounds.right), std::make_tuple(0, 0, 0, 0));
    DisposeHandle(item);
    DisposeMovie(readBack);
    DisposeMovie(movie);
}

} // namespace
