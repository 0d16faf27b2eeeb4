// A project with a movie element, opened through gApplication's OPENFILE with the player's
// plug-ins loaded: the document opens the movie and starts it, each 1/60 s tick idles it
// and shows the recomposed stage, so the window shows ffmpeg's frame of the movie's time;
// a LOOPING movie posts its end and starts over; closing the project leaves no movie or
// controller live.
#include <toolbox/movie_controllers.h>
#include <toolbox/sound_output.h>

#include <algorithm>
#include <filesystem>

#include "../../toolbox/quicktime/playback_fixtures.h"
#include "../../vessa/harness/scratch_folder.h"
#include "window_fixture.h"

namespace {

using namespace player_test;
using playback_fixtures::FfmpegFrame;
using playback_fixtures::Psnr;

const std::filesystem::path kMovieFile =
    std::filesystem::path(OSTREL_SOURCE_FOLDER) / "examples/media/movie.mov";
constexpr int kProjectWidth = 320, kProjectHeight = 240;
// Where the project shows the movie (its natural size).
constexpr int kLeft = 100, kTop = 60, kWidth = 128, kHeight = 96;

std::string projectText() {
    return "module is Movies end;\n"
           "object Movies is cRunProject with\n"
           "    WIDTH is 320; HEIGHT is 240; DISPLAYMODE is -1;\n"
           "    FORERED is 0; FOREGREEN is 0; FOREBLUE is 0; BACKRED is 255; BACKGREEN is 255; BACKBLUE is 255;\n"
           "    DOCUMENT is cRunDocument with ELEMENTS is [\n"
           "        cQTMovie with X is 100; Y is 60; WIDTH is 128; HEIGHT is 96; URL is \"movie.mov\";\n"
           "            LAYERED is true; LOOPING is true; AUTOPLAY is true;\n"
           "            LISTENER is cTestListener with end; end];\n"
           "    end;\n"
           "end;\n";
}

class MovieProject : public PlayerWindowTest {
  protected:
    bool onScript() const override { return false; }
    void SetUp() override {
        PlayerWindowTest::SetUp();
        std::filesystem::copy(kMovieFile, folder.pathOf("movie.mov"));
        project = folder.write("Movies.qp", projectText());
        SetSoundOutputKind(SoundOutputKind::headless);
        startPlugins();
    }
    void TearDown() override {
        if (window() != nullptr) {
            EXPECT_EQ(raised(Q_CLOSEPROJECT, roots[0]), 0);
        }
        PlayerWindowTest::TearDown();
    }
    // The window's picture of the movie's box, as BGRA rows.
    std::vector<unsigned char> movieArea() {
        SInt16 width = 0, height = 0;
        const std::vector<uint32_t> pixels = presented(width, height);
        std::vector<unsigned char> bytes;
        for (int v = kTop; v < kTop + kHeight; ++v)
            for (int h = kLeft; h < kLeft + kWidth; ++h) {
                const uint32_t pixel = pixels.at(std::size_t(v) * std::size_t(width) + std::size_t(h));
                bytes.insert(bytes.end(), {static_cast<unsigned char>(pixel), static_cast<unsigned char>(pixel >> 8),
                                           static_cast<unsigned char>(pixel >> 16), 0xFF});
            }
        return bytes;
    }
    // Idles the application for milliseconds of the harness's clock, in 10 ms steps.
    void tick(int milliseconds) {
        for (int done = 0; done < milliseconds; done += 10) {
            clock.AdvanceMicroseconds(10000);
            SyncHeadlessSoundOutput();
            ASSERT_EQ(raised(Q_IDLE, roots[3]), 0);
        }
    }
    // ffmpeg's frame of the movie at seconds.
    std::vector<unsigned char> frame(const std::string& seconds) {
        return FfmpegFrame(frames, kMovieFile.string(), seconds);
    }

    harness::ScratchFolder folder;
    movie_fixtures::Folder frames;
    std::string project;
};

TEST_F(MovieProject, TheMoviePlaysOnTheStageAndGoesWithItsDocument) {
    ASSERT_EQ(raised(Q_OPENFILE, roots[3], {string(project)}), 0);
    ASSERT_EQ(raised(Q_UPDATE, roots[0]), 0);
    EXPECT_GE(Psnr(movieArea(), frame("0")), 35.0);
    EXPECT_EQ(toolbox::quicktime::LiveMovieCount(), 1);
    EXPECT_EQ(toolbox::quicktime::LiveMovieControllerCount(), 1);

    tick(1000);
    const std::vector<unsigned char> atOne = movieArea();
    const double score = Psnr(atOne, frame("1"));
    EXPECT_GE(score, 35.0);
    EXPECT_LT(Psnr(atOne, frame("0.96")), score);
    EXPECT_LT(Psnr(atOne, frame("1.04")), score);

    // Past the end (3 s) the listener hears it finished and the movie starts over.
    tick(2500);
    std::vector<std::string> notes = takeNotes(3);
    EXPECT_NE(std::find(notes.begin(), notes.end(), "EVENT CFINISHEDEVENT"), notes.end());
    const std::vector<unsigned char> again = movieArea();
    double best = 0;
    for (const char* seconds : {"0.44", "0.48", "0.52"})
        best = std::max(best, Psnr(again, frame(seconds)));
    EXPECT_GE(best, 35.0) << "the loop starts over at 0";

    ASSERT_EQ(raised(Q_CLOSEPROJECT, roots[0]), 0);
    EXPECT_EQ(toolbox::quicktime::LiveMovieCount(), 0);
    EXPECT_EQ(toolbox::quicktime::LiveMovieControllerCount(), 0);
    notes = takeNotes(3);
    for (const std::string& note : notes)
        EXPECT_EQ(note.rfind("REPORTERROR", 0), std::string::npos) << note;
}

} // namespace
