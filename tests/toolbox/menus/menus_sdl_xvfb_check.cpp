// The menu bar under the sdl backend on an X server (run under xvfb-run): the bar shows
// across the top of the screen with its titles, XTest clicks on a title and on an item of
// the menu that opens choose it (the 'quit' command ends the loop), and the wheel over a
// window arrives as kEventMouseWheelMoved. Fails, never skips, when there is no display.
#include "../events/event_support.h"

#include <toolbox/menus.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

// Xlib last: its macros (None, Bool, Status...) would break the headers above.
#include "../display/x_screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace test;
using namespace toolbox::display;
using x_screen::ScreenPixel;

namespace {

constexpr std::uint32_t kBarRgb = 0xEEEEEE, kHighlightRgb = 0x2E6BC6;

// Dark pixels of the screen inside a rectangle (a title's text).
int DarkPixels(Display* x, const Rect& area) {
    return x_screen::DarkPixels(x, area.left, area.top, area.right, area.bottom);
}

void Click(Display* x, Point where) {
    XTestFakeMotionEvent(x, -1, where.h, where.v, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
}

Point Middle(const Rect& bounds) {
    return Point{static_cast<SInt16>((bounds.top + bounds.bottom) / 2),
                 static_cast<SInt16>((bounds.left + bounds.right) / 2)};
}

} // namespace

TEST(MenusOnX, TheBarShowsAndClicksChooseFromIt) {
    const char* displayName = std::getenv("DISPLAY");
    ASSERT_TRUE(displayName != nullptr && *displayName != 0) << "run under xvfb-run: DISPLAY is not set";
    ASSERT_EQ(UseBackend(BackendKind::Sdl), noErr) << "SDL could not start on the X display";
    std::unique_ptr<Display, x_screen::XDisplayCloser> x(XOpenDisplay(nullptr));
    ASSERT_NE(x, nullptr);
    int eventBase, errorBase, major, minor;
    ASSERT_TRUE(XTestQueryExtension(x.get(), &eventBase, &errorBase, &major, &minor)) << "no XTest";

    MenuRef file = NewMenu(200, reinterpret_cast<const unsigned char*>("\x04"
                                                                       "File"));
    ASSERT_NE(file, nullptr);
    AppendMenuItemText(file, reinterpret_cast<const unsigned char*>("\x04"
                                                                    "Open"));
    AppendMenuItemText(file, reinterpret_cast<const unsigned char*>("\x04"
                                                                    "Quit"));
    SetMenuItemCommandID(file, 1, MakeFourCharCode("open"));
    SetMenuItemCommandID(file, 2, MakeFourCharCode("quit"));
    InsertMenu(file, 0);
    DrawMenuBar();
    const SInt16 barHeight = GetMBarHeight();
    ASSERT_GT(barHeight, 0);
    std::optional<Rect> title = toolbox::menus::MenuTitleBounds("File");
    ASSERT_TRUE(title);

    std::vector<UInt32> commands;
    ScopedHandler handler(GetApplicationEventTarget(), {{kEventClassCommand, kEventCommandProcess}},
                          [&](EventHandlerCallRef, EventRef event) -> OSStatus {
                              HICommand command;
                              GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr,
                                                sizeof command, nullptr, &command);
                              commands.push_back(command.commandID);
                              return eventNotHandledErr; // the standard handler quits on 'quit'
                          });
    // Seen on the screen: the bar before the click, the title highlighted while its menu is open.
    std::uint32_t barPixel = 0, litPixel = 0;
    int titleInk = 0;
    int stage = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    ScopedTimer drive(0.1, 0.1, [&] {
        if (stage == 0) {
            barPixel = ScreenPixel(x.get(), 1000, barHeight / 2);
            titleInk = DarkPixels(x.get(), *title);
            Click(x.get(), Middle(*title)); // press and release: the menu stays open
            stage = 1;
        } else if (stage == 1) {
            if (std::optional<Rect> quit = toolbox::menus::OpenMenuItemBounds("Quit")) {
                litPixel = ScreenPixel(x.get(), title->left + 2, 2);
                Click(x.get(), Middle(*quit));
                stage = 2;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) QuitApplicationEventLoop();
    });
    RunApplicationEventLoop();
    EXPECT_EQ(barPixel, kBarRgb) << "the bar across the top of the screen";
    EXPECT_GT(titleInk, 10) << "the title's text";
    EXPECT_EQ(litPixel, kHighlightRgb) << "the open menu's title";
    EXPECT_EQ(commands, std::vector<UInt32>{MakeFourCharCode("quit")});
    EXPECT_EQ(stage, 2);

    // The wheel over a window: one turn away from the user.
    OwnedWindow window = MakeWindow(Rect{200, 200, 400, 500});
    ShowWindow(window.get());
    std::optional<SInt32> delta;
    WindowRef under = nullptr;
    ScopedHandler wheel(GetApplicationEventTarget(), {{kEventClassMouse, kEventMouseWheelMoved}},
                        [&](EventHandlerCallRef, EventRef event) -> OSStatus {
                            SInt32 value = 0;
                            GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr,
                                              sizeof value, nullptr, &value);
                            GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr,
                                              sizeof under, nullptr, &under);
                            delta = value;
                            QuitApplicationEventLoop();
                            return noErr;
                        });
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool turned = false;
    ScopedTimer turn(0.2, 0.1, [&] {
        if (!turned) {
            XTestFakeMotionEvent(x.get(), -1, 300, 300, CurrentTime);
            XTestFakeButtonEvent(x.get(), 4, True, CurrentTime); // X's wheel up: away from the user
            XTestFakeButtonEvent(x.get(), 4, False, CurrentTime);
            XFlush(x.get());
            turned = true;
        }
        if (std::chrono::steady_clock::now() > deadline) QuitApplicationEventLoop();
    });
    RunApplicationEventLoop();
    ASSERT_TRUE(delta.has_value()) << "no wheel event";
    EXPECT_EQ(*delta, 1);
    EXPECT_EQ(under, window.get());
    DisposeMenu(file);
}

