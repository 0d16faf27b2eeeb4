// The window frame and order: boxes and FindWindow's parts, the floating layer and
// activation, reference constants and the window list, coordinates, update regions and
// the empty content that measures the frame.
#include "window_support.h"

#include <toolbox/carbon_events.h>
#include <toolbox/display.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include <gtest/gtest.h>

namespace {

using test::MakeWindow;
using test::OwnedWindow;
using test::Same;

class WindowFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(toolbox::display::UseBackend(toolbox::display::BackendKind::Headless), noErr);
    }
};

Point At(SInt16 h, SInt16 v) {
    return Point{v, h};
}

} // namespace

// What lies under each point of a document window with every box, and of a plain one.
TEST_F(WindowFrames, FindWindowParts) {
    OwnedWindow document =
        MakeWindow(Rect{100, 100, 300, 400}, kDocumentWindowClass, kWindowStandardDocumentAttributes);
    OwnedWindow plain = MakeWindow(Rect{400, 500, 500, 600}, kPlainWindowClass);
    OwnedWindow hidden = MakeWindow(Rect{600, 600, 700, 700}, kDocumentWindowClass);
    ShowWindow(document.get());
    ShowWindow(plain.get());
    struct Case {
        const char* name;
        Point where;
        WindowPartCode part;
        WindowRef window;
    };
    const Case cases[] = {
        {"menu bar", At(500, 5), inMenuBar, nullptr},
        {"desk", At(50, 50), inDesk, nullptr},
        {"close box", At(115, 89), inGoAway, document.get()},
        {"collapse box", At(136, 89), inCollapseBox, document.get()},
        {"zoom box", At(157, 89), inZoomOut, document.get()},
        {"title bar", At(250, 89), inDrag, document.get()},
        {"title bar between boxes", At(125, 89), inDrag, document.get()},
        {"content", At(200, 200), inContent, document.get()},
        {"grow box", At(395, 295), inGrow, document.get()},
        {"plain content", At(550, 450), inContent, plain.get()},
        {"hidden window", At(650, 650), inDesk, nullptr},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        WindowRef found = reinterpret_cast<WindowRef>(1);
        EXPECT_EQ(FindWindow(entry.where, &found), entry.part);
        EXPECT_EQ(found, entry.window);
    }
    Rect box;
    ASSERT_EQ(GetWindowBounds(document.get(), kWindowCloseBoxRgn, &box), noErr);
    EXPECT_TRUE(Same(box, Rect{82, 108, 96, 122}));
    ASSERT_EQ(GetWindowBounds(plain.get(), kWindowCloseBoxRgn, &box), noErr);
    EXPECT_TRUE(EmptyRect(&box));
}

// Floating windows stay in front and hilited; the front document window is the active one.
TEST_F(WindowFrames, FloatingLayerAndActivation) {
    OwnedWindow palette = MakeWindow(Rect{50, 50, 100, 100}, kFloatingWindowClass);
    OwnedWindow first = MakeWindow(Rect{100, 100, 200, 200});
    OwnedWindow second = MakeWindow(Rect{150, 150, 250, 250});
    ShowWindow(palette.get());
    ShowWindow(first.get());
    ShowWindow(second.get());
    EXPECT_EQ(GetWindowList(), palette.get()) << "the floating layer is first";
    EXPECT_EQ(FrontWindow(), palette.get());
    EXPECT_EQ(FrontNonFloatingWindow(), second.get());
    EXPECT_TRUE(IsWindowHilited(palette.get()));
    EXPECT_TRUE(IsWindowHilited(second.get()));
    EXPECT_FALSE(IsWindowHilited(first.get()));

    SelectWindow(first.get());
    EXPECT_EQ(GetWindowList(), palette.get()) << "a document window stays behind the floating layer";
    EXPECT_EQ(GetNextWindow(palette.get()), first.get());
    EXPECT_EQ(GetNextWindow(first.get()), second.get());
    EXPECT_EQ(GetNextWindow(second.get()), nullptr);
    EXPECT_TRUE(IsWindowActive(first.get()));
    EXPECT_FALSE(IsWindowHilited(second.get()));

    HideWindow(first.get());
    EXPECT_TRUE(IsWindowActive(second.get()));
    first.reset();
    EXPECT_TRUE(IsWindowHilited(second.get()));
    FlushEventQueue(GetMainEventQueue());
}

