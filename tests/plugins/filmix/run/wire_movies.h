// Movies with sprite and Flash tracks made by our movie writer, for the tests of
// CREATEWIRES in both builds, and the element fixture that opens them: a cQTMovie (or a
// test class recording what it is sent, in one list) on a stage, its record made by
// CREATEDATABUFFERED from the movie file's bytes.
#pragma once

#include <toolbox/file_locations.h>
#include <toolbox/movies.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../wire_fixtures.h"
#include "filmix_support.h"

namespace wire_movies {

using namespace wire_fixtures;
using namespace filmix_test;
using qel::Value;

struct WireSample {
    Bytes bytes;
    OSType decompressor = 0; // the description's word at byte 20
};
struct WireTrack {
    OSType type;
    std::vector<WireSample> samples;
    Bytes properties; // the media property container; empty: one saying it has actions
};

// A media property container whose atom 105 holds data.
inline Bytes ActionFlag(const Bytes& data) {
    Container container;
    container.Leaf({}, QTAtomType(105), data);
    return container.bytes();
}
inline Bytes NoProperties() {
    Container container;
    container.Leaf({}, QTAtomType(106), Bytes{1});
    return container.bytes();
}

// A sample as a 'zlib' decompressor reads it: the size, then the zlib stream.
inline WireSample Compressed(const Bytes& bytes) {
    uLongf size = compressBound(bytes.size());
    Bytes stream(size);
    compress(stream.data(), &size, bytes.data(), bytes.size());
    stream.resize(size);
    WireSample sample{BigEndian32(std::uint32_t(bytes.size())), MakeFourCharCode("zlib")};
    sample.bytes.insert(sample.bytes.end(), stream.begin(), stream.end());
    return sample;
}

// The sample description: the common 16 bytes, a version, the decompressor type, flags.
inline Bytes DescriptionOf(OSType type, OSType decompressor) {
    Bytes bytes = BigEndian32(28);
    const Bytes format = BigEndian32(type), kind = BigEndian32(decompressor);
    bytes.insert(bytes.end(), format.begin(), format.end());
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0});
    bytes.insert(bytes.end(), kind.begin(), kind.end());
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    return bytes;
}