// A press read in the same batch as the focus moving to its window is a press like any
// other: the window that gains focus gets its mouse-down (a program busy a moment before
// its loop reads input, as at start-up, sees exactly that).
TEST(MenusOnX, APressArrivingWithTheFocusIsKept) {
    ASSERT_EQ(UseBackend(BackendKind::Sdl), noErr) << "SDL could not start on the X display";
    std::unique_ptr<Display, x_screen::XDisplayCloser> x(XOpenDisplay(nullptr));
    ASSERT_NE(x, nullptr);
    OwnedWindow first = MakeWindow(Rect{200, 100, 400, 300});
    OwnedWindow second = MakeWindow(Rect{200, 500, 400, 700});
    ShowWindow(first.get());
    ShowWindow(second.get());
    // The X window at a point of the screen (no window manager: a child of the root).
    auto windowAt = [&](int h, int v) {
        Window child = 0;
        int ignoredH, ignoredV;
        XTranslateCoordinates(x.get(), DefaultRootWindow(x.get()), DefaultRootWindow(x.get()), h, v,
                              &ignoredH, &ignoredV, &child);
        return child;
    };
    std::vector<Point> presses;
    ScopedHandler mouse(GetApplicationEventTarget(), {{kEventClassMouse, kEventMouseDown}},
                        [&](EventHandlerCallRef, EventRef event) -> OSStatus {
                            Point where{};
                            GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr,
                                              sizeof where, nullptr, &where);
                            presses.push_back(where);
                            return eventNotHandledErr;
                        });
    int stage = 0;
    Window firstX = 0, secondX = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    ScopedTimer drive(0.3, 0.3, [&] {
        if (stage == 0) { // the first window takes the focus
            firstX = windowAt(200, 300);
            secondX = windowAt(600, 300);
            if (firstX != 0 && secondX != 0 && firstX != secondX) {
                XSetInputFocus(x.get(), firstX, RevertToParent, CurrentTime);
                XSync(x.get(), False);
                stage = 1;
            }
        } else if (stage == 1) { // the focus and a click on the second arrive together
            XSetInputFocus(x.get(), secondX, RevertToParent, CurrentTime);
            XTestFakeMotionEvent(x.get(), -1, 600, 300, CurrentTime);
            XTestFakeButtonEvent(x.get(), 1, True, CurrentTime);
            XTestFakeButtonEvent(x.get(), 1, False, CurrentTime);
            XSync(x.get(), False);
            stage = 2;
        } else if (stage == 2) {
            QuitApplicationEventLoop();
        }
        if (std::chrono::steady_clock::now() > deadline) QuitApplicationEventLoop();
    });
    RunApplicationEventLoop();
    ASSERT_EQ(stage, 2) << "the two windows were not found on the screen";
    ASSERT_EQ(presses.size(), 1u) << "the press on the window gaining the focus";
    EXPECT_EQ(presses[0].h, 600);
    EXPECT_EQ(presses[0].v, 300);
}

