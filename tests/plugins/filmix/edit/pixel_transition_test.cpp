// cPixelTransitionOp's UPDATESAFE in the authoring build, on a stage whose headless window
// sits off the desktop's origin, under the harness's manual clock: a dissolve inside the
// stage's refresh shows its steps one wait at a time; each procedure writes exactly the
// rectangle asked for, in the window's own coordinates; every give-up draws nothing and
// makes UPDATE answer NONE (so the stage copies the area itself); a window across two
// screens gives up and the refresh shows the picture all the same.
#include <toolbox/display.h>
#include <toolbox/time_bases.h>
#include <toolbox/windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "../run/filmix_support.h"

namespace {

using namespace filmix_test;

constexpr int kWidth = 96, kHeight = 64;
constexpr SInt16 kWindowLeft = 150, kWindowTop = 120;
constexpr std::uint32_t kSentinel = 0xFF00FF00, kRed = 0xFFFF0000, kWhite = 0xFFFFFFFF;

// Test classes refining the plug-in's: GETIDs outside the table.
constexpr char kScript[] = R"(module PixelTransitionScript: 0;
class cThirdPixelTransitionOp is EditFilmix!cPixelTransitionOp; has GETID() do result := 3; end; end;
class cNegativePixelTransitionOp is EditFilmix!cPixelTransitionOp; has GETID() do result := -1; end; end;
class cNoIdPixelTransitionOp is EditFilmix!cPixelTransitionOp; has GETID() do result := void; end; end;
)";

class PixelTransition : public FilmixTest {
  protected:
    void SetUp() override {
        FilmixTest::SetUp();
        savedScreens = toolbox::display::ScreenRects();
        savedMenuBar = GetMBarHeight();
        ASSERT_EQ(toolbox::display::UseBackend(toolbox::display::BackendKind::Headless), noErr);
        toolbox::quicktime::SetMoviesTaskHook([this](Movie, SInt32) { onMoviesTask(); });
    }
    void TearDown() override {
        toolbox::quicktime::SetMoviesTaskHook({});
        FilmixTest::TearDown(); // releases the window and the world
        toolbox::display::ConfigureScreens(savedScreens, savedMenuBar);
    }

    // roots[0] := a stage of kWidth × kHeight on a new window whose content's top-left is
    // at (left, top) globally, filled with the sentinel and flushed; its offscreen red; mask
    // and clip the whole stage; QTOFFSCREEN and QTONSCREEN set as the service object sets them.
    void makeStage(SInt16 left = kWindowLeft, SInt16 top = kWindowTop) {
        const Rect content{top, left, SInt16(top + kHeight), SInt16(left + kWidth)};
        ASSERT_EQ(CreateNewWindow(kPlainWindowClass, kWindowNoAttributes, &content, &window), noErr);
        ShowWindow(window);
        WindowRef made = window;
        const Value windowPointer =
            qel::makeValue(qel::kTagPointer, keep(vessa::kWindowKind, made, [made] { DisposeWindow(made); }));
        world = newWorld(kWidth, kHeight, kRed);
        const Value worldValue = worldPointer(world);
        fillWindow(kSentinel);
        roots[0] = create(Q_CRUNTIME);
        setField(roots[0], Q_OFFSCREEN, worldValue);
        setField(roots[0], Q_QTOFFSCREEN, worldValue);
        setField(roots[0], Q_ONSCREEN, windowPointer);
        setField(roots[0], Q_QTONSCREEN, windowPointer);
        roots[1] = regionObject(Rect{0, 0, kHeight, kWidth});
        setField(roots[0], Q_CLIPREGION, roots[1]);
        roots[1] = regionObject(Rect{0, 0, kHeight, kWidth});
        setField(roots[0], Q_MASKREGION, roots[1]);
    }
    // roots[2] := a transition of class id (fx) lasting duration units of scale a second.
    void makeTransition(uint16_t classId, int32_t duration, int32_t scale) {
        roots[2] = createIn(kFilmix, classId);
        setFieldFx(roots[2], fx::Q_DURATION, integer(duration));
        setFieldFx(roots[2], fx::Q_TIMESCALE, integer(scale));
    }
    // roots[2] := a transition of a class of the test script.
    void makeScriptedTransition(const std::string& name) {
        static const std::string path = [] {
            const auto file = std::filesystem::temp_directory_path() /
                              ("PixelTransitionScript-" + std::to_string(getpid()) + ".q");
            std::ofstream(file) << kScript;
            return file.string();
        }();
        ASSERT_EQ(run([&] { roots[2] = newScripted(path, "PixelTransitionScript!" + name, &roots[5]); }), 0);
        setFieldFx(roots[2], fx::Q_DURATION, integer(16));
        setFieldFx(roots[2], fx::Q_TIMESCALE, integer(1));
    }

