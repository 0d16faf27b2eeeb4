// Movie controllers: what the action filter hears and when, bounds and clip with and
// without the bar, the bar's drawing and its flush into a window.
#include "playback_fixtures.h"

#include <toolbox/display.h>
#include <toolbox/movie_controllers.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>
#include <toolbox/sound_output.h>
#include <toolbox/windows.h>

#include <gtest/gtest.h>

#include <thread>

using namespace playback_fixtures;

namespace {

class HeadlessSound : public testing::Environment {
    void SetUp() override { SetSoundOutputKind(SoundOutputKind::headless); }
};
const auto* const headless = testing::AddGlobalTestEnvironment(new HeadlessSound);

// One action the filter heard: its number, a rate or time, and the thread it ran on.
struct Heard {
    SInt16 action;
    SInt64 value;
    std::thread::id thread;
};

struct Listener {
    std::vector<Heard> heard;
    bool consume = false;
    MovieController expected = nullptr;

    static Boolean Filter(MovieController mc, SInt16 action, void* params, long refCon) {
        auto* self = reinterpret_cast<Listener*>(refCon);
        EXPECT_EQ(mc, self->expected);
        SInt64 value = 0;
        if (action == mcActionPlay) value = static_cast<Fixed>(reinterpret_cast<std::intptr_t>(params));
        if (action == mcActionGoToTime) value = static_cast<const TimeRecord*>(params)->value;
        self->heard.push_back(Heard{action, value, std::this_thread::get_id()});
        return self->consume;
    }

    // The actions heard other than idle and draw, and forgets them.
    std::vector<std::pair<SInt16, SInt64>> Take() {
        std::vector<std::pair<SInt16, SInt64>> taken;
        for (const Heard& h : heard)
            if (h.action != mcActionIdle && h.action != mcActionDraw) taken.emplace_back(h.action, h.value);
        heard.clear();
        return taken;
    }
};

using Actions = std::vector<std::pair<SInt16, SInt64>>;

// A movie with a controller, its filter installed, drawing into a world with room for the bar.
struct Controlled {
    explicit Controlled(const std::string& path, SInt32 flags = 0)
        : world(kWidth, kHeight + 16), movie(movie_fixtures::MovieOfFile(path)) {
        SetGWorld(world.world, nullptr);
        Rect box{};
        GetMovieBox(movie, &box);
        mc = NewMovieController(movie, &box, flags);
        listener.expected = mc;
        MCSetActionFilterWithRefCon(mc, NewMCActionFilterWithRefConUPP(&Listener::Filter),
                                    reinterpret_cast<long>(&listener));
    }
    ~Controlled() {
        MCSetMovie(mc, nullptr, nullptr, Point{});
        DisposeMovieController(mc);
        DisposeMovie(movie);
    }

