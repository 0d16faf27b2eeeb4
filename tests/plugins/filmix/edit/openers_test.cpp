// The authoring build's movie, image and panorama openers through real sends: the vote
// table over files made at test time, and REGISTER's rows in order with the real
// component registry and a test component of each walked kind.
#include <toolbox/components.h>
#include <toolbox/graphics_importers.h>
#include <toolbox/memory.h>
#include <toolbox/movies.h>

#include <filesystem>
#include <fstream>

#include "../../../support/spawned_program.h"
#include "../run/filmix_support.h"

#include <sys/wait.h>

namespace {

using namespace filmix_test;

// Runs ffmpeg quietly; true on success.
bool Ffmpeg(std::vector<std::string> arguments) {
    // The fixed options go in front of the caller's arguments. With -nostdin ffmpeg leaves the
    // test's input alone, and with -y it overwrites an existing output instead of asking.
    arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-y", "-loglevel", "error"});
    const pid_t child = spawned_program::SpawnQuiet(arguments);
    int status = 0;
    // The tests are chained in the order they become valid: status is set only once waitpid has
    // returned this child, and WEXITSTATUS means something only after WIFEXITED. A failed start,
    // an end by signal and a nonzero exit all come out as false.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Gives each test a temporary folder and two ways to question an opener, both fetching the opener
// object by its id inside runIn. vote uses roots[4], and registerRows uses roots[0] and roots[1],
// so a test calling them must not keep values of its own in those slots.
class Openers : public FilmixTest {
  protected:
    void SetUp() override {
        FilmixTest::SetUp();
        // A writable array, because mkdtemp replaces the XXXXXX in place; after success the same
        // array holds the folder's real name.
        char pattern[] = "/tmp/ostrel-openers-XXXXXX";
        // A failure leaves the name empty and does not stop the test here, so a test that writes
        // files has to check folder_ first.
        folder_ = mkdtemp(pattern) != nullptr ? pattern : "";
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw when something cannot be removed, so the
        // base class's teardown still follows.
        std::filesystem::remove_all(folder_, ignored);
        FilmixTest::TearDown();
    }

    // The vote of an opener object for a path.
    int32_t vote(uint16_t opener, const std::string& path) {
        Value answer{};
        roots[4] = string(path);
        EXPECT_EQ(runIn(kFilmix,
                        [&] {
                            answer =
                                qel::fqSend(machine, fx::Q_VOTE, qel::fqFetch(machine, opener), {roots[4]});
                        }),
                  0);
        roots[4] = gqVoid;
        // An answer that is no integer becomes -1, which matches none of the votes 0 to 3 that the
        // table expects.
        return answer.tag == qel::kTagInteger ? qel::integerOf(answer) : -1;
    }

    // The rows REGISTER of an opener sends a new list, as text: opener|mime|type|extension.
    std::vector<std::string> registerRows(uint16_t opener) {
        // REGISTER gets this empty list as its argument, and its ROWS field is read back after the
        // send.
        roots[0] = create(Q_COPENERLIST);
        EXPECT_EQ(
            runIn(kFilmix,
                  [&] { qel::fqSend(machine, fx::Q_REGISTER, qel::fqFetch(machine, opener), {roots[0]}); }),
            0);
        std::vector<std::string> rows;
        roots[1] = field(roots[0], Q_ROWS);
        for (Value row : elementsOfArray(roots[1])) {
            std::string text;
            const std::vector<Value> values = elementsOfArray(row);
            for (std::size_t index = 0; index < values.size(); ++index) {
                const Value value = values[index];
                if (index > 0) text += "|";
                // The first column shows only that an object is there, not which one, so the
                // expected rows can be written as plain text.
                if (index == 0)
                    text += qel::isHeapObject(value) ? "opener" : "none";
                else if (value.tag == qel::kTagNone)
                    text += "-";
                else if (value.tag == qel::kTagInteger) {
                    // An integer is a four-character code, written out from its highest byte down:
                    // 0x4D6F6F56 becomes "MooV". Spaces are kept, which is why a row can read "VfW
                    // ".
                    const auto code = static_cast<uint32_t>(qel::integerOf(value));
                    text += std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
                } else
                    text += textOf(value);
            }
            rows.push_back(text);
        }
        return rows;
    }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    std::string folder_;
};

// Makes one file of each kind, then asks all three openers about each of them, and also about a
// path that does not exist and about the folder itself.
TEST_F(Openers, VoteTable) {
    // With an empty folder_ the paths below would become "/movie.mov" and the like, at the root of
    // the file system.
    ASSERT_FALSE(folder_.empty());
    // The panorama ends in .mov just like the plain movie, yet the two must get different panorama
    // votes, so the extension alone cannot decide.
    const std::string movie = path("movie.mov"), avi = path("clip.avi"), mp3 = path("song.mp3"),
                      wav = path("sound.wav"), jpeg = path("still.jpg"), vr = path("pano.mov");
    ASSERT_TRUE(
        Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=5:duration=1", "-c:v", "mjpeg", movie}));
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=5:duration=1", "-c:v", "mpeg4", avi}));
    // The encoder's name depends on how ffmpeg was built; the second command runs only when the
    // first one fails.
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "libmp3lame", mp3}) ||
                Ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "mp3", mp3}));
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", wav}));
    // This source is given no duration, so -frames:v 1 is what ends the command, after a single
    // picture.
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48", "-frames:v", "1", jpeg}));

    // Our VR movie: a 'qtvr' track and the 'ctyp' user data that names the kind.
    {
        Movie made = NewMovie(newMovieActive);
        Track track = NewMovieTrack(made, 0, 0, 0);
        Media media = NewTrackMedia(track, QTVRQTVRType, 600, nullptr, 0);
        // A minimal sample description, big-endian: bytes 0 to 3 hold its size of 16, bytes 4 to 7
        // the type, and bytes 14 and 15 the data reference index 1. The rest stays zero.
        std::vector<char> description(16, 0);
        description[3] = 16;
        std::memcpy(description.data() + 4, "qtvr", 4);
        description[15] = 1;
        Handle descriptionHandle = nullptr, sample = nullptr;
        PtrToHand(description.data(), &descriptionHandle, 16);
        PtrToHand("node", &sample, 4);
        // One sample of four bytes lasting 600 units, which is one second at the media's 600 units
        // a second.
        ASSERT_EQ(AddMediaSample(media, sample, 0, 4, 600,
                                 reinterpret_cast<SampleDescriptionHandle>(descriptionHandle), 1, 0, nullptr),
                  noErr);
        // Places those 600 units at the track's start; 0x10000 is the rate 1.0 in 16.16 fixed
        // point.
        ASSERT_EQ(InsertMediaIntoTrack(track, 0, 0, 600, 0x10000), noErr);
        Handle kind = nullptr;
        PtrToHand("qtvr", &kind, 4);
        ASSERT_EQ(AddUserDataItem(GetMovieUserData(made), kind, MakeFourCharCode("ctyp")), noErr);
        FSSpec location;
        ASSERT_EQ(toolbox::files::MakeLocationFromPath(vr, location), noErr);
        // Writes the movie into the file's data fork and hands back a second movie for the new
        // file, so both flat and made need disposing.
        Movie flat =
            FlattenMovieData(made, flattenAddMovieToDataFork, &location, 0, 0, createMovieFileDeleteCurFile);
        ASSERT_NE(flat, nullptr);
        DisposeMovie(flat);
        DisposeMovie(made);
        DisposeHandle(descriptionHandle);
        DisposeHandle(sample);
        DisposeHandle(kind);
    }

    struct Row {
        std::string path;
        int32_t movie, image, panorama;
    };
    // The votes differ by opener: 1 from the movie opener, 2 from the image opener, 3 from the
    // panorama opener. The VR file gets two of them, as a movie and as a panorama; the missing
    // file and the folder get 0 from all three.
    const Row rows[] = {
        {movie, 1, 0, 0},
        {avi, 1, 0, 0},
        {mp3, 1, 0, 0},
        {wav, 1, 0, 0},
        {jpeg, 0, 2, 0},
        {vr, 1, 0, 3},
        {path("missing.mov"), 0, 0, 0},
        {folder_, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(vote(fx::Q_OQTMOVIEOPENER, row.path), row.movie);
        EXPECT_EQ(vote(fx::Q_OQTIMAGEOPENER, row.path), row.image);
        EXPECT_EQ(vote(fx::Q_OQTPANORAMAOPENER, row.path), row.panorama);
    }
}