    void fillWindow(std::uint32_t colour) {
        CGrafPtr port = GetWindowPort(window);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixelOf(port, x, y) = colour;
        QDFlushPortBuffer(port, nullptr);
    }
    // How many of the window's pixels no longer show the sentinel: in its port, and as
    // the last flushes presented them.
    long changedInPort() const {
        long changed = 0;
        CGrafPtr port = GetWindowPort(window);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                changed += pixelOf(port, x, y) != kSentinel;
        return changed;
    }
    long changedOnScreen() const {
        std::vector<std::uint32_t> pixels;
        SInt16 width = 0, height = 0;
        EXPECT_EQ(toolbox::display::ReadPresentedPixels(window, pixels, width, height), noErr);
        long changed = 0;
        for (std::uint32_t pixel : pixels)
            changed += pixel != kSentinel;
        return changed;
    }
    // True when the window's port shows inside within r and the sentinel elsewhere.
    ::testing::AssertionResult windowShows(const Rect& r, std::uint32_t inside) const {
        CGrafPtr port = GetWindowPort(window);
        long wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                wrong += pixelOf(port, x, y) != (in ? inside : kSentinel);
            }
        if (wrong == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong << " pixels differ";
    }

    // UPDATESAFE or UPDATE (message, fx) over x, y, width, height sent to the transition:
    // the code raised (also 0, which the harness's run cannot tell from none), and the answer.
    std::optional<int32_t> sendOver(uint16_t message, int32_t x, int32_t y, int32_t width, int32_t height,
                                    Value* answer = nullptr) {
        std::optional<int32_t> code;
        EXPECT_EQ(runIn(kFilmix,
                        [&] {
                            qel::fqProtect(
                                machine,
                                [&] {
                                    const Value result =
                                        qel::fqSend(machine, message, roots[2],
                                                    {roots[0], qel::makeInteger(x), qel::makeInteger(y),
                                                     qel::makeInteger(width), qel::makeInteger(height)});
                                    if (answer != nullptr) *answer = result;
                                },
                                [&](int32_t raised) {
                                    code = raised;
                                    machine->error = 0;
                                });
                        }),
                  0);
        return code;
    }

    // MoviesTask's hook: notes what the window shows at each call and moves the clock on.
    void onMoviesTask() {
        inPort.push_back(changedInPort());
        onScreen.push_back(changedOnScreen());
        clock.AdvanceMicroseconds(advance);
    }

    WindowRef window = nullptr;
    GWorldPtr world = nullptr;
    std::vector<long> inPort, onScreen; // at each MoviesTask call
    UInt64 advance = 1000000;           // microseconds each MoviesTask call moves the clock on

  private:
    std::vector<Rect> savedScreens;
    SInt16 savedMenuBar = 0;
};