    World world;
    Movie movie;
    MovieController mc = nullptr;
    Listener listener;
};

TEST(MovieControllers, TheFilterHearsRateTimeAndSizeChangesInsideTheControllersCalls) {
    movie_fixtures::Folder folder;
    const std::string path = MakeH264Movie(folder, 1);
    ASSERT_FALSE(path.empty());
    ManualTime time;
    Controlled c(path);
    ASSERT_NE(c.mc, nullptr);
    const TimeScale scale = GetMovieTimeScale(c.movie);

    // Preroll and play: the filter hears 55, then the rate change as 8.
    MCDoAction(c.mc, mcActionPrerollAndPlay, reinterpret_cast<void*>(std::intptr_t{X2Fix(1.5)}));
    EXPECT_EQ(c.listener.Take(), (Actions{{mcActionPrerollAndPlay, 0}, {mcActionPlay, X2Fix(1.5)}}));
    SInt32 info = 0;
    MCGetControllerInfo(c.mc, &info);
    EXPECT_EQ(info & mcInfoIsPlaying, mcInfoIsPlaying);

    // Stopped midway through action 8: heard once, as the action itself.
    time.clock.AdvanceMicroseconds(100000);
    MCDoAction(c.mc, mcActionPlay, nullptr);
    EXPECT_EQ(c.listener.Take(), (Actions{{mcActionPlay, 0}}));
    MCGetControllerInfo(c.mc, &info);
    EXPECT_EQ(info & mcInfoIsPlaying, 0);

    // The end, reached while only MoviesTask runs, is told in the next controller call,
    // on the calling thread.
    MCDoAction(c.mc, mcActionPlay, reinterpret_cast<void*>(std::intptr_t{fixed1}));
    c.listener.Take();
    std::thread([&] {
        for (int step = 0; step < 150; ++step) {
            time.clock.AdvanceMicroseconds(10000);
            MoviesTask(nullptr, 0);
        }
    }).join();
    EXPECT_EQ(GetMovieRate(c.movie), 0);
    EXPECT_TRUE(c.listener.heard.empty());
    MCIdle(c.mc);
    ASSERT_EQ(c.listener.heard.size(), 1u);
    EXPECT_EQ(c.listener.heard[0].action, mcActionPlay);
    EXPECT_EQ(c.listener.heard[0].value, 0);
    EXPECT_EQ(c.listener.heard[0].thread, std::this_thread::get_id());
    c.listener.Take();

    // Playing from the end starts over (the time moves, then the rate).
    MCDoAction(c.mc, mcActionPrerollAndPlay, reinterpret_cast<void*>(std::intptr_t{fixed1}));
    EXPECT_EQ(c.listener.Take(), (Actions{{mcActionPrerollAndPlay, 0}, {mcActionGoToTime, 0}, {mcActionPlay, fixed1}}));
    MCDoAction(c.mc, mcActionPlay, nullptr);
    c.listener.Take();

    // Going to a time: heard once, and the movie is there.
    TimeRecord half{scale / 2, scale, nullptr};
    MCDoAction(c.mc, mcActionGoToTime, &half);
    EXPECT_EQ(c.listener.Take(), (Actions{{mcActionGoToTime, scale / 2}}));
    EXPECT_EQ(GetMovieTime(c.movie, nullptr), scale / 2);
    // A time set on the movie directly is reported as action 12 too.
    SetMovieTimeValue(c.movie, scale / 4);
    MCIdle(c.mc);
    EXPECT_EQ(c.listener.Take(), (Actions{{mcActionGoToTime, scale / 4}}));

    // Bounds: a change is heard as 26, setting the same bounds again is not.
    Rect bounds{};
    MCGetControllerBoundsRect(c.mc, &bounds);
    Rect smaller = bounds;
    smaller.right = static_cast<SInt16>(smaller.right - 20);
    MCSetControllerBoundsRect(c.mc, &smaller);
    MCSetControllerBoundsRect(c.mc, &smaller);
    EXPECT_EQ(c.listener.Take(), (Actions{{mcActionControllerSizeChanged, 0}}));

    // A consumed action is not carried out.
    c.listener.consume = true;
    MCDoAction(c.mc, mcActionGoToTime, &half);
    EXPECT_EQ(GetMovieTime(c.movie, nullptr), scale / 4);
    c.listener.consume = false;
    c.listener.Take();

    // Actions of media this toolbox does not play reach the filter through the test entry.
    c.listener.consume = true;
    for (SInt16 action : {mcActionLinkToURL, mcActionSetControllerTimeLimits, mcActionExecuteOneActionForQTEvent,
                          mcActionShowMessageString, mcActionShowStatusString, mcActionGetExternalMovie})
        EXPECT_TRUE(toolbox::quicktime::FireControllerAction(c.mc, action, nullptr));
    EXPECT_EQ(c.listener.heard.size(), 6u);
}

TEST(MovieControllers, PlaySelectionStepsAndTimeTable) {
    movie_fixtures::Folder folder;
    const std::string path = MakeH264Movie(folder, 1);
    ASSERT_FALSE(path.empty());
    ManualTime time;
    Controlled c(path);
    const TimeScale scale = GetMovieTimeScale(c.movie);
    // Selection from 0.2 s lasting 0.2 s, played alone: playing stops at 0.4 s.
    TimeRecord begin{scale / 5, scale, nullptr}, length{scale / 5, scale, nullptr};
    MCDoAction(c.mc, mcActionSetSelectionBegin, &begin);
    MCDoAction(c.mc, mcActionSetSelectionDuration, &length);
    MCDoAction(c.mc, mcActionSetPlaySelection, reinterpret_cast<void*>(std::intptr_t{1}));
    MCDoAction(c.mc, mcActionForceTimeTableUpdate, nullptr);
    MCDoAction(c.mc, mcActionPrerollAndPlay, reinterpret_cast<void*>(std::intptr_t{fixed1}));
    for (int step = 0; step < 60; ++step) {
        time.clock.AdvanceMicroseconds(10000);
        MCIdle(c.mc);
    }
    EXPECT_EQ(GetMovieRate(c.movie), 0);
    EXPECT_EQ(GetMovieTime(c.movie, nullptr), scale * 2 / 5);
    EXPECT_EQ(c.listener.Take().back(), (std::pair<SInt16, SInt64>{mcActionPlay, 0}));
    MCDoAction(c.mc, mcActionSetPlaySelection, nullptr);

    // Steps by frames of 1/25 s, forwards and back.
    SetMovieTimeValue(c.movie, 0);
    MCDoAction(c.mc, mcActionStep, reinterpret_cast<void*>(std::intptr_t{3}));
    EXPECT_EQ(GetMovieTime(c.movie, nullptr), scale * 3 / 25);
    MCDoAction(c.mc, mcActionStep, reinterpret_cast<void*>(std::intptr_t{-2}));
    EXPECT_EQ(GetMovieTime(c.movie, nullptr), scale / 25);
    Boolean needs = true;
    EXPECT_EQ(QTMovieNeedsTimeTable(c.movie, &needs), noErr);
    EXPECT_FALSE(needs);
}

TEST(MovieControllers, BoundsAndClipWithAndWithoutTheBar) {
    movie_fixtures::Folder folder;
    const std::string path = MakeH264Movie(folder, 1);
    ASSERT_FALSE(path.empty());
    const std::string soundOnly = MakeMovie(folder, "tone.mov", {"-vn", "-c:a", "aac"}, 1);
    ASSERT_FALSE(soundOnly.empty());
    struct Case {
        const char* name;
        std::string path;
        SInt32 flags;
        Rect expected; // bounds on a movie box of (10, 20) to (130, 180), or that rectangle for sound
    };
    const Case cases[] = {
        {"visible bar", path, 0, Rect{10, 20, 10 + kHeight + 16, 20 + kWidth}},
        {"hidden bar", path, mcNotVisible, Rect{10, 20, 10 + kHeight, 20 + kWidth}},
        {"sound only", soundOnly, 0, Rect{10, 20, 26, 20 + kWidth}},
    };
    const Rect place{10, 20, 10 + kHeight, 20 + kWidth};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        World world(kWidth + 40, kHeight + 40);
        SetGWorld(world.world, nullptr);
        Movie movie = movie_fixtures::MovieOfFile(k.path);
        ASSERT_NE(movie, nullptr);
        MovieController mc = NewMovieController(movie, &place, k.flags);
        ASSERT_NE(mc, nullptr);
        EXPECT_EQ(MCGetControllerPort(mc), world.world);
        Rect bounds{};
        MCGetControllerBoundsRect(mc, &bounds);
        EXPECT_TRUE(EqualRect(&bounds, &k.expected));
        // The bar is the bounds region less the movie's display region.
        RgnHandle bar = MCGetControllerBoundsRgn(mc);
        RgnHandle display = GetMovieDisplayBoundsRgn(movie);
        DiffRgn(bar, display, bar);
        Rect barBounds{};
        GetRegionBounds(bar, &barBounds);
        const Rect expectedBar = k.flags & mcNotVisible ? Rect{}
                                                        : Rect{static_cast<SInt16>(k.expected.bottom - 16),
                                                               k.expected.left, k.expected.bottom, k.expected.right};
        EXPECT_TRUE(EqualRect(&barBounds, &expectedBar));
        DisposeRgn(bar);
        DisposeRgn(display);

        // Bounds set: the movie's box follows, above the bar when it shows.
        const Rect moved{0, 0, static_cast<SInt16>(k.expected.bottom - k.expected.top),
                         static_cast<SInt16>(k.expected.right - k.expected.left)};
        MCSetControllerBoundsRect(mc, &moved);
        Rect box{};
        GetMovieBox(movie, &box);
        if (k.path == path) {
            EXPECT_EQ(box.top, 0);
            EXPECT_EQ(box.bottom, kHeight);
        } else {
            EXPECT_TRUE(EmptyRect(&box));
        }
        // Collapsed: empty bounds.
        const Rect none{};
        MCSetControllerBoundsRect(mc, &none);
        MCGetControllerBoundsRect(mc, &bounds);
        EXPECT_TRUE(EmptyRect(&bounds));

        // The clip: kept for the controller, handed to the movie.
        RgnHandle clip = NewRgn();
        SetRectRgn(clip, 0, 0, 50, 50);
        MCSetClip(mc, clip, clip);
        RgnHandle mine = nullptr, movies = nullptr;
        MCGetClip(mc, &mine, &movies);
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(movies, nullptr);
        EXPECT_TRUE(EqualRgn(mine, clip));
        EXPECT_TRUE(EqualRgn(movies, clip));
        DisposeRgn(mine);
        DisposeRgn(movies);
        DisposeRgn(clip);

        MCSetMovie(mc, nullptr, nullptr, Point{});
        EXPECT_EQ(MCGetMovie(mc), nullptr);
        EXPECT_EQ(DisposeMovieController(mc), noErr);
        DisposeMovie(movie);
    }
    EXPECT_EQ(toolbox::quicktime::LiveMovieControllerCount(), 0);
    EXPECT_EQ(toolbox::quicktime::LiveMovieCount(), 0);
    int forged = 0;
    EXPECT_EQ(DisposeMovieController(reinterpret_cast<MovieController>(&forged)), invalidMovieController);
}