// An integer in place of the path must raise, which runIn returns as the code; a quiet vote of 0
// would fail here.
TEST_F(Openers, AVoteNeedsAString) {
    for (uint16_t opener : {fx::Q_OQTMOVIEOPENER, fx::Q_OQTIMAGEOPENER, fx::Q_OQTPANORAMAOPENER})
        EXPECT_EQ(
            runIn(kFilmix,
                  [&] { qel::fqSend(machine, fx::Q_VOTE, qel::fqFetch(machine, opener), {integer(7)}); }),
            qel::kRuntimeFailure);
}

TEST_F(Openers, MovieOpenerRegistersTheVideoThenMpegImportersThenItsFixedRows) {
    // A test importer of each walked kind joins the real ones (at the registry's end), and
    // one without the in-place flag is left out.
    toolbox::quicktime::ComponentDefinition video;
    // The third code, 'vide' or 'MPEG', decides which walk finds the importer. Having no MIME
    // list, it adds just two rows: its file type and its extension.
    video.description = {MovieImportType, MakeFourCharCode("TSTv"), MakeFourCharCode("vide"), 0x4800, 0};
    video.extensionLists = {"tv"};
    toolbox::quicktime::ComponentDefinition mpeg = video;
    mpeg.description = {MovieImportType, MakeFourCharCode("TSTm"), MakeFourCharCode("MPEG"), 0x4800, 0};
    mpeg.extensionLists = {"tm"};
    toolbox::quicktime::ComponentDefinition notInPlace = video;
    // 0x4800 without the bit 0x0800. The copy keeps the extension "tv", so if it were walked, a
    // TSTn row and a second "tv" row would appear.
    notInPlace.description.componentFlags = 0x4000;
    notInPlace.description.componentSubType = MakeFourCharCode("TSTn");
    Component added[] = {toolbox::quicktime::RegisterComponentDefinition(video),
                         toolbox::quicktime::RegisterComponentDefinition(mpeg),
                         toolbox::quicktime::RegisterComponentDefinition(notInPlace)};
    const std::vector<std::string> rows = registerRows(fx::Q_OQTMOVIEOPENER);
    // The rows are plain text by now, so the test components can leave the registry before the
    // comparison, and a mismatch leaves none of them behind.
    for (Component component : added)
        UnregisterComponent(component);

    // Each importer gives its file type, then its MIME types, then its extensions. TSTv closes the
    // video group and TSTm the MPEG group, although they were registered one right after the
    // other. The last five rows are the fixed ones; they repeat avi and mp4, so duplicates are not
    // merged.
    const std::vector<std::string> expected = {"opener|-|VfW |-",
                                               "opener|video/avi|-|-",
                                               "opener|video/msvideo|-|-",
                                               "opener|video/x-msvideo|-|-",
                                               "opener|-|-|avi",
                                               "opener|-|mpg4|-",
                                               "opener|video/mp4|-|-",
                                               "opener|video/x-m4v|-|-",
                                               "opener|-|-|mp4",
                                               "opener|-|-|m4v",
                                               "opener|-|MkvF|-",
                                               "opener|video/x-matroska|-|-",
                                               "opener|video/webm|-|-",
                                               "opener|-|-|mkv",
                                               "opener|-|-|webm",
                                               "opener|-|dvc!|-",
                                               "opener|video/dv|-|-",
                                               "opener|-|-|dv",
                                               "opener|-|-|dif",
                                               "opener|-|TSTv|-",
                                               "opener|-|-|tv",
                                               "opener|-|MPEG|-",
                                               "opener|video/mpeg|-|-",
                                               "opener|video/mp2p|-|-",
                                               "opener|-|-|mpg",
                                               "opener|-|-|mpeg",
                                               "opener|-|-|vob",
                                               "opener|-|MPts|-",
                                               "opener|video/mp2t|-|-",
                                               "opener|-|-|ts",
                                               "opener|-|-|m2ts",
                                               "opener|-|MPEv|-",
                                               "opener|video/mpv|-|-",
                                               "opener|-|-|m1v",
                                               "opener|-|-|m2v",
                                               "opener|-|-|mpv",
                                               "opener|-|TSTm|-",
                                               "opener|-|-|tm",
                                               "opener|video/quicktime|MooV|mov",
                                               "opener|-|-|avi",
                                               "opener|-|-|mp4",
                                               "opener|-|-|ac3",
                                               "opener|-|SWFL|swf"};
    // Compares order and count as well, so one more importer of either kind in the registry would
    // fail this test.
    EXPECT_EQ(rows, expected);
}