// In the stage's refresh, a dissolve of the whole 96 × 64 stage (N = 384) over 16 units of
// 1 a second: each step waits one second (16 units at 16 a second). The clock moves 0.6 s a
// call, so every wait takes two MoviesTask calls; the k-th wait's calls see k × 385 new
// pixels in the port and, flushed by its first call, on the screen. The whole area shows at
// the end.
TEST_F(PixelTransition, ADissolveInTheRefreshShowsOneStepAWait) {
    makeStage();
    makeTransition(fx::Q_CDISSOLVETRANSITIONOP, 16, 1);
    setField(roots[0], Q_TRANSITION, roots[2]);
    advance = 600000;
    ASSERT_EQ(raised(Q_REFRESHSCREENS, roots[0]), 0);

    constexpr long kStep = (kWidth * kHeight >> 4) + 1, kWaits = (kWidth * kHeight - 1) / kStep;
    ASSERT_EQ(inPort.size(), std::size_t(2 * kWaits));
    for (long k = 1; k <= kWaits; ++k) {
        SCOPED_TRACE("wait " + std::to_string(k));
        EXPECT_EQ(inPort[std::size_t(2 * k - 2)], k * kStep);
        EXPECT_EQ(inPort[std::size_t(2 * k - 1)], k * kStep);
        EXPECT_EQ(onScreen[std::size_t(2 * k - 2)], (k - 1) * kStep);
        EXPECT_EQ(onScreen[std::size_t(2 * k - 1)], k * kStep);
    }
    // The refresh composed white over the red (no project, no document).
    EXPECT_TRUE(windowShows(Rect{0, 0, kHeight, kWidth}, kWhite));
    EXPECT_EQ(changedOnScreen(), long(kWidth) * kHeight);
    EXPECT_EQ(field(roots[0], Q_TRANSITION), gqVoid);
}

// Each procedure writes exactly the rectangle (window coordinates) from the same place of
// the offscreen, and UPDATESAFE answers true; UPDATE answers the same.
TEST_F(PixelTransition, EachProcedureWritesExactlyTheRectangle) {
    makeStage();
    const uint16_t classes[] = {fx::Q_CDISSOLVETRANSITIONOP, fx::Q_CHORIZONTALBLINDTRANSITIONOP,
                                fx::Q_CVERTICALBLINDTRANSITIONOP};
    for (int id = 0; id < 3; ++id)
        for (uint16_t message : {fx::Q_UPDATESAFE, fx::Q_UPDATE}) {
            SCOPED_TRACE("id " + std::to_string(id) + (message == fx::Q_UPDATE ? " UPDATE" : " UPDATESAFE"));
            fillWindow(kSentinel);
            // A picture of the offscreen: each pixel its own colour.
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    pixelOf(world, x, y) = 0xFF000000u | std::uint32_t(y << 8 | x);
            makeTransition(classes[id], 16, 1);
            inPort.clear();
            Value answer{};
            EXPECT_EQ(sendOver(message, 10, 7, 50, 30, &answer), std::nullopt);
            EXPECT_EQ(answer, gqTrue);
            long wrong = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const bool in = x >= 10 && x < 60 && y >= 7 && y < 37;
                    wrong += pixelOf(GetWindowPort(window), x, y) != (in ? pixelOf(world, x, y) : kSentinel);
                }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(inPort.size(),
                      id == 0 ? std::size_t((50 * 30 - 1) / ((50 * 30 >> 4) + 1)) : std::size_t(16));
        }
}

