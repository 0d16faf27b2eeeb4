// The authoring program on a private X server: started on the sdl backend, the screen
// shows its menu bar with the titles of Editor.resources; XTest clicks on the File title
// and on its Quit item end it with status 0.
//
// Where the title and the item lie is worked out in this process from the same resources
// with the toolbox's headless menus on a screen of the X screen's size (the menu layout
// depends on nothing else).

#include <toolbox/carbon_events.h>
#include <toolbox/display.h>
#include <toolbox/input_script.h>
#include <toolbox/menus.h>
#include <toolbox/resources.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../toolbox/display/x_screen.h"

namespace {

using x_screen::ScreenPixel;

// Dark pixels of the screen inside a rectangle (a title's text).
int DarkPixels(Display* x, const Rect& area) {
    return x_screen::DarkPixels(x, area.left, area.top, area.right, area.bottom);
}

struct Places {
    Rect application{}, file{}, quit{};
};

// The bar as the editor builds it from its resources, laid out headless on a screen of
// width × height: where the first title, "File" and File's "Quit" lie.
std::optional<Places> PlacesOfTheBar(int width, int height) {
    const Rect screen{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    if (toolbox::display::ConfigureScreens(std::span(&screen, 1), GetMBarHeight()) != noErr) return {};
    const std::string bundle =
        std::string(EDITOR_PROGRAM).substr(0, std::string(EDITOR_PROGRAM).find("/Contents/"));
    if (OpenResFile(bundle + "/Contents/Resources/Editor.resources") == kResFileNotOpened) return {};
    for (MenuID id : {128, 129, 130, 131, 134}) {
        MenuRef menu = GetMenu(id);
        if (menu == nullptr) return {};
        if (id == 129 || id == 130) {
            const UInt16 items = CountMenuItems(menu);
            DeleteMenuItem(menu, items);
            DeleteMenuItem(menu, items - 1);
        }
        InsertMenu(menu, 0);
    }
    DrawMenuBar();
    Places places;
    std::optional<Rect> application = toolbox::menus::MenuTitleBounds("Ostrel Editor");
    std::optional<Rect> file = toolbox::menus::MenuTitleBounds("File");
    if (!application || !file) return {};
    places.application = *application;
    places.file = *file;
    std::optional<Rect> quit;
    {
        toolbox::events::InputScript script;
        script.PressMenuTitle(0.1, "File")
            .Call(0.2, [&] { quit = toolbox::menus::OpenMenuItemBounds("Quit"); })
            .ReleaseOnMenuItem(0.3, "Quit");
        RunApplicationEventLoop(); // the standard handler leaves it on 'quit'
    }
    if (!quit) return {};
    places.quit = *quit;
    return places;
}

// Waits (at most seconds) for the child to end, after SIGTERM when term; its exit status,
// -1 when it ended by a signal or was killed, -2 when it still runs (only without term).
int WaitFor(pid_t pid, int seconds, bool term) {
    if (term) kill(pid, SIGTERM);
    int status = 0;
    for (int tries = 0; tries < seconds * 20; ++tries) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!term) return -2;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

} // namespace

TEST(EditorOnX, TheBarShowsItsTitlesAndQuitEndsTheProgram) {
    std::unique_ptr<Display, x_screen::XDisplayCloser> x(XOpenDisplay(nullptr));
    ASSERT_NE(x, nullptr) << "run under xvfb-run";
    int eventBase, errorBase, major, minor;
    ASSERT_TRUE(XTestQueryExtension(x.get(), &eventBase, &errorBase, &major, &minor)) << "no XTest";
    const int width = DisplayWidth(x.get(), DefaultScreen(x.get()));
    const int height = DisplayHeight(x.get(), DefaultScreen(x.get()));
    std::optional<Places> places = PlacesOfTheBar(width, height);
    ASSERT_TRUE(places) << "the bar of Editor.resources could not be laid out";

    const pid_t pid = fork();
    if (pid == 0) {
        setenv("OSTREL_DISPLAY", "sdl", 1);
        execl(EDITOR_PROGRAM, EDITOR_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // The bar shows both titles once the program waits for its user. The bare X screen is a
    // dark-and-light weave, so the bar's own plain colour at its right end is waited for
    // first: ink counted before the bar is there is the screen's, not the titles'.
    constexpr std::uint32_t kBarRgb = 0xEEEEEE;
    const int barH = width - 10, barV = (places->application.top + places->application.bottom) / 2;
    std::uint32_t barPixel = 0;
    int applicationInk = 0, fileInk = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline &&
           (barPixel != kBarRgb || applicationInk < 20 || fileInk < 10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        barPixel = ScreenPixel(x.get(), barH, barV);
        applicationInk = DarkPixels(x.get(), places->application);
        fileInk = DarkPixels(x.get(), places->file);
    }
    ASSERT_EQ(barPixel, kBarRgb) << "the bar across the top of the screen";
    EXPECT_GE(applicationInk, 20) << "the application menu's title";
    EXPECT_GE(fileInk, 10) << "the File title";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Pressed on File, dragged onto Quit and released there.
    const int fileH = (places->file.left + places->file.right) / 2,
              fileV = (places->file.top + places->file.bottom) / 2;
    const int quitH = (places->quit.left + places->quit.right) / 2,
              quitV = (places->quit.top + places->quit.bottom) / 2;
    XTestFakeMotionEvent(x.get(), -1, fileH, fileV, CurrentTime);
    XFlush(x.get());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    XTestFakeButtonEvent(x.get(), 1, True, CurrentTime);
    XFlush(x.get());
    int quitInk = 0;
    for (int tries = 0; tries < 50 && quitInk < 10; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        quitInk = DarkPixels(x.get(), places->quit);
    }
    EXPECT_GE(quitInk, 10) << "File's menu is open with Quit where it was laid out";
    for (int step = 1; step <= 10; ++step) {
        XTestFakeMotionEvent(x.get(), -1, fileH + (quitH - fileH) * step / 10,
                             fileV + (quitV - fileV) * step / 10, CurrentTime);
        XFlush(x.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XTestFakeButtonEvent(x.get(), 1, False, CurrentTime);
    XFlush(x.get());
    const int status = WaitFor(pid, 15, false);
    EXPECT_EQ(status, 0) << "Quit ends the program with status 0";
    // A program that is still there is ended as the system would, and must end well.
    if (status == -2) {
        EXPECT_EQ(WaitFor(pid, 15, true), 0) << "SIGTERM after Quit did not end it";
    }
}