TEST_F(Openers, ImageOpenerRegistersEveryGraphicsImporterWithAMimeList) {
    const std::vector<std::string> rows = registerRows(fx::Q_OQTIMAGEOPENER);
    // One row of its file type opens each importer's rows, in the registry's order.
    std::vector<std::string> types;
    // A file type row is "opener|-|" (9 characters), the code (4) and "|-" (2), 15 in all. An
    // extension row such as "opener|-|-|jpeg" is also 15 long, but ends in "eg" and is passed
    // over.
    for (const std::string& row : rows)
        if (row.rfind("opener|-|", 0) == 0 && row.size() == 15 && row.substr(13) == "|-")
            types.push_back(row.substr(9, 4));
    // The toolbox's own come first; importers other tests registered follow them.
    ASSERT_GE(types.size(), 5u);
    // Only the first five are compared, and the size check above keeps begin() + 5 inside the
    // vector.
    EXPECT_EQ(std::vector<std::string>(types.begin(), types.begin() + 5),
              (std::vector<std::string>{"PNGf", "JPEG", "GIFf", "BMPf", "8BPS"}));
    // These two may stand anywhere in the list; they show that MIME types and further extensions
    // get rows of their own.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "opener|image/jpeg|-|-"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "opener|-|-|jpe"), rows.end());
}

} // namespace
