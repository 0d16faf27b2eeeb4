// Window attributes changed after creation (the boxes and the standard handler follow), the
// frame's widths, the modified mark, hiliting by hand, the port's bounds and the global port
// region, and making a window's port current.
#include "../events/event_support.h"

#include "windows/window_record.h"

#include <toolbox/gworld.h>

using namespace test;
using toolbox::events::InputScript;

namespace {

constexpr Rect kContent{100, 100, 300, 400};

class WindowAttributesTest : public EventTest {
  protected:
    static void RunUntil(double seconds) {
        ScopedTimer stop(seconds, 0, [] { QuitApplicationEventLoop(); });
        RunApplicationEventLoop();
    }
    static bool HasPart(WindowRef window, WindowRegionCode part) {
        Rect bounds = Bounds(window, part);
        return !EmptyRect(&bounds);
    }
    static Rect Bounds(WindowRef window, WindowRegionCode part) {
        Rect bounds{};
        GetWindowBounds(window, part, &bounds);
        return bounds;
    }
};

} // namespace

// The boxes follow the attributes at once; the standard handler comes and goes with its bit, so
// a title-bar drag moves the window only while it has it.
TEST_F(WindowAttributesTest, ChangeWindowAttributes) {
    OwnedWindow window = MakeWindow(kContent, kDocumentWindowClass, 0);
    EXPECT_FALSE(HasPart(window.get(), kWindowCloseBoxRgn));
    ASSERT_EQ(ChangeWindowAttributes(window.get(), 0x1200001F, 0), noErr);
    WindowAttributes attributes = 0;
    GetWindowAttributes(window.get(), &attributes);
    EXPECT_EQ(attributes, 0x1200001Fu);
    EXPECT_TRUE(HasPart(window.get(), kWindowCloseBoxRgn));
    EXPECT_TRUE(HasPart(window.get(), kWindowGrowRgn));
    ShowWindow(window.get());
    {
        InputScript script;
        script.PressMouse(0.1, At(250, 90))
            .MoveMouse(0.2, At(270, 110))
            .ReleaseMouse(0.3, At(270, 110))
            .EndAt(1);
        RunUntil(0.5);
    }
    EXPECT_TRUE(Same(Bounds(window.get(), kWindowContentRgn), Rect{120, 120, 320, 420})) << "dragged";
    ASSERT_EQ(
        ChangeWindowAttributes(window.get(), 0, kWindowStandardHandlerAttribute | kWindowCloseBoxAttribute),
        noErr);
    EXPECT_FALSE(HasPart(window.get(), kWindowCloseBoxRgn));
    {
        InputScript script;
        script.PressMouse(0.1, At(270, 110))
            .MoveMouse(0.2, At(300, 150))
            .ReleaseMouse(0.3, At(300, 150))
            .EndAt(1);
        RunUntil(0.5);
    }
    EXPECT_TRUE(Same(Bounds(window.get(), kWindowContentRgn), Rect{120, 120, 320, 420}))
        << "no standard handler, no drag";
    EXPECT_EQ(ChangeWindowAttributes(reinterpret_cast<WindowRef>(&attributes), 1, 0), errInvalidWindowRef);
}

// The frame has a title bar and no borders.
TEST_F(WindowAttributesTest, StructureWidths) {
    const struct {
        WindowClass windowClass;
        SInt16 top;
    } cases[] = {{kDocumentWindowClass, 22},
                 {kUtilityWindowClass, 16},
                 {kFloatingWindowClass, 16},
                 {kPlainWindowClass, 0}};
    for (const auto& entry : cases) {
        OwnedWindow window = MakeWindow(kContent, entry.windowClass);
        Rect widths{-1, -1, -1, -1};
        ASSERT_EQ(GetWindowStructureWidths(window.get(), &widths), noErr);
        EXPECT_TRUE(Same(widths, Rect{entry.top, 0, 0, 0})) << entry.windowClass;
    }
    Rect widths;
    EXPECT_EQ(GetWindowStructureWidths(nullptr, &widths), errInvalidWindowRef);
}

