// The player end to end on a private X server: started on the sdl backend with the example
// project, the screen shows its box colours and the wipe's end state; a copy in full-screen
// mode 0 (made here) shows the border in the project's foreground colour, and copies in mode
// 1 the whole project; a title outside Latin-1 reads back from X (xprop) as the same UTF-8;
// SIGTERM ends the player with status 0, also in the middle of a long wipe. The example's
// movie plays: two screenshots a second apart differ in its area, each one of the frames
// ffmpeg decodes from the movie file.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <cstdio>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../toolbox/display/x_screen.h"
#include "full_screen_copy.h"
#include "movie_frames.h"

namespace {

constexpr std::uint32_t kBack = 0xF5EBD2, kFore = 0x1E6E46, kOpaque = 0xC82828, kFrame = 0x8214AA;
// The example's opaque box, less the still image that covers part of it.
constexpr int kOpaqueShown = 240 * 160 - 120 * 90;

using x_screen::RgbOf;
using x_screen::XDisplayCloser;
using x_screen::XImageDestroyer;

// How many pixels of each colour the whole screen shows.
std::map<std::uint32_t, int> ScreenColours(Display* x) {
    Window root = DefaultRootWindow(x);
    XWindowAttributes attributes;
    XGetWindowAttributes(x, root, &attributes);
    std::unique_ptr<XImage, XImageDestroyer> shot(
        XGetImage(x, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap));
    std::map<std::uint32_t, int> counts;
    if (shot == nullptr) return counts;
    for (int v = 0; v < attributes.height; ++v)
        for (int h = 0; h < attributes.width; ++h)
            ++counts[RgbOf(shot.get(), XGetPixel(shot.get(), h, v))];
    return counts;
}

// The player started on a project, ended by SIGTERM at the end of the scope.
class RunningPlayer {
  public:
    explicit RunningPlayer(const std::string& project) {
        pid = fork();
        if (pid == 0) {
            setenv("OSTREL_DISPLAY", "sdl", 1);
            execl(PLAYER_PROGRAM, PLAYER_PROGRAM, project.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // SIGTERM; the exit status (-1 when it did not exit normally within seconds).
    int stop(int seconds = 20) {
        if (pid <= 0) return -1;
        kill(pid, SIGTERM);
        int status = 0;
        for (int tries = 0; tries < seconds * 20; ++tries) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = 0;
        return -1;
    }
    ~RunningPlayer() {
        if (pid > 0) stop();
    }

  private:
    pid_t pid = -1;
};

// Waits (at most 30 s) until the screen shows every colour, at least `least` pixels of each.
bool ScreenShows(Display* x, const std::set<std::uint32_t>& colours, int least,
                 std::map<std::uint32_t, int>& seen) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        seen = ScreenColours(x);
        bool all = true;
        for (std::uint32_t colour : colours)
            all = all && seen[colour] >= least;
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// The text xprop prints for a window's properties, read in a UTF-8 locale.
std::string PropertiesOf(Window window) {
    const std::string command =
        "LC_ALL=C.UTF-8 xprop -notype -id " + std::to_string(window) + " WM_NAME _NET_WM_NAME";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    if (pipe == nullptr) return text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        text += buffer;
    return text;
}

// Waits (at most 30 s) until a top-level window's properties, as xprop prints them, hold
// every line wanted; answers the last text seen.
bool SomeWindowShows(Display* x, const std::vector<std::string>& wanted, std::string& seen) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) != 0) {
            for (unsigned index = 0; index < count; ++index) {
                const std::string text = PropertiesOf(children[index]);
                bool all = true;
                for (const std::string& line : wanted)
                    all = all && text.find(line) != std::string::npos;
                if (!text.empty()) seen = text;
                if (all) {
                    XFree(children);
                    return true;
                }
            }
            if (children != nullptr) XFree(children);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// The screen's pixels of (left, top) width by height, as BGRA rows.
std::vector<unsigned char> ScreenArea(Display* x, int left, int top, int width, int height) {
    std::unique_ptr<XImage, XImageDestroyer> shot(
        XGetImage(x, DefaultRootWindow(x), left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap));
    std::vector<unsigned char> bytes;
    if (shot == nullptr) return bytes;
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h) {
            const std::uint32_t rgb = RgbOf(shot.get(), XGetPixel(shot.get(), h, v));
            bytes.insert(bytes.end(), {static_cast<unsigned char>(rgb), static_cast<unsigned char>(rgb >> 8),
                                       static_cast<unsigned char>(rgb >> 16), 0xFF});
        }
    return bytes;
}

// The screen position of the example project's (0, 0): the opaque box's top-left corner
// lies at (40, 40) of it. False when the box does not show.
bool ProjectOrigin(Display* x, int& left, int& top) {
    Window root = DefaultRootWindow(x);
    XWindowAttributes attributes;
    XGetWindowAttributes(x, root, &attributes);
    std::unique_ptr<XImage, XImageDestroyer> shot(
        XGetImage(x, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap));
    if (shot == nullptr) return false;
    for (int v = 0; v < attributes.height; ++v)
        for (int h = 0; h < attributes.width; ++h)
            if (RgbOf(shot.get(), XGetPixel(shot.get(), h, v)) == kOpaque) {
                left = h - 40;
                top = v - 40;
                return true;
            }
    return false;
}

} // namespace

// The example's movie (128 x 96 at (490, 300), three seconds, looping) plays on the screen.
TEST(PlayerOnX, TheExampleMoviePlays) {
    constexpr int kMovieLeft = 490, kMovieTop = 300, kMovieWidth = 128, kMovieHeight = 96;
    const player_test::MovieFrames frames(EXAMPLES_FOLDER "/media/movie.mov", kMovieWidth, kMovieHeight);
    ASSERT_GE(frames.Count(), 25u);
    std::unique_ptr<Display, XDisplayCloser> x(XOpenDisplay(nullptr));
    ASSERT_NE(x, nullptr) << "run under xvfb-run";
    RunningPlayer player(EXAMPLES_FOLDER "/Show.qp");
    std::map<std::uint32_t, int> seen;
    ASSERT_TRUE(ScreenShows(x.get(), {kOpaque, kFrame}, kOpaqueShown / 2, seen)) << "opaque " << seen[kOpaque];
    std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // the opening wipe ends
    int left = 0, top = 0;
    ASSERT_TRUE(ProjectOrigin(x.get(), left, top));
    const std::vector<unsigned char> first =
        ScreenArea(x.get(), left + kMovieLeft, top + kMovieTop, kMovieWidth, kMovieHeight);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::vector<unsigned char> second =
        ScreenArea(x.get(), left + kMovieLeft, top + kMovieTop, kMovieWidth, kMovieHeight);
    EXPECT_NE(first, second) << "the movie stands still";
    EXPECT_GE(frames.Best(first), 35.0);
    EXPECT_GE(frames.Best(second), 35.0);
    EXPECT_EQ(player.stop(), 0);
}

TEST(PlayerOnX, ExampleProjectShowsAndQuits) {
    std::unique_ptr<Display, XDisplayCloser> x(XOpenDisplay(nullptr));
    ASSERT_NE(x, nullptr) << "run under xvfb-run";
    RunningPlayer player(EXAMPLES_FOLDER "/Show.qp");
    std::map<std::uint32_t, int> seen;
    // The colours appear as the wipe goes; once it has ended the opaque box (240 × 160, less
    // the 120 × 90 of the still image in front of it) and the frame (a 10-pixel pen round
    // 320 × 170) show.
    EXPECT_TRUE(ScreenShows(x.get(), {kOpaque}, kOpaqueShown, seen)) << "opaque " << seen[kOpaque];
    EXPECT_TRUE(ScreenShows(x.get(), {kBack, kFrame}, 2 * 10 * (320 + 170 - 20), seen))
        << "back " << seen[kBack] << ", frame " << seen[kFrame];
    EXPECT_EQ(player.stop(), 0);
}

TEST(PlayerOnX, FullScreenCopyShowsTheBorder) {
    const std::filesystem::path path = player_test::FullScreenCopy(EXAMPLES_FOLDER "/Show.qp", "ShowFull");
    ASSERT_FALSE(path.empty());
    std::unique_ptr<Display, XDisplayCloser> x(XOpenDisplay(nullptr));
    ASSERT_NE(x, nullptr);
    {
        RunningPlayer player(path.string());
        std::map<std::uint32_t, int> seen;
        // On 1024 × 768 the border around the 640 × 480 project is 1024 × 768 - 640 × 480 pixels.
        EXPECT_TRUE(ScreenShows(x.get(), {kFore}, 1024 * 768 - 640 * 480 - 1024, seen))
            << "fore " << seen[kFore];
        EXPECT_TRUE(ScreenShows(x.get(), {kOpaque}, kOpaqueShown, seen)) << "opaque " << seen[kOpaque];
        EXPECT_EQ(player.stop(), 0);
    }
    std::filesystem::remove(path);
}

// Full-screen mode 1 (the screen takes the project's size) shows the whole project: the
// example's frame box, which reaches to (480, 430), and the far corner of a 320 x 200 one.
TEST(PlayerOnX, ModeOneShowsTheWholeProject) {
    std::unique_ptr<Display, XDisplayCloser> x(XOpenDisplay(nullptr));
    ASSERT_NE(x, nullptr);
    {
        const std::filesystem::path path =
            player_test::ModeOneCopy(EXAMPLES_FOLDER "/Show.qp", "ShowModeOne");
        ASSERT_FALSE(path.empty());
        RunningPlayer player(path.string());
        std::map<std::uint32_t, int> seen;
        EXPECT_TRUE(ScreenShows(x.get(), {kOpaque}, kOpaqueShown, seen)) << "opaque " << seen[kOpaque];
        EXPECT_TRUE(ScreenShows(x.get(), {kFrame}, 2 * 10 * (320 + 170 - 20), seen))
            << "frame " << seen[kFrame];
        EXPECT_EQ(player.stop(), 0);
        std::filesystem::remove(path);
    }
    {
        const std::filesystem::path path = player_test::SmallProject("SmallModeOne", 1);
        RunningPlayer player(path.string());
        std::map<std::uint32_t, int> seen;
        const int corner = player_test::kCornerSide * player_test::kCornerSide;
        EXPECT_TRUE(ScreenShows(x.get(), {player_test::kTopLeftColour, player_test::kBottomRightColour},
                                corner, seen))
            << "top left " << seen[player_test::kTopLeftColour] << ", bottom right "
            << seen[player_test::kBottomRightColour];
        EXPECT_EQ(player.stop(), 0);
        std::filesystem::remove(path);
    }
}

// A title with a character outside Latin-1 ("\u2013") reaches X as the same UTF-8, in both
// WM_NAME and _NET_WM_NAME.
TEST(PlayerOnX, TitleReadsBackAsUtf8) {
    const std::string title = "Show \xE2\x80\x93 dash";
    const std::filesystem::path path =
        player_test::EditedCopy(EXAMPLES_FOLDER "/Show.qp", "ShowTitle",
                                {{"TITLE is \"Ostrel example\";", "TITLE is \"" + title + "\";"}});
    ASSERT_FALSE(path.empty());
    std::unique_ptr<Display, XDisplayCloser> x(XOpenDisplay(nullptr));
    ASSERT_NE(x, nullptr);
    RunningPlayer player(path.string());
    std::string seen;
    EXPECT_TRUE(
        SomeWindowShows(x.get(), {"WM_NAME = \"" + title + "\"", "_NET_WM_NAME = \"" + title + "\""}, seen))
        << seen;
    EXPECT_EQ(player.stop(), 0);
    std::filesystem::remove(path);
}

// SIGTERM while a ten-minute wipe shows (some of it revealed, most not): the player ends
// at once with status 0 (the 10 s only bound a failure).
TEST(PlayerOnX, TermDuringALongWipeEndsThePlayer) {
    const std::filesystem::path path =
        player_test::LongWipeCopy(EXAMPLES_FOLDER "/Show.qp", "ShowLongWipe", 600);
    ASSERT_FALSE(path.empty());
    std::unique_ptr<Display, XDisplayCloser> x(XOpenDisplay(nullptr));
    ASSERT_NE(x, nullptr);
    RunningPlayer player(path.string());
    std::map<std::uint32_t, int> seen;
    // A column of the background a second: two columns show the wipe under way.
    ASSERT_TRUE(ScreenShows(x.get(), {kBack}, 2 * 480, seen)) << "back " << seen[kBack];
    EXPECT_LT(seen[kBack], 640 * 480 / 2) << "the wipe is far from its end";
    EXPECT_EQ(player.stop(10), 0);
    std::filesystem::remove(path);
}
