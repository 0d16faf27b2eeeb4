// Movie playback: frames shown at the movie's time match what ffmpeg decodes, through
// the box, matrix and clip; time and rate on the toolbox clock; the stop at the end; the
// sound through a headless channel; movies loading from a URL.
#include "loopback_http.h"
#include "movie_support.h"
#include "playback_fixtures.h"

#include <toolbox/components.h>
#include <toolbox/interrupt_executor.h>
#include <toolbox/memory.h>
#include <toolbox/movie_controllers.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>
#include <toolbox/sound_output.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace playback_fixtures;

namespace {

// Sound plays headless in every test here.
class HeadlessSound : public testing::Environment {
    // googletest runs this before the first test, so the output kind is set before a movie here
    // can make sound.
    void SetUp() override { SetSoundOutputKind(SoundOutputKind::headless); }
};
// The initializer runs before main, which registers the environment in time for the test run.
// googletest owns the object from then on, so nothing here may delete it.
const auto* const headless = testing::AddGlobalTestEnvironment(new HeadlessSound);

// Scores the picture in the world against ffmpeg's frames at 1 s and around it.
void ExpectFrameAtOneSecond(const movie_fixtures::Folder& folder, const std::string& path, const World& world) {
    // A minimum score alone could also pass for a neighbouring frame, since the picture changes
    // little in 40 ms. The frames at 0.96 s and 1.04 s must therefore score strictly lower than
    // the one at 1 s.
    const std::vector<unsigned char> shown = world.Area(0, 0, kWidth, kHeight);
    const double atOne = Psnr(shown, FfmpegFrame(folder, path, "1"));
    // For 8-bit samples 35 dB is a mean squared error of about 20.6 (65025 / 10^3.5), or roughly
    // 4.5 levels, which leaves room for decoder and colour rounding.
    EXPECT_GE(atOne, 35.0);
    EXPECT_LT(Psnr(shown, FfmpegFrame(folder, path, "0.96")), atOne);
    EXPECT_LT(Psnr(shown, FfmpegFrame(folder, path, "1.04")), atOne);
}

TEST(MoviePlayback, PlayingOnTheClockShowsFfmpegsFrameOfThatTime) {
    movie_fixtures::Folder folder;
    const std::string path = MakeH264Movie(folder);
    ASSERT_FALSE(path.empty());
    ManualTime time;
    World world;
    Movie movie = movie_fixtures::MovieOfFile(path);
    ASSERT_NE(movie, nullptr);
    SetMovieGWorld(movie, world.world, nullptr);
    StartMovie(movie);
    EXPECT_EQ(GetMovieRate(movie), fixed1);
    // At rate 1, 1000 ms moves the movie by one second, which is as many units as its time scale.
    // With a scale of 600 the time must read exactly 600.
    time.Play(movie, 1000);
    EXPECT_EQ(GetMovieTime(movie, nullptr), GetMovieTimeScale(movie));
    ExpectFrameAtOneSecond(folder, path, world);

    // Stopped, going back and forth: UpdateMovie shows the frame of the time set.
    StopMovie(movie);
    // Drawing the frame at 2 s first makes the next step go backwards, so the decoder can't simply
    // carry on from the frame it showed last.
    SetMovieTimeValue(movie, 2 * GetMovieTimeScale(movie));
    UpdateMovie(movie);
    SetMovieTimeValue(movie, GetMovieTimeScale(movie));
    // Wiping the world makes sure the match below comes from pixels that the next UpdateMovie
    // draws, not from ones left by an earlier draw.
    world.Fill(0);
    UpdateMovie(movie);
    ExpectFrameAtOneSecond(folder, path, world);
    DisposeMovie(movie);
}

TEST(MoviePlayback, AnImportedAviPlaysLikewise) {
    movie_fixtures::Folder folder;
    const std::string path = MakeMovie(folder, "clip.avi", {"-c:v", "mpeg4", "-q:v", "2", "-c:a", "pcm_s16le"});
    ASSERT_FALSE(path.empty());
    const std::vector<unsigned char> bytes = FileBytes(path);
    ManualTime time;
    World world;
    Movie movie = movie_support::MovieFromBytes(bytes);
    if (movie == nullptr) { // the container importers, as a program finds them
        movie_support::PointerDataRef reference(bytes);
        Component importer = nullptr;
        // The flag keeps graphics importers out of the search, so a still-image importer can't be
        // picked for the clip. A failure ends the test here, before a null component could be
        // opened.
        ASSERT_EQ(GetMovieImporterForDataRef(PointerDataHandlerSubType, reference.handle(),
                                             kGetMovieImporterDontConsiderGraphicsImporters, &importer),
                  noErr);
        movie = NewMovie(newMovieActive);
        ComponentInstance instance = OpenComponent(importer);
        // No target track is named and the insertion time is 0, so the importer adds its own
        // tracks to the empty movie from its start.
        ASSERT_EQ(MovieImportDataRef(instance, reference.handle(), PointerDataHandlerSubType, movie, nullptr,
                                     nullptr, 0, nullptr, 0, nullptr),
                  noErr);
        CloseComponent(instance);
    }
    SetMovieGWorld(movie, world.world, nullptr);
    StartMovie(movie);
    time.Play(movie, 1000);
    ExpectFrameAtOneSecond(folder, path, world);
    DisposeMovie(movie);
}

TEST(MoviePlayback, BoxMatrixAndClipPlaceThePicture) {
    movie_fixtures::Folder folder;
    const std::string path = MakeH264Movie(folder, 2);
    ASSERT_FALSE(path.empty());
    const std::vector<unsigned char> reference = FfmpegFrame(folder, path, "1");
    Movie movie = movie_fixtures::MovieOfFile(path);
    ASSERT_NE(movie, nullptr);
    // The movie is not started in this test, so its time stays at 1 s and each UpdateMovie below
    // draws the same frame. That is why no manual clock is needed.
    SetMovieTimeValue(movie, GetMovieTimeScale(movie));

    // A doubled box: the picture as ffmpeg scales it.
    {
        // This world ends with its block, so the movie must be given another one before it draws
        // again.
        World world(2 * kWidth, 2 * kHeight);
        SetMovieGWorld(movie, world.world, nullptr);
        // Rect lists top, left, bottom, right, so the height comes before the width.
        const Rect doubled{0, 0, 2 * kHeight, 2 * kWidth};
        SetMovieBox(movie, &doubled);
        UpdateMovie(movie);
        EXPECT_GE(Psnr(world.Area(0, 0, 2 * kWidth, 2 * kHeight),
                       FfmpegFrame(folder, path, "1", 2 * kWidth, 2 * kHeight)),
                  35.0);
    }

    // Moved by (20, 10) and clipped to its left half: the right half keeps the background.
    World world(kWidth + 20, kHeight + 10);
    SetMovieGWorld(movie, world.world, nullptr);
    // The Rect starts with its top (10) and then its left (20), while SetRectRgn below takes left,
    // top, right, bottom. The same offset therefore appears as 10, 20 here and as 20, 10 there.
    const Rect moved{10, 20, 10 + kHeight, 20 + kWidth};
    SetMovieBox(movie, &moved);
    RgnHandle clip = NewRgn();
    SetRectRgn(clip, 20, 10, 20 + kWidth / 2, 10 + kHeight);
    SetMovieClipRgn(movie, clip);
    UpdateMovie(movie);
    std::vector<unsigned char> expectedLeft, shownLeft;
    for (int y = 0; y < kHeight; ++y) {
        // The left half is gathered row by row, because neither image holds it in one run. A
        // reference row has 4 * kWidth bytes, so row 2 gives bytes 8 * kWidth up to 10 * kWidth.
        const auto row = world.Area(20, 10 + y, kWidth / 2, 1);
        shownLeft.insert(shownLeft.end(), row.begin(), row.end());
        expectedLeft.insert(expectedLeft.end(), reference.begin() + y * kWidth * 4,
                            reference.begin() + (y * kWidth + kWidth / 2) * 4);
    }
    EXPECT_GE(Psnr(shownLeft, expectedLeft), 35.0);
    // This pixel is in the middle row, five columns right of the clip's edge: inside the box but
    // outside the clip, so it must still be white.
    EXPECT_EQ(world.Row(10 + kHeight / 2)[20 + kWidth / 2 + 5], 0xFFFFFFFFu);
    // Row 5 lies above the box, whose top is at 10, so the move must have left it white too.
    EXPECT_EQ(world.Row(5)[30], 0xFFFFFFFFu);

    // The display bounds: the box through the clip.
    RgnHandle shown = GetMovieDisplayBoundsRgn(movie);
    ASSERT_NE(shown, nullptr);
    // The clip lies wholly inside the box, so their intersection is the clip itself. The region
    // returned is a separate one that the caller disposes of.
    EXPECT_TRUE(EqualRgn(shown, clip));
    DisposeRgn(shown);
    DisposeRgn(clip);

    // A quarter turn about the box's top-left corner, moved back into the world: the
    // picture's top-left pixel lands at the top right.
    World turned(kHeight, kWidth);
    // The old clip covers only part of the new world and would cut the turned picture, so it is
    // removed first.
    SetMovieClipRgn(movie, nullptr);
    SetMovieGWorld(movie, turned.world, nullptr);
    MatrixRecord matrix;
    SetIdentityMatrix(&matrix);
    // With y pointing down, this turn takes (x, y) to (-y, x), so the picture spans columns
    // -kHeight to 0. Moving it right by kHeight afterwards brings it to 0 to kHeight. Translating
    // first would turn the offset as well and put the picture elsewhere.
    RotateMatrix(&matrix, Long2Fix(90), 0, 0);
    TranslateMatrix(&matrix, Long2Fix(kHeight), 0);
    SetMovieMatrix(movie, &matrix);
    UpdateMovie(movie);
    const std::uint32_t corner = turned.Row(0)[kHeight - 1];
    // The reference bytes are packed with the first in the lowest bits, to match the world's pixel
    // layout. The top byte is left out, and the loop compares just the lower three.
    const std::uint32_t expected = reference[0] | reference[1] << 8 | reference[2] << 16;
    // One pixel has no neighbours to average out coding and resampling errors, so each component
    // may differ by up to 24 levels.
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((corner >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), 24);
    DisposeMovie(movie);
}

TEST(MoviePlayback, TimeRateEndsAndConversions) {
    movie_fixtures::Folder folder;
    const std::string path = MakeH264Movie(folder, 1);
    ASSERT_FALSE(path.empty());
    ManualTime time;
    Movie movie = movie_fixtures::MovieOfFile(path);
    ASSERT_NE(movie, nullptr);
    const TimeScale scale = GetMovieTimeScale(movie);
    const TimeValue duration = GetMovieDuration(movie);
    World world;
    SetMovieGWorld(movie, world.world, nullptr);

    // Rate 1.5 for 200 ms moves 300 ms; backwards runs back.
    SetMovieRate(movie, X2Fix(1.5));
    time.clock.AdvanceMicroseconds(200000);
    // The time is read with no MoviesTask between, so it has to follow from the clock and the
    // rate. With a scale of 600, 200 ms at 1.5 gives 180, and 100 ms backwards then gives 120.
    EXPECT_EQ(GetMovieTime(movie, nullptr), scale * 3 / 10);
    SetMovieRate(movie, -fixed1);
    time.clock.AdvanceMicroseconds(100000);
    EXPECT_EQ(GetMovieTime(movie, nullptr), scale * 2 / 10);

    // Backwards past the start stops at 0; forwards past the end stops at the end.
    time.Play(movie, 300);
    // The movie stood at 200 ms and ran back for 300 ms, so it would have passed the start by 100
    // ms. The time is held at 0 and the rate drops to 0.
    EXPECT_EQ(GetMovieRate(movie), 0);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 0);
    StartMovie(movie);
    time.Play(movie, 1500);
    EXPECT_EQ(GetMovieRate(movie), 0);
    EXPECT_EQ(GetMovieTime(movie, nullptr), duration);