// The mark shows in the frame's title only; the program's title stays as set.
TEST_F(WindowAttributesTest, ModifiedMark) {
    OwnedWindow window = MakeWindow(kContent);
    SetWTitle(window.get(), reinterpret_cast<const unsigned char*>("\x05Story"));
    EXPECT_FALSE(IsWindowModified(window.get()));
    ASSERT_EQ(SetWindowModified(window.get(), true), noErr);
    EXPECT_TRUE(IsWindowModified(window.get()));
    EXPECT_EQ(toolbox::windows::ShownTitle(*window.get()), "\u2022 Story");
    unsigned char title[256];
    GetWTitle(window.get(), std::span<unsigned char, 256>(title));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Story");
    SetWindowModified(window.get(), false);
    EXPECT_EQ(toolbox::windows::ShownTitle(*window.get()), "Story");
    EXPECT_EQ(SetWindowModified(nullptr, true), errInvalidWindowRef);
}

// A floating window dimmed by hand stays dim while other windows come and go, until it is
// hilited again; a document window's hand-set hilite lasts until the active window changes.
TEST_F(WindowAttributesTest, HiliteWindowByHand) {
    OwnedWindow palette = MakeWindow(Rect{50, 500, 150, 600}, kFloatingWindowClass);
    OwnedWindow document = MakeWindow(kContent);
    ShowWindow(palette.get());
    ShowWindow(document.get());
    EXPECT_TRUE(IsWindowHilited(palette.get()));
    HiliteWindow(palette.get(), false);
    EXPECT_FALSE(IsWindowHilited(palette.get()));
    OwnedWindow other = MakeWindow(Rect{400, 400, 500, 500});
    ShowWindow(other.get());
    EXPECT_FALSE(IsWindowHilited(palette.get())) << "showing another window does not undo it";
    HiliteWindow(palette.get(), true);
    EXPECT_TRUE(IsWindowHilited(palette.get()));

    EXPECT_TRUE(IsWindowHilited(other.get()));
    HiliteWindow(other.get(), false);
    EXPECT_FALSE(IsWindowHilited(other.get()));
    EXPECT_TRUE(IsWindowActive(other.get())) << "hiliting is drawing only";
    SelectWindow(document.get());
    EXPECT_TRUE(IsWindowHilited(document.get()));
    EXPECT_FALSE(IsWindowHilited(other.get()));
    HiliteWindow(nullptr, true); // ignored
}

// The port's bounds are local (they move with the origin); kWindowGlobalPortRgn is the content
// in global coordinates; SetPortWindowPort makes the port current.
TEST_F(WindowAttributesTest, PortBoundsAndGlobalPortRegion) {
    OwnedWindow window = MakeWindow(kContent);
    Rect bounds{};
    EXPECT_TRUE(Same(*GetWindowPortBounds(window.get(), &bounds), Rect{0, 0, 200, 300}));
    SetPort(nullptr);
    SetPortWindowPort(window.get());
    EXPECT_EQ(CurrentPort(), GetWindowPort(window.get()));
    SetOrigin(-20, -10);
    EXPECT_TRUE(Same(*GetWindowPortBounds(window.get(), &bounds), Rect{-10, -20, 190, 280}));
    EXPECT_TRUE(Same(Bounds(window.get(), kWindowGlobalPortRgn), kContent)) << "whatever the origin";
    ScopedRgn region;
    ASSERT_EQ(GetWindowRegion(window.get(), kWindowGlobalPortRgn, region), noErr);
    EXPECT_TRUE(Same(*GetRegionBounds(region, &bounds), kContent));
    SetOrigin(0, 0);
    SetPort(nullptr);
    SetPortWindowPort(nullptr);
    EXPECT_EQ(CurrentPort(), nullptr);
    EXPECT_TRUE(Same(*GetWindowPortBounds(nullptr, &bounds), Rect{}));
}
