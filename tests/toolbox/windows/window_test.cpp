// The window layer on the headless desktop: creation and ports, bounds of the
// frame's parts, order and visibility, moving and sizing, titles, stale references.
#include "window_support.h"

#include <toolbox/display.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using test::OwnedWindow;
using test::Same;

// Makes a window of a class (the argument order the tests read best in).
OwnedWindow MakeWindow(WindowClass windowClass, Rect content) {
    return test::MakeWindow(content, windowClass);
}

class Windows : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(toolbox::display::UseBackend(toolbox::display::BackendKind::Headless), noErr);
    }
};

} // namespace

// A new window is hidden, white, and its port covers the content from (0, 0).
TEST_F(Windows, CreatedWithAPortOverTheContent) {
    OwnedWindow window = MakeWindow(kDocumentWindowClass, Rect{100, 50, 300, 450});
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window.get()));
    CGrafPtr port = GetWindowPort(window.get());
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(GetWindowFromPort(port), window.get());
    Rect bounds;
    GetPortBounds(port, &bounds);
    EXPECT_TRUE(Same(bounds, Rect{0, 0, 200, 400}));
    EXPECT_EQ(GetPortPixel(port, 399, 199), 0xFFFFFFFFu);
}

// Structure and title bar follow the class's virtual frame.
TEST_F(Windows, BoundsOfTheFrameParts) {
    struct Case {
        WindowClass windowClass;
        SInt16 titleBar;
    };
    for (Case entry :
         {Case{kDocumentWindowClass, 22}, Case{kUtilityWindowClass, 16}, Case{kPlainWindowClass, 0}}) {
        SCOPED_TRACE(entry.windowClass);
        OwnedWindow window = MakeWindow(entry.windowClass, Rect{100, 50, 300, 450});
        Rect bounds;
        ASSERT_EQ(GetWindowBounds(window.get(), kWindowContentRgn, &bounds), noErr);
        EXPECT_TRUE(Same(bounds, Rect{100, 50, 300, 450}));
        ASSERT_EQ(GetWindowBounds(window.get(), kWindowStructureRgn, &bounds), noErr);
        EXPECT_TRUE(Same(bounds, Rect{static_cast<SInt16>(100 - entry.titleBar), 50, 300, 450}));
        ASSERT_EQ(GetWindowBounds(window.get(), kWindowTitleBarRgn, &bounds), noErr);
        EXPECT_TRUE(Same(bounds, Rect{static_cast<SInt16>(100 - entry.titleBar), 50, 100, 450}));
        EXPECT_EQ(GetWindowBounds(window.get(), 99, &bounds), errWindowRegionCodeInvalid);
    }
    // An empty content rectangle at the origin gives the frame's insets (how the player measures them).
    OwnedWindow empty = MakeWindow(kDocumentWindowClass, Rect{0, 0, 0, 0});
    ASSERT_NE(empty, nullptr);
    Rect structure;
    ASSERT_EQ(GetWindowBounds(empty.get(), kWindowStructureRgn, &structure), noErr);
    EXPECT_TRUE(Same(structure, Rect{-22, 0, 0, 0}));
    SizeWindow(empty.get(), 30, 20, true); // and it can grow from there
    ASSERT_EQ(GetWindowBounds(empty.get(), kWindowContentRgn, &structure), noErr);
    EXPECT_TRUE(Same(structure, Rect{0, 0, 20, 30}));
    Rect inverted{10, 10, 0, 0};
    WindowRef none = nullptr;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &inverted, &none), paramErr);
    EXPECT_EQ(none, nullptr);
}