    // The active segment ends playing at its end.
    SetMovieActiveSegment(movie, scale / 10, scale / 5);
    GoToBeginningOfMovie(movie);
    EXPECT_EQ(GetMovieTime(movie, nullptr), scale / 10);
    StartMovie(movie);
    time.Play(movie, 500);
    EXPECT_EQ(GetMovieRate(movie), 0);
    EXPECT_EQ(GetMovieTime(movie, nullptr), scale * 3 / 10);
    DisposeMovie(movie);

    struct Conversion {
        SInt64 value;
        TimeScale from, to;
        SInt64 expected;
    };
    // The cases fix the rounding as downwards: 1/3 s in thousandths is 333.3 and gives 333, while
    // -333.3 gives -334. The last case needs more than 32 bits both before and after conversion.
    for (const Conversion& c : {Conversion{2400, 2400, 1000, 1000}, Conversion{1, 3, 1000, 333},
                                Conversion{-1, 3, 1000, -334}, Conversion{SInt64{1} << 40, 1, 600, 600LL << 40}}) {
        TimeRecord record{c.value, c.from, nullptr};
        ConvertTimeScale(&record, c.to);
        EXPECT_EQ(record.value, c.expected) << c.value << " of " << c.from;
        EXPECT_EQ(record.scale, c.to);
    }
    // Results keep the first record's scale: b is 500/1000 s, or 300 units of 600, so 600 - 300 =
    // 300, and adding b again restores 600.
    TimeRecord a{600, 600, nullptr}, b{500, 1000, nullptr};
    SubtractTime(&a, &b);
    EXPECT_EQ(a.value, 300);
    AddTime(&a, &b);
    EXPECT_EQ(a.value, 600);
}