// Pressed on a title, dragged down onto an item and released there: the item is chosen.
// The open menu's window takes the focus when shown, while the X server still sends the
// drag to the bar's window; the points must stay where the pointer is, not inside the bar.
TEST(MenusOnX, APressDraggedOntoAnItemChoosesIt) {
    ASSERT_EQ(UseBackend(BackendKind::Sdl), noErr) << "SDL could not start on the X display";
    std::unique_ptr<Display, x_screen::XDisplayCloser> x(XOpenDisplay(nullptr));
    ASSERT_NE(x, nullptr);
    MenuRef file = NewMenu(210, reinterpret_cast<const unsigned char*>("\x04"
                                                                       "File"));
    MenuRef edit = NewMenu(211, reinterpret_cast<const unsigned char*>("\x04"
                                                                       "Edit"));
    ASSERT_TRUE(file != nullptr && edit != nullptr);
    for (const char* text : {"\x04" "Open", "\x05" "Close", "\x04" "Save", "\x04" "Quit"})
        AppendMenuItemText(file, reinterpret_cast<const unsigned char*>(text));
    SetMenuItemCommandID(file, 4, MakeFourCharCode("quit"));
    AppendMenuItemText(edit, reinterpret_cast<const unsigned char*>("\x04"
                                                                    "Undo"));
    SetMenuItemCommandID(edit, 1, MakeFourCharCode("undo"));
    InsertMenu(file, 0);
    InsertMenu(edit, 0);
    DrawMenuBar();
    std::optional<Rect> title = toolbox::menus::MenuTitleBounds("File");
    ASSERT_TRUE(title);
    std::vector<UInt32> commands;
    ScopedHandler handler(GetApplicationEventTarget(), {{kEventClassCommand, kEventCommandProcess}},
                          [&](EventHandlerCallRef, EventRef event) -> OSStatus {
                              HICommand command;
                              GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr,
                                                sizeof command, nullptr, &command);
                              commands.push_back(command.commandID);
                              return eventNotHandledErr; // the standard handler quits on 'quit'
                          });
    const Point from = Middle(*title);
    std::optional<Point> to;
    int stage = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    ScopedTimer drive(0.2, 0.1, [&] {
        if (stage == 0) {
            XTestFakeMotionEvent(x.get(), -1, from.h, from.v, CurrentTime);
            XTestFakeButtonEvent(x.get(), 1, True, CurrentTime);
            XFlush(x.get());
            stage = 1;
        } else if (stage == 1) {
            if (std::optional<Rect> quit = toolbox::menus::OpenMenuItemBounds("Quit")) {
                to = Middle(*quit);
                stage = 2;
            }
        } else if (stage == 2) { // in one move onto Quit, right of the title: seen inside the
            // bar that point would lie on Edit's title and open that menu instead
            XTestFakeMotionEvent(x.get(), -1, title->right + 10, to->v, CurrentTime);
            XFlush(x.get());
            stage = 3;
        } else if (stage == 3) {
            XTestFakeButtonEvent(x.get(), 1, False, CurrentTime);
            XFlush(x.get());
            stage = 4;
        }
        if (std::chrono::steady_clock::now() > deadline) QuitApplicationEventLoop();
    });
    RunApplicationEventLoop();
    EXPECT_EQ(stage, 4) << "the File menu did not open";
    EXPECT_EQ(commands, std::vector<UInt32>{MakeFourCharCode("quit")});
    DeleteMenu(210);
    DeleteMenu(211);
    DisposeMenu(file);
    DisposeMenu(edit);
}