// Moving keeps the size; sizing keeps the top-left, the port, its origin and the pixels that still fit.
TEST_F(Windows, MoveAndSize) {
    OwnedWindow window = MakeWindow(kDocumentWindowClass, Rect{100, 50, 200, 150});
    CGrafPtr port = GetWindowPort(window.get());
    SetPort(port);
    RGBColor red{0xFF00, 0, 0};
    RGBForeColor(&red);
    Rect corner{0, 0, 10, 10};
    PaintRect(&corner);

    MoveWindow(window.get(), 300, 400, false);
    Rect bounds;
    GetWindowBounds(window.get(), kWindowContentRgn, &bounds);
    EXPECT_TRUE(Same(bounds, Rect{400, 300, 500, 400}));

    SetOrigin(-5, -5);
    SizeWindow(window.get(), 40, 30, true);
    GetWindowBounds(window.get(), kWindowContentRgn, &bounds);
    EXPECT_TRUE(Same(bounds, Rect{400, 300, 430, 340}));
    EXPECT_EQ(GetWindowPort(window.get()), port);
    GetPortBounds(port, &bounds);
    EXPECT_TRUE(Same(bounds, Rect{-5, -5, 25, 35}));
    EXPECT_EQ(GetPortPixel(port, -5, -5), 0xFFFF0000u); // the painted corner survived
    EXPECT_EQ(GetPortPixel(port, 34, 24), 0xFFFFFFFFu);
    PaintRect(&bounds); // drawing reaches the whole new area and nothing beyond
    EXPECT_EQ(GetPortPixel(port, 34, 24), 0xFFFF0000u);

    SizeWindow(window.get(), 0, 10, true); // refused
    GetWindowBounds(window.get(), kWindowContentRgn, &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 40);

    Rect structure{50, 60, 150, 260};
    EXPECT_EQ(SetWindowBounds(window.get(), kWindowStructureRgn, &structure), noErr);
    GetWindowBounds(window.get(), kWindowContentRgn, &bounds);
    EXPECT_TRUE(Same(bounds, Rect{72, 60, 150, 260}));
    SetPort(nullptr);
}

// Showing, hiding and the front of the order.
TEST_F(Windows, VisibilityAndOrder) {
    OwnedWindow back = MakeWindow(kDocumentWindowClass, Rect{0, 0, 10, 10});
    OwnedWindow front = MakeWindow(kDocumentWindowClass, Rect{0, 0, 10, 10});
    EXPECT_EQ(FrontWindow(), nullptr);
    ShowWindow(back.get());
    ShowWindow(front.get());
    EXPECT_TRUE(IsWindowVisible(front.get()));
    EXPECT_EQ(FrontWindow(), front.get());
    SelectWindow(back.get());
    EXPECT_EQ(FrontWindow(), back.get());
    HideWindow(back.get());
    EXPECT_FALSE(IsWindowVisible(back.get()));
    EXPECT_EQ(FrontWindow(), front.get());
}

// Titles round-trip as length-prefixed UTF-8.
TEST_F(Windows, Titles) {
    OwnedWindow window = MakeWindow(kDocumentWindowClass, Rect{0, 0, 10, 10});
    const unsigned char title[] = "\x09"
                                  "Caf\xC3\xA9 \xE2\x84\xA2";
    SetWTitle(window.get(), title);
    unsigned char read[256];
    GetWTitle(window.get(), std::span<unsigned char, 256>(read));
    ASSERT_EQ(read[0], 9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read + 1), 9),
              std::string(reinterpret_cast<const char*>(title + 1), 9));
}

// A disposed or forged reference is refused everywhere; disposing the current port's window clears it.
TEST_F(Windows, StaleReferences) {
    WindowRef window = nullptr;
    Rect content{0, 0, 20, 20};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &window), noErr);
    SetPort(GetWindowPort(window));
    DisposeWindow(window);
    EXPECT_EQ(CurrentPort(), nullptr);
    DisposeWindow(window); // twice: ignored
    EXPECT_EQ(GetWindowPort(window), nullptr);
    Rect bounds;
    EXPECT_EQ(GetWindowBounds(window, kWindowContentRgn, &bounds), errInvalidWindowRef);
    EXPECT_EQ(SetWindowBounds(window, kWindowContentRgn, &content), errInvalidWindowRef);
    ShowWindow(window);
    EXPECT_FALSE(IsWindowVisible(window));
    MoveWindow(window, 1, 1, true);
    SizeWindow(window, 5, 5, true);
    QDFlushPortBuffer(nullptr, nullptr);
    EXPECT_EQ(GetWindowFromPort(nullptr), nullptr);
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, nullptr), paramErr);
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, nullptr, &window), paramErr);
}
