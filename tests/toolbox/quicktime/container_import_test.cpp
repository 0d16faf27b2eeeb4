// Movie import components: AVI, MPEG-4, Matroska and MPEG program stream files that ffmpeg
// makes become movies with ffprobe's streams, durations and dimensions, each description
// mapped back to the codec ffprobe names; our own movie files have an importer of their
// own; no movie importer takes a still picture; graphics importers are found for files.
#include "movie_fixtures.h"
#include "movie_support.h"

#include "quicktime/codec_mapping.h"

#include <toolbox/graphics_importers.h>
#include <toolbox/memory.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

namespace {

using movie_fixtures::ProbeItem;

// Makes small files with ffmpeg, asks the toolbox which importer fits each one, and compares the
// imported movie with what ffprobe reports about the same file. ImporterFor looks the component up
// through an alias to the file. The first test then opens that component and hands it the file's
// contents from memory, as read by FileBytes, through a pointer data reference. The second test
// checks whether a movie importer, a graphics importer or none answers for movies, stills and
// plain text.
std::vector<unsigned char> FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The importer GetMovieImporterForDataRef finds for a file, through an alias.
OSErr ImporterFor(const std::string& path, SInt32 flags, ComponentDescription* description) {
    const FSSpec location = movie_fixtures::LocationOf(path);
    AliasHandle alias = nullptr;
    if (OSErr result = NewAlias(nullptr, &location, &alias); result != noErr) return result;
    Component importer = nullptr;
    const OSErr result = GetMovieImporterForDataRef(rAliasType, alias, flags, &importer);
    // The alias serves only the lookup and is disposed before the result is looked at, so success
    // and failure both free it.
    DisposeHandle(alias);
    // The description is written only on success. Callers that want just the status pass null.
    if (result == noErr && description != nullptr) GetComponentInfo(importer, description);
    return result;
}

// One container format to try: ffmpeg picks the container from the file name's extension unless
// the options name one with -f, and the last two fields are four-character codes.
struct ContainerCase {
    const char* file;
    std::vector<std::string> codecs; // ffmpeg's output options
    const char* subtype;             // the importer expected
    const char* manufacturer;
};

TEST(ContainerImport, FfmpegContainersBecomeMoviesWithFfprobesStreams) {
    movie_fixtures::Folder folder;
    const ContainerCase cases[] = {
        {"clip.avi", {"-c:v", "mpeg4", "-c:a", "pcm_s16le"}, "VfW ", "vide"},
        {"clip.mp4", {"-c:v", "mpeg4", "-c:a", "aac"}, "mpg4", "vide"},
        {"clip.mkv", {"-c:v", "mpeg4", "-c:a", "aac"}, "MkvF", "vide"},
        {"clip.mpg", {"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"}, "MPEG", "MPEG"},
    };
    for (const ContainerCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder.Path(c.file);
        std::vector<std::string> arguments{"-f", "lavfi", "-i", "testsrc2=size=128x96:rate=25:duration=1",
                                           "-f", "lavfi", "-i", "sine=sample_rate=44100:duration=1"};
        // ffmpeg applies options to the file named after them, so the codec options must come
        // behind both inputs and directly before the output path.
        arguments.insert(arguments.end(), c.codecs.begin(), c.codecs.end());
        arguments.push_back(path);
        ASSERT_TRUE(movie_fixtures::Ffmpeg(arguments));

        ComponentDescription description;
        ASSERT_EQ(ImporterFor(path, kGetMovieImporterDontConsiderGraphicsImporters, &description), noErr);
        EXPECT_EQ(description.componentSubType, MakeFourCharCode(c.subtype));
        EXPECT_EQ(description.componentManufacturer, MakeFourCharCode(c.manufacturer));
        // Each bit of 0x4801 has to be set; further flags are let through.
        EXPECT_EQ(description.componentFlags & 0x4801u, 0x4801u);

        // Declared ahead of the data reference and the movie, so the bytes are still there when
        // the movie is disposed at the end of the loop.
        const std::vector<unsigned char> bytes = FileBytes(path);
        movie_support::PointerDataRef reference(bytes);
        Movie movie = NewMovie(newMovieActive);
        // ImporterFor has filled in the description, so it now serves as the search pattern that
        // leads back to the importer found for the file.
        ComponentInstance importer = OpenComponent(FindNextComponent(nullptr, &description));
        ASSERT_EQ(MovieImportDataRef(importer, reference.handle(), PointerDataHandlerSubType, movie, nullptr,
                                     nullptr, 0, nullptr, 0, nullptr),
                  noErr);
        CloseComponent(importer);

        const std::vector<ProbeItem> streams = movie_fixtures::ItemsOf(movie_fixtures::Probe(path), "stream");
        // The loop below indexes tracks by stream number, so a different count has to stop the
        // test here.
        ASSERT_EQ(GetMovieTrackCount(movie), static_cast<SInt32>(streams.size()));
        for (std::size_t index = 0; index < streams.size(); ++index) {
            const ProbeItem& stream = streams[index];
            SCOPED_TRACE(stream["codec_name"]);
            // Tracks count from 1 and are expected in ffprobe's stream order: stream 0 is track 1.
            Track track = GetMovieIndTrack(movie, static_cast<SInt32>(index + 1));
            Media media = GetTrackMedia(track);
            OSType type = 0;
            GetMediaHandlerDescription(media, &type, nullptr, nullptr);
            const bool video = stream["codec_type"] == "video";
            EXPECT_EQ(type, video ? VideoMediaType : SoundMediaType);
            if (video) {
                Fixed width = 0, height = 0;
                GetTrackDimensions(track, &width, &height);
                // Dimensions are 16.16 fixed point, so the shift leaves whole pixels: 128 is held
                // as 0x00800000.
                EXPECT_EQ(width >> 16, stream.Number("width"));
                EXPECT_EQ(height >> 16, stream.Number("height"));
            }
            // The duration in seconds, as ffprobe has it (Matroska keeps it in a tag of the
            // stream; AVI's linear sound has none, and the fixture lasts a second), within a
            // sample's length.
            const std::string tag = stream["tag:DURATION"];
            // The tag reads as hours, minutes and seconds at fixed places: "00:00:01.024000000"
            // gives 0 * 3600 + 0 * 60 + 1.024. The length check keeps substr and stod away from a
            // missing or short tag.
            const double seconds = stream["duration"] != "N/A" ? std::stod(stream["duration"])
                                   : tag.size() > 6
                                       ? std::stod(tag.substr(0, 2)) * 3600 +
                                             std::stod(tag.substr(3, 2)) * 60 + std::stod(tag.substr(6))
                                       : 1.0;
            // A media's duration counts units of its own time scale, and the cast keeps the
            // division from dropping the fraction. The tolerance of 0.05 is a little more than one
            // frame at 25 per second, 0.04.
            EXPECT_NEAR(double(GetMediaDuration(media)) / GetMediaTimeScale(media), seconds, 0.05);
            // Starts empty; GetMediaSampleDescription grows the handle to the size of the
            // description.
            Handle handle = NewHandle(0);
            GetMediaSampleDescription(media, 1, reinterpret_cast<SampleDescriptionHandle>(handle));
            // This is the sample description, not the file: the name hides the outer bytes inside
            // the loop. Copying it out lets the handle go before the mapping.
            const std::vector<unsigned char> bytes(*handle, *handle + GetHandleSize(handle));
            DisposeHandle(handle);
            toolbox::quicktime::CodecChoice choice;
            // The way back: the description the importer wrote is mapped to a codec ID, and
            // libavcodec's name for that ID must be the one ffprobe printed for the stream.
            ASSERT_EQ(toolbox::quicktime::CodecOfDescription(type, bytes, choice), noErr);
            EXPECT_EQ(avcodec_get_name(static_cast<AVCodecID>(choice.codecId)), stream["codec_name"]);
            // ffprobe leaves the field out when a stream has no extra data, which counts as a size
            // of 0.
            EXPECT_EQ(static_cast<long long>(choice.extraData.size()),
                      stream["extradata_size"].empty() ? 0 : stream.Number("extradata_size"));
        }
        DisposeMovie(movie);
    }
}

TEST(ContainerImport, MovieFilesStillPicturesAndOtherFilesFindTheirImporters) {
    movie_fixtures::Folder folder;
    const std::string movie = folder.Path("own.mov"), picture = folder.Path("still.jpg"),
                      misnamed = folder.Path("still.png");
    ASSERT_TRUE(movie_fixtures::Ffmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=5:duration=1", "-c:v", "mjpeg", movie}));
    ASSERT_TRUE(
        movie_fixtures::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48", "-frames:v", "1", picture}));
    // JPEG contents under a .png name, for the lookup by contents further down.
    std::filesystem::copy_file(picture, misnamed);
    const std::string text = folder.Write("notes.txt", "no picture and no movie in here, only words");

    ComponentDescription description;
    ASSERT_EQ(ImporterFor(movie, kGetMovieImporterDontConsiderGraphicsImporters, &description), noErr);
    EXPECT_EQ(description.componentSubType, MakeFourCharCode("MooV"));
    // A still picture is no movie; without the flag its graphics importer answers.
    EXPECT_EQ(ImporterFor(picture, kGetMovieImporterDontConsiderGraphicsImporters, nullptr), cantFindHandler);
    ASSERT_EQ(ImporterFor(picture, 0, &description), noErr);
    EXPECT_EQ(description.componentType, GraphicsImporterComponentType);
    EXPECT_EQ(ImporterFor(text, 0, nullptr), cantFindHandler);

    // Graphics importers for files: by contents when the extension lies.
    for (const std::string& path : {picture, misnamed}) {
        const FSSpec location = movie_fixtures::LocationOf(path);
        ComponentInstance importer = nullptr;
        ASSERT_EQ(GetGraphicsImporterForFile(&location, &importer), noErr) << path;
        Rect bounds{};
        EXPECT_EQ(GraphicsImportGetNaturalBounds(importer, &bounds), noErr);
        // The picture's real size shows that the importer chosen can read the data, also where the
        // extension points to another format.
        EXPECT_EQ(bounds.right, 64);
        EXPECT_EQ(bounds.bottom, 48);
        CloseComponent(importer);
    }
    for (const std::string& path : {text, movie, folder.Path("missing.jpg")}) {
        const FSSpec location = movie_fixtures::LocationOf(path);
        // A non-null start value: the null expected afterwards can then only come from the call
        // clearing it on failure.
        ComponentInstance importer = reinterpret_cast<ComponentInstance>(1);
        EXPECT_NE(GetGraphicsImporterForFile(&location, &importer), noErr) << path;
        EXPECT_EQ(importer, nullptr);
    }
}

} // namespace