// The frequency of the louder channel of stereo samples, by counting rising zero crossings.
double FrequencyOf(const std::vector<SInt16>& stereo, std::size_t firstFrame, std::size_t frames) {
    // Only even indexes are read, the first sample of each stereo pair. A steady tone crosses
    // upwards once a cycle, so 176 crossings in 17640 frames at 44100 a second give 440 Hz.
    int crossings = 0;
    for (std::size_t frame = firstFrame + 1; frame < firstFrame + frames && 2 * frame < stereo.size(); ++frame)
        if (stereo[2 * (frame - 1)] < 0 && stereo[2 * frame] >= 0) ++crossings;
    return crossings * static_cast<double>(kSoundOutputRate) / static_cast<double>(frames);
}

TEST(MoviePlayback, SoundPlaysThroughTheHeadlessOutputFromTheStart) {
    movie_fixtures::Folder folder;
    const std::string path = MakeH264Movie(folder, 2);
    ASSERT_FALSE(path.empty());
    ManualTime time;
    Movie movie = movie_fixtures::MovieOfFile(path);
    ASSERT_NE(movie, nullptr);
    World world;
    SetMovieGWorld(movie, world.world, nullptr);
    // Capture begins before the movie starts, so a late tone shows up as leading silence, which
    // the loop below counts.
    StartHeadlessSoundCapture();
    StartMovie(movie);
    time.Play(movie, 600);
    SyncHeadlessSoundOutput();
    StopMovie(movie);
    MoviesTask(movie, 0);
    const std::vector<SInt16> captured = TakeHeadlessSoundCapture();
    // This asks for 44100 samples, or 22050 stereo frames: half a second out of the 600 ms played.
    // The frequency window below then fits inside the capture.
    ASSERT_GE(captured.size(), std::size_t{2 * 44100 / 2});
    std::size_t first = 0;
    // The first frame to reach a level of 2000 counts as the start of the tone. In a silent
    // capture the loop stops at its end, and the check for a late start fails.
    while (2 * first < captured.size() && std::abs(captured[2 * first]) < 2000)
        ++first;
    // 44100 / 50 is 882 frames, so the tone must begin within 20 ms.
    EXPECT_LT(first, std::size_t{44100 / 50}) << "the tone starts late";
    // Skipping 2205 frames (50 ms) avoids the onset, and 17640 frames are 0.4 s. One crossing more
    // or less shifts the result by 2.5 Hz, well within the tolerance of 15.
    EXPECT_NEAR(FrequencyOf(captured, first + 2205, 17640), 440.0, 15.0);
    DisposeMovie(movie);
}