inline Handle HandleOf(const Bytes& bytes) {
    Handle handle = NewHandle(Size(bytes.size()));
    if (!bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

// The bytes of a movie file holding the tracks (each sample 600 units of 600 a second),
// written at path.
inline Bytes MovieFile(const std::vector<WireTrack>& tracks, const std::filesystem::path& path) {
    Movie movie = NewMovie(newMovieActive);
    for (const WireTrack& wired : tracks) {
        Track track = NewMovieTrack(movie, 64 << 16, 48 << 16, 0);
        Media media = NewTrackMedia(track, wired.type, 600, nullptr, 0);
        EXPECT_EQ(BeginMediaEdits(media), noErr);
        for (const WireSample& sample : wired.samples) {
            Handle data = HandleOf(sample.bytes),
                   description = HandleOf(DescriptionOf(wired.type, sample.decompressor));
            EXPECT_EQ(AddMediaSample(media, data, 0, UInt32(sample.bytes.size()), 600,
                                     reinterpret_cast<SampleDescriptionHandle>(description), 1, 0, nullptr),
                      noErr);
            DisposeHandle(data);
            DisposeHandle(description);
        }
        EXPECT_EQ(EndMediaEdits(media), noErr);
        EXPECT_EQ(InsertMediaIntoTrack(track, 0, 0, TimeValue(600 * wired.samples.size()), 0x10000), noErr);
        Handle properties = HandleOf(wired.properties.empty() ? ActionFlag(Bytes{1}) : wired.properties);
        EXPECT_EQ(SetMediaPropertyAtom(media, properties), noErr);
        DisposeHandle(properties);
    }
    FSSpec location;
    EXPECT_EQ(toolbox::files::MakeLocationFromPath(path.string(), location), noErr);
    SInt16 file = 0;
    EXPECT_EQ(CreateMovieFile(&location, 0, 0, createMovieFileDeleteCurFile | createMovieFileDontCreateMovie,
                              &file, nullptr),
              noErr);
    EXPECT_EQ(AddMovieResource(movie, file, nullptr, nullptr), noErr);
    EXPECT_EQ(CloseMovieFile(file), noErr);
    DisposeMovie(movie);
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A sprite sample: the container's bytes.
inline WireSample Sprite(const Container& container) {
    return WireSample{container.bytes()};
}

class WireMovieTest : public FilmixTest {
  protected:
    void SetUp() override {
        FilmixTest::SetUp();
        folder = std::filesystem::temp_directory_path() / ("wire-movies-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        makeStage(newWorld(64, 48, 0xFFFFFFFF));
    }
    void TearDown() override {
        // The record ends (the element leaves gQTStuff's list) before the world goes.
        if (qel::isHeapObject(roots[3])) sendIn(kFilmix, fx::Q_DELETEDATA, roots[3], {});
        FilmixTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    // roots[3] := an element of the test class recording every wire it is sent in NOTES,
    // its record made from a movie of the tracks; the code CREATEDATABUFFERED raised.
    int32_t openRecording(const std::vector<WireTrack>& tracks) {
        return open(tracks, [&] { return scripted("cWireRecordingMovie"); });
    }
    // The same with a plain cQTMovie.
    int32_t openPlain(const std::vector<WireTrack>& tracks) {
        return open(tracks, [&] { return createIn(kFilmix, fx::Q_CQTMOVIE); });
    }
    // What the recording element was sent, one line each: "7 text" or "message text".
    std::vector<std::string> notes() {
        std::vector<std::string> lines;
        for (Value note : elementsOfArray(field(roots[3], Q_NOTES))) {
            const std::vector<Value> parts = elementsOfArray(note);
            if (parts.size() == 2)
                lines.push_back(std::to_string(qel::integerOf(parts[0])) + " " + bytesOf(parts[1]));
            else
                lines.push_back("message " + bytesOf(note));
        }
        return lines;
    }

    std::filesystem::path folder;

  private:
    template <typename Make> int32_t open(const std::vector<WireTrack>& tracks, Make make) {
        const Bytes bytes = MovieFile(tracks, folder / ("movie" + std::to_string(++movies) + ".mov"));
        roots[3] = make();
        setField(roots[3], Q_RUNTIME, roots[0]);
        for (uint16_t flag : {fx::Q_LAYERED, fx::Q_CONTROLLED, fx::Q_WIRED}) // as OPEN sets them
            setFieldFx(roots[3], flag, gqFalse);
        return sendIn(kFilmix, fx::Q_CREATEDATABUFFERED, roots[3],
                      {bufferPointer(bytes), integer(int32_t(bytes.size()))});
    }
    Value scripted(const std::string& name) {
        static const std::string path = [] {
            const auto file =
                std::filesystem::temp_directory_path() / ("WireScript-" + std::to_string(getpid()) + ".q");
            std::ofstream(file) << "module WireScript: 0;\n"
                                   "class cWireRecordingMovie is "
                                << kFilmix
                                << "!cQTMovie; has\n"
                                   "    NOTES;\n"
                                   "    INSERTNUMBERWIRE(number, text) do\n"
                                   "        if self.NOTES = void then self.NOTES := []; end;\n"
                                   "        self.NOTES := self.NOTES + [[number, text]];\n"
                                   "    end;\n"
                                   "    INSERTMESSAGEWIRE(text) do\n"
                                   "        if self.NOTES = void then self.NOTES := []; end;\n"
                                   "        self.NOTES := self.NOTES + [text];\n"
                                   "    end;\n"
                                   "end;\n";
            return file.string();
        }();
        Value made{};
        EXPECT_EQ(run([&] { made = newScripted(path, "WireScript!" + name, &roots[5]); }), 0);
        return made;
    }
    int movies = 0;
};

} // namespace wire_movies
