// The player end to end on a private X server: started on the sdl backend with the example
// project, the screen shows its box colours and the wipe's end state; a copy in full-screen
// mode 0 (made here) shows the border in the project's foreground colour; SIGTERM then ends
// the player with status 0.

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

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../toolbox/display/x_screen.h"
#include "full_screen_copy.h"

namespace {

constexpr std::uint32_t kBack = 0xF5EBD2, kFore = 0x1E6E46, kOpaque = 0xC82828, kFrame = 0x8214AA;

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
    // SIGTERM; the exit status (-1 when it did not exit normally within 20 s).
    int stop() {
        if (pid <= 0) return -1;
        kill(pid, SIGTERM);
        int status = 0;
        for (int tries = 0; tries < 400; ++tries) {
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

} // namespace

TEST(PlayerOnX, ExampleProjectShowsAndQuits) {
    std::unique_ptr<Display, XDisplayCloser> x(XOpenDisplay(nullptr));
    ASSERT_NE(x, nullptr) << "run under xvfb-run";
    RunningPlayer player(EXAMPLES_FOLDER "/Show.qp");
    std::map<std::uint32_t, int> seen;
    // The colours appear as the wipe goes; once it has ended the whole opaque box (240 × 160)
    // and the frame (a 10-pixel pen round 320 × 170) show.
    EXPECT_TRUE(ScreenShows(x.get(), {kOpaque}, 240 * 160, seen)) << "opaque " << seen[kOpaque];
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
        EXPECT_TRUE(ScreenShows(x.get(), {kOpaque}, 240 * 160, seen)) << "opaque " << seen[kOpaque];
        EXPECT_EQ(player.stop(), 0);
    }
    std::filesystem::remove(path);
}