bool Same(const Rect& a, const Rect& b) {
    return EqualRect(&a, &b);
}

TEST(MoviePlayback, CoverProceduresHearWhatThePictureLeavesAndTakes) {
    movie_fixtures::Folder folder;
    const std::string path = MakeH264Movie(folder, 1);
    ASSERT_FALSE(path.empty());
    World world(2 * kWidth, kHeight);
    Movie movie = movie_fixtures::MovieOfFile(path);
    ASSERT_NE(movie, nullptr);
    SetMovieGWorld(movie, world.world, nullptr);
    // The procedures are plain function pointers and can't capture locals, so they report through
    // statics. These outlive a run of the test, hence the clearing before use.
    static std::vector<Rect> covered, uncovered;
    static long refcons = 0;
    covered.clear();
    uncovered.clear();
    SetMovieCoverProcs(movie, NewMovieRgnCoverUPP(+[](Movie, RgnHandle region, long refcon) -> OSErr {
                           Rect bounds;
                           // The bounds are copied out during the call, so nothing depends on the
                           // region after the procedure returns.
                           uncovered.push_back(*GetRegionBounds(region, &bounds));
                           refcons = refcon;
                           return noErr;
                       }),
                       NewMovieRgnCoverUPP(+[](Movie, RgnHandle region, long) -> OSErr {
                           Rect bounds;
                           covered.push_back(*GetRegionBounds(region, &bounds));
                           return noErr;
                       }),
                       7);
    UpdateMovie(movie);
    ASSERT_EQ(uncovered.size(), 1u);
    EXPECT_TRUE(Same(uncovered[0], Rect{0, 0, kHeight, kWidth}));
    EXPECT_EQ(refcons, 7);
    // The box moves right by half its width. Columns 0 to kWidth / 2 fall free, columns kWidth to
    // kWidth * 3 / 2 are newly taken, and the overlap between them is reported to neither
    // procedure.
    const Rect moved{0, kWidth / 2, kHeight, kWidth / 2 + kWidth};
    SetMovieBox(movie, &moved);
    UpdateMovie(movie);
    ASSERT_EQ(covered.size(), 1u);
    EXPECT_TRUE(Same(covered[0], Rect{0, 0, kHeight, kWidth / 2}));
    ASSERT_EQ(uncovered.size(), 2u);
    EXPECT_TRUE(Same(uncovered[1], Rect{0, kWidth, kHeight, kWidth / 2 + kWidth}));
    DisposeMovie(movie);
}