TEST_F(WindowFrames, ReferenceConstantsAndAttributes) {
    OwnedWindow window = MakeWindow(Rect{0, 0, 10, 10}, kDocumentWindowClass, 0x0200001F);
    EXPECT_EQ(GetWRefCon(window.get()), nullptr);
    int kept = 0;
    SetWRefCon(window.get(), &kept);
    EXPECT_EQ(GetWRefCon(window.get()), &kept);
    WindowAttributes attributes = 0;
    ASSERT_EQ(GetWindowAttributes(window.get(), &attributes), noErr);
    EXPECT_EQ(attributes, 0x0200001Fu);
    EXPECT_EQ(GetWindowClassOf(window.get()), kDocumentWindowClass);
}

// Global and local coordinates follow the content's place and the port's origin; MapRect scales.
TEST_F(WindowFrames, CoordinatesAndMapping) {
    OwnedWindow window = MakeWindow(Rect{100, 200, 300, 500});
    SetPort(GetWindowPort(window.get()));
    SetOrigin(-10, 5);
    Point point = At(210, 130);
    GlobalToLocal(&point);
    EXPECT_EQ(point.h, 0);
    EXPECT_EQ(point.v, 35);
    LocalToGlobal(&point);
    EXPECT_EQ(point.h, 210);
    EXPECT_EQ(point.v, 130);
    SetPort(nullptr);

    struct Case {
        Rect rect, from, to, expected;
    };
    const Case cases[] = {
        {{10, 10, 20, 20}, {0, 0, 100, 100}, {0, 0, 200, 200}, {20, 20, 40, 40}},
        {{0, 0, 768, 1024}, {0, 0, 768, 1024}, {0, 0, 480, 640}, {0, 0, 480, 640}},
        {{100, 100, 300, 400}, {0, 0, 768, 1024}, {0, 1024, 768, 2048}, {100, 1124, 300, 1424}},
        {{-10, -10, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5}, {-5, -5, 5, 5}},
    };
    for (const Case& entry : cases) {
        Rect mapped = entry.rect;
        MapRect(&mapped, &entry.from, &entry.to);
        EXPECT_TRUE(Same(mapped, entry.expected))
            << mapped.top << " " << mapped.left << " " << mapped.bottom << " " << mapped.right;
    }
}

// Invalidation in local coordinates, BeginUpdate narrowing the visible region, EndUpdate restoring it.
TEST_F(WindowFrames, UpdateRegions) {
    OwnedWindow window = MakeWindow(Rect{100, 100, 200, 300});
    CGrafPtr port = GetWindowPort(window.get());
    SetPort(port);
    SetOrigin(50, 50);
    SetPort(nullptr);
    Rect area{60, 70, 80, 90}; // local
    ASSERT_EQ(InvalWindowRect(window.get(), &area), noErr);
    Rect pending;
    GetWindowBounds(window.get(), kWindowUpdateRgn, &pending);
    EXPECT_TRUE(Same(pending, Rect{110, 120, 130, 140})) << "global coordinates";

    BeginUpdate(window.get());
    ScopedRgn visible;
    GetPortVisibleRegion(port, visible);
    Rect bounds;
    EXPECT_TRUE(Same(*GetRegionBounds(visible, &bounds), area));
    GetWindowBounds(window.get(), kWindowUpdateRgn, &pending);
    EXPECT_TRUE(EmptyRect(&pending));
    SetPort(port);
    RGBColor red{0xFF00, 0, 0};
    RGBForeColor(&red);
    Rect whole{50, 50, 150, 250};
    PaintRect(&whole);
    SetPort(nullptr);
    EXPECT_EQ(GetPortPixel(port, 75, 65), 0xFFFF0000u);
    EXPECT_EQ(GetPortPixel(port, 55, 55), 0xFFFFFFFFu) << "drawing stays inside the update";
    EndUpdate(window.get());
    GetPortVisibleRegion(port, visible);
    EXPECT_TRUE(Same(*GetRegionBounds(visible, &bounds), Rect{50, 50, 150, 250}));

    SizeWindow(window.get(), 250, 120, true);
    GetWindowBounds(window.get(), kWindowUpdateRgn, &pending);
    EXPECT_TRUE(Same(pending, Rect{100, 100, 220, 350})) << "what growing uncovers";
    FlushEventQueue(GetMainEventQueue());
}