TEST(MovieControllers, MCDrawDrawsTheMovieAndTheBarAndFlushesTheWindow) {
    movie_fixtures::Folder folder;
    const std::string path = MakeH264Movie(folder, 2);
    ASSERT_FALSE(path.empty());
    const Rect content{100, 100, 100 + kHeight + 16, 100 + kWidth};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &window), noErr);
    ShowWindow(window);
    CGrafPtr port = GetWindowPort(window);
    SetGWorld(port, nullptr);
    Movie movie = movie_fixtures::MovieOfFile(path);
    Rect box{};
    GetMovieBox(movie, &box);
    MovieController mc = NewMovieController(movie, &box, 0);
    SetMovieTimeValue(movie, GetMovieTimeScale(movie));
    MCDraw(mc, MCGetControllerPort(mc));

    // The movie's picture above the bar.
    World copy(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            copy.Row(y)[x] = GetPortPixel(port, static_cast<SInt16>(x), static_cast<SInt16>(y));
    EXPECT_GE(Psnr(copy.Area(0, 0, kWidth, kHeight), FfmpegFrame(folder, path, "1")), 35.0);
    // The bar: the flat face, the play triangle's ink, the slider's thumb at the middle.
    const SInt16 barTop = kHeight;
    EXPECT_EQ(GetPortPixel(port, kWidth / 4, barTop + 2) & 0xFFFFFF, 0xDDDDDDu);
    EXPECT_EQ(GetPortPixel(port, 6, barTop + 8) & 0xFFFFFF, 0x555555u);
    const SInt16 from = 18, to = kWidth - 6;
    const SInt16 half = static_cast<SInt16>(from + (to - from) / 2);
    EXPECT_EQ(GetPortPixel(port, half, barTop + 4) & 0xFFFFFF, 0x555555u);
    // Playing shows the pause bars in place of the triangle.
    SetMovieRate(movie, fixed1);
    MCDraw(mc, port);
    EXPECT_EQ(GetPortPixel(port, 8, barTop + 8) & 0xFFFFFF, 0xDDDDDDu);
    EXPECT_EQ(GetPortPixel(port, 5, barTop + 8) & 0xFFFFFF, 0x555555u);
    SetMovieRate(movie, 0);

    // What MCDraw drew reached the screen: the bar, and the picture.
    std::vector<std::uint32_t> presented;
    SInt16 width = 0, height = 0;
    ASSERT_EQ(toolbox::display::ReadPresentedPixels(window, presented, width, height), noErr);
    ASSERT_EQ(width, kWidth);
    EXPECT_EQ(presented[static_cast<std::size_t>(barTop + 2) * width + kWidth / 4] & 0xFFFFFF, 0xDDDDDDu);
    EXPECT_EQ(presented[static_cast<std::size_t>(kHeight / 2) * width + kWidth / 2] & 0xFFFFFF,
              GetPortPixel(port, kWidth / 2, kHeight / 2) & 0xFFFFFF);

    MCSetMovie(mc, nullptr, nullptr, Point{});
    DisposeMovieController(mc);
    DisposeMovie(movie);
    DisposeWindow(window);
}

} // namespace