// A 'url ' data reference for a URL.
Handle URLDataRef(const std::string& url) {
    // The extra byte holds the terminating zero, which is copied with the text.
    Handle handle = NewHandle(static_cast<Size>(url.size() + 1));
    std::memcpy(*handle, url.c_str(), url.size() + 1);
    return handle;
}

// Tasks the movie until its load state is at least playable or an error; at most 10 s.
SInt32 LoadFully(Movie movie) {
    // The deadline uses real time, not a manual clock, because the data comes from a real server.
    // When it passes, the last state is returned, so the caller's check fails instead of the loop
    // running on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        MoviesTask(movie, 0);
        WaitForInterruptExecutorIdle();
        const SInt32 state = GetMovieLoadState(movie);
        if (state < 0 || state >= kMovieLoadStatePlayable) return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return GetMovieLoadState(movie);
}

TEST(MoviePlayback, URLMoviesLoadAsMoviesTaskRunsAndFailuresShowInTheStatus) {
    movie_fixtures::Folder folder;
    const std::string path = MakeH264Movie(folder, 1);
    ASSERT_FALSE(path.empty());
    const std::vector<unsigned char> bytes = FileBytes(path);
    loopback_http::Server server(std::string(bytes.begin(), bytes.end()));
    // The limit keeps the download unfinished long enough for the checks of the loading state: a
    // file of 100,000 bytes is sent at 400,000 a second and takes 0.25 s.
    server.bytesPerSecond = static_cast<long>(bytes.size()) * 4; // about a quarter of a second
    Handle reference = URLDataRef(server.URL());
    Movie movie = nullptr;
    ASSERT_EQ(NewMovieFromDataRef(&movie, newMovieActive | newMovieAsyncOK, nullptr, reference,
                                  URLDataHandlerDataRefType),
              noErr);
    // The handle is disposed of while the movie is still loading, so the load must not depend on
    // the caller's copy.
    DisposeHandle(reference);
    EXPECT_LT(GetMovieLoadState(movie), kMovieLoadStatePlayable);
    Boolean needsTable = false;
    EXPECT_EQ(QTMovieNeedsTimeTable(movie, &needsTable), noErr);
    EXPECT_TRUE(needsTable);
    MoviesTask(movie, 0);
    EXPECT_LT(GetMovieLoadState(movie), kMovieLoadStatePlayable);
    EXPECT_EQ(GetMovieStatus(movie, nullptr), noErr);
    EXPECT_GE(LoadFully(movie), kMovieLoadStatePlayable);
    EXPECT_EQ(GetMovieStatus(movie, nullptr), noErr);
    EXPECT_EQ(QTMovieNeedsTimeTable(movie, &needsTable), noErr);
    EXPECT_FALSE(needsTable);
    EXPECT_EQ(GetMovieTrackCount(movie), 2);
    World world;
    SetMovieGWorld(movie, world.world, nullptr);
    // Two fifths of the scale is 0.4 s, the time asked of ffmpeg below; with a scale of 600 that
    // is 240.
    SetMovieTimeValue(movie, GetMovieTimeScale(movie) * 2 / 5);
    UpdateMovie(movie);
    EXPECT_GE(Psnr(world.Area(0, 0, kWidth, kHeight), FfmpegFrame(folder, path, "0.4")), 35.0);
    DisposeMovie(movie);

    // A missing movie: the load fails with a negative status.
    reference = URLDataRef(server.URL("/missing"));
    // Opening still answers noErr, since an asynchronous load meets the failure only later, while
    // the movie is tasked. The reference is kept this time for the synchronous call further down.
    ASSERT_EQ(NewMovieFromDataRef(&movie, newMovieActive | newMovieAsyncOK, nullptr, reference,
                                  URLDataHandlerDataRefType),
              noErr);
    EXPECT_EQ(LoadFully(movie), kMovieLoadStateError);
    EXPECT_LT(GetMovieStatus(movie, nullptr), 0);
    DisposeMovie(movie);
    // Without newMovieAsyncOK the call itself waits and answers the failure.
    movie = nullptr;
    EXPECT_LT(NewMovieFromDataRef(&movie, newMovieActive, nullptr, reference, URLDataHandlerDataRefType), 0);
    EXPECT_EQ(movie, nullptr);
    DisposeHandle(reference);
    // The count must be 0 even after the failed synchronous call, which gave the caller no movie
    // to dispose of.
    EXPECT_EQ(toolbox::quicktime::LiveMovieCount(), 0);
}

