// A view on a private X server: the authoring harness, on the sdl backend, opens a window
// of 'DLOG' 300 at (300, 100) whose view A (200 x 100 at (20, 30)) paints itself black
// (tests/vessa/edit/windows/view_on_x_test.cpp). The X screen shows that black square, and
// an XTest click in it reaches the view's CLICK, which ends the harness's test with success.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <csignal>
#include <memory>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../toolbox/display/x_screen.h"

TEST(ViewOnX, TheViewsDrawingShowsAndAClickReachesIt) {
    std::string failure;
    std::unique_ptr<Display, x_screen::XDisplayCloser> x = x_screen::OpenXTestDisplay(failure);
    ASSERT_NE(x, nullptr) << failure;
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("OSTREL_DISPLAY", "sdl", 1);
        setenv("OSTREL_VIEW_ON_X", "1", 1);
        execl(EDIT_HARNESS, EDIT_HARNESS, "--gtest_filter=EditOnX.*", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // View A covers (320, 130) to (520, 230) of the screen; its inner part turns black.
    constexpr int kLeft = 330, kTop = 140, kRight = 510, kBottom = 220;
    const int area = (kRight - kLeft) * (kBottom - kTop);
    // A new SDL window shows black until its first update is presented, so the square counts
    // only once the window's white content beside the view shows as well.
    int dark = 0;
    std::uint32_t beside = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && (dark < area || beside != 0xFFFFFFu)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        dark = x_screen::DarkPixels(x.get(), kLeft, kTop, kRight, kBottom);
        beside = x_screen::ScreenPixel(x.get(), 310, 180);
    }
    EXPECT_EQ(dark, area) << "the view's black square on the screen";
    EXPECT_EQ(beside, 0xFFFFFFu) << "the window's white left of the view";
    EXPECT_EQ(x_screen::ScreenPixel(x.get(), 420, 235), 0xFFFFFFu) << "and below it";
    XTestFakeMotionEvent(x.get(), -1, 420, 180, CurrentTime);
    XFlush(x.get());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    XTestFakeButtonEvent(x.get(), 1, True, CurrentTime);
    XFlush(x.get());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(x.get(), 1, False, CurrentTime);
    XFlush(x.get());
    int status = 0;
    bool ended = false;
    for (int tries = 0; tries < 600 && !ended; ++tries) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "the harness ends once its view has the click";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the harness's test passed";
}