// Every give-up raises 0 before anything is drawn or waited for, and makes UPDATE answer
// NONE; GETIDs outside 0 to 2 raise kRuntimeFailure through both.
TEST_F(PixelTransition, GiveUpsDrawNothing) {
    makeStage();
    struct Case {
        const char* name;
        int32_t duration, scale;
        int32_t x, y, width, height;
        std::optional<int32_t> code;
    };
    const Case cases[] = {
        {"DURATION 0", 0, 1, 0, 0, 10, 10, 0},
        {"TIMESCALE -1", 16, -1, 0, 0, 10, 10, 0},
        {"TIMESCALE whose 16-fold leaves 32 bits", 16, 0x08000000, 0, 0, 10, 10, 0},
        {"TIMESCALE just within", 1 << 30, 0x07FFFFFF, 0, 0, 10, 10, std::nullopt},
        {"empty", 16, 1, 5, 5, 0, 10, 0},
        {"inverted", 16, 1, 5, 5, 10, -3, 0},
        {"right wrapping at 16 bits", 16, 1, 32760, 0, 20, 10, 0},
        {"past the window's right", 16, 1, 90, 0, 10, 10, 0},
        {"above the window", 16, 1, 0, -1, 10, 10, 0},
        {"within", 16, 1, 86, 54, 10, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillWindow(kSentinel);
        inPort.clear();
        makeTransition(fx::Q_CHORIZONTALBLINDTRANSITIONOP, c.duration, c.scale);
        EXPECT_EQ(sendOver(fx::Q_UPDATESAFE, c.x, c.y, c.width, c.height), c.code);
        if (c.code) {
            EXPECT_TRUE(inPort.empty());
            EXPECT_TRUE(windowShows(Rect{}, kRed));
            Value answer = gqTrue;
            EXPECT_EQ(sendOver(fx::Q_UPDATE, c.x, c.y, c.width, c.height, &answer), std::nullopt);
            EXPECT_EQ(answer, gqVoid);
            EXPECT_TRUE(windowShows(Rect{}, kRed));
        } else {
            EXPECT_EQ(inPort.size(), std::size_t(16));
            EXPECT_TRUE(windowShows(
                Rect{SInt16(c.y), SInt16(c.x), SInt16(c.y + c.height), SInt16(c.x + c.width)}, kRed));
        }
    }
    fillWindow(kSentinel);
    for (const char* name :
         {"cThirdPixelTransitionOp", "cNegativePixelTransitionOp", "cNoIdPixelTransitionOp"}) {
        SCOPED_TRACE(name);
        makeScriptedTransition(name);
        EXPECT_EQ(sendOver(fx::Q_UPDATESAFE, 0, 0, 10, 10), std::optional<int32_t>(qel::kRuntimeFailure));
        EXPECT_EQ(sendOver(fx::Q_UPDATE, 0, 0, 10, 10), std::optional<int32_t>(qel::kRuntimeFailure));
    }
    EXPECT_TRUE(windowShows(Rect{}, kRed));
}

// A window across two screens: the dissolve gives up, UPDATE answers NONE, and the refresh
// copies the picture itself: all of it shows, without a wait.
TEST_F(PixelTransition, AWindowAcrossTwoScreensGivesUpAndTheStageCopies) {
    const Rect screens[] = {Rect{0, 0, 600, 800}, Rect{0, 800, 600, 1600}};
    ASSERT_EQ(toolbox::display::ConfigureScreens(screens, 20), noErr);
    makeStage(800 - kWidth / 2, 100);
    makeTransition(fx::Q_CDISSOLVETRANSITIONOP, 16, 1);
    Value answer = gqTrue;
    EXPECT_EQ(sendOver(fx::Q_UPDATE, 0, 0, kWidth, kHeight, &answer), std::nullopt);
    EXPECT_EQ(answer, gqVoid);
    EXPECT_TRUE(windowShows(Rect{}, kRed));
    // Only its left half, on the first screen: that one stays on one screen.
    EXPECT_EQ(sendOver(fx::Q_UPDATESAFE, 0, 0, kWidth / 2, kHeight, &answer), std::nullopt);
    EXPECT_TRUE(windowShows(Rect{0, 0, kHeight, kWidth / 2}, kRed));

    fillWindow(kSentinel);
    inPort.clear();
    setField(roots[0], Q_TRANSITION, roots[2]);
    ASSERT_EQ(raised(Q_REFRESHSCREENS, roots[0]), 0);
    EXPECT_TRUE(inPort.empty());
    EXPECT_TRUE(windowShows(Rect{0, 0, kHeight, kWidth}, kWhite));
    EXPECT_EQ(changedOnScreen(), long(kWidth) * kHeight);
}

} // namespace