TEST(MoviePlayback, PlayHintsVolumeAndSelectionAreKept) {
    Movie movie = NewMovie(newMovieActive);
    SetMoviePlayHints(movie, hintsAllowDynamicResize | hintsDontUseVideoOverlaySurface,
                      hintsAllowDynamicResize | hintsDontUseVideoOverlaySurface);
    // The last argument is a mask of the hints to change. Zero flags under this mask clear the
    // overlay hint alone and leave the resize hint set.
    SetMoviePlayHints(movie, 0, hintsDontUseVideoOverlaySurface);
    EXPECT_EQ(toolbox::quicktime::MoviePlayHintsOf(movie), hintsAllowDynamicResize);
    // Volume is 8.8 fixed point, so -0x80 is -0.5. A negative volume is silent but keeps its
    // magnitude, so it must be read back unchanged, not as 0.
    SetMovieVolume(movie, -0x80);
    EXPECT_EQ(GetMovieVolume(movie), -0x80);
    // The selection is a start and a duration, so this one runs from 30 to 90.
    SetMovieSelection(movie, 30, 60);
    TimeValue start = 0, duration = 0;
    GetMovieSelection(movie, &start, &duration);
    EXPECT_EQ(start, 30);
    EXPECT_EQ(duration, 60);
    DisposeMovie(movie);
    // A call on a disposed movie must answer 0 and record an error. GetMoviesError reports on the
    // latest call, so it has to follow directly.
    EXPECT_EQ(GetMovieRate(movie), 0);
    EXPECT_EQ(GetMoviesError(), invalidMovie);
}

} // namespace
