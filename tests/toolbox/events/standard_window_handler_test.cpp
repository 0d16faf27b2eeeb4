// The standard window handler, driven by scripted clicks: the title bar drags with 26/27,
// the grow box resizes within what 81 and 82 answer, the close box sends 72 only when
// released inside, the zoom box 75, a reshaped window drags by its caption, a click
// activates an inactive window, and an update draws with 2 inside BeginUpdate/EndUpdate.
#include "event_support.h"

#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include <algorithm>

using namespace test;
using toolbox::events::InputScript;

namespace {

// Content (100, 100)-(300, 400) of a document window with the standard handler and every box:
// title bar 78-100; close box h 108-122, collapse 129-143, zoom 150-164, v 82-96; grow box
// (385-400, 285-300).
constexpr Rect kContent{100, 100, 300, 400};
constexpr WindowAttributes kAllBoxes = 0x0200001F;

// The window kinds a recording handler watches, passing each on.
const std::vector<EventTypeSpec> kWatched = WindowKinds(
    {kEventWindowHitTest, kEventWindowBoundsChanging, kEventWindowBoundsChanged, kEventWindowClickDragRgn,
     kEventWindowClickResizeRgn, kEventWindowClickCloseRgn, kEventWindowClickZoomRgn,
     kEventWindowClickContentRgn, kEventWindowClose, kEventWindowZoom, kEventWindowGetIdealSize,
     kEventWindowGetMinimumSize, kEventWindowGetMaximumSize, kEventWindowHandleContentClick,
     kEventWindowActivated, kEventWindowDeactivated, kEventWindowGetRegion});

class StandardWindowHandler : public EventTest {
  protected:
    // Runs the application loop until the script's time.
    static void RunUntil(double seconds) {
        ScopedTimer stop(seconds, 0, [] { QuitApplicationEventLoop(); });
        RunApplicationEventLoop();
    }
    // The window's content rectangle.
    static Rect ContentOf(WindowRef window) {
        Rect bounds{};
        GetWindowBounds(window, kWindowContentRgn, &bounds);
        return bounds;
    }
    // How often a kind was seen.
    static long Count(const std::vector<UInt32>& kinds, UInt32 kind) {
        return std::count(kinds.begin(), kinds.end(), kind);
    }
};

// Sets the 'dims' parameter of a size question.
void AnswerDimensions(EventRef event, SInt16 width, SInt16 height) {
    Point dimensions{height, width};
    SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof dimensions, &dimensions);
}

} // namespace

// One click per case on the parts of the frame, and what the window saw and became.
TEST_F(StandardWindowHandler, FrameParts) {
    struct Case {
        const char* name;
        Point press, release;
        std::vector<UInt32> sequence; // kinds in order, from the click on (26/27 excluded)
        Rect content;                 // afterwards; empty when the window is gone
    };
    const Case cases[] = {
        {"title bar drags",
         At(250, 90),
         At(270, 110),
         {kEventWindowHitTest, kEventWindowClickDragRgn},
         Rect{120, 120, 320, 420}},
        {"grow box resizes up to the maximum",
         At(392, 292),
         At(700, 700),
         {kEventWindowHitTest, kEventWindowClickResizeRgn, kEventWindowGetMinimumSize,
          kEventWindowGetMaximumSize},
         Rect{100, 100, 250, 350}},
        {"grow box resizes down to the minimum",
         At(392, 292),
         At(110, 110),
         {kEventWindowHitTest, kEventWindowClickResizeRgn, kEventWindowGetMinimumSize,
          kEventWindowGetMaximumSize},
         Rect{100, 100, 140, 160}},
        {"close box released inside",
         At(115, 89),
         At(116, 90),
         {kEventWindowHitTest, kEventWindowClickCloseRgn, kEventWindowClose},
         Rect{}},
        {"close box released outside",
         At(115, 89),
         At(200, 200),
         {kEventWindowHitTest, kEventWindowClickCloseRgn},
         kContent},
        {"zoom box",
         At(157, 89),
         At(157, 89),
         {kEventWindowHitTest, kEventWindowClickZoomRgn, kEventWindowZoom, kEventWindowGetIdealSize},
         Rect{100, 100, 340, 420}},
        {"content",
         At(200, 200),
         At(200, 200),
         {kEventWindowHitTest, kEventWindowClickContentRgn, kEventWindowHandleContentClick},
         kContent},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        InputScript script;
        script.PressMouse(0.1, entry.press)
            .MoveMouse(0.2, entry.release)
            .ReleaseMouse(0.3, entry.release)
            .EndAt(1);
        OwnedWindow window = MakeWindow(kContent, kDocumentWindowClass, kAllBoxes);
        ShowWindow(window.get());
        std::vector<UInt32> kinds;
        bool clicked = false;
        ScopedHandler recorder(
            GetWindowEventTarget(window.get()), kWatched, [&](auto, EventRef event) -> OSStatus {
                UInt32 kind = GetEventKind(event);
                clicked = clicked || kind == kEventWindowHitTest;
                if (clicked) kinds.push_back(kind);
                if (kind == kEventWindowGetMinimumSize) AnswerDimensions(event, 60, 40);
                if (kind == kEventWindowGetMaximumSize) AnswerDimensions(event, 250, 150);
                if (kind == kEventWindowGetIdealSize) AnswerDimensions(event, 320, 240);
                return kind >= 80 && kind <= 82 ? OSStatus{noErr} : OSStatus{eventNotHandledErr};
            });
        RunUntil(0.5);
        std::vector<UInt32> sequence;
        std::copy_if(kinds.begin(), kinds.end(), std::back_inserter(sequence), [](UInt32 kind) {
            return kind != kEventWindowBoundsChanging && kind != kEventWindowBoundsChanged;
        });
        EXPECT_EQ(sequence, entry.sequence);
        bool moves = !EqualRect(&entry.content, &kContent) && !EmptyRect(&entry.content);
        EXPECT_EQ(Count(kinds, kEventWindowBoundsChanging) > 0, moves);
        EXPECT_EQ(Count(kinds, kEventWindowBoundsChanged), Count(kinds, kEventWindowBoundsChanging));
        if (EmptyRect(&entry.content)) {
            EXPECT_EQ(GetWindowPort(window.get()), nullptr) << "the standard close disposes the window";
            window.release();
        } else {
            Rect content = ContentOf(window.get());
            EXPECT_TRUE(EqualRect(&content, &entry.content))
                << content.left << "," << content.top << "," << content.right << "," << content.bottom;
        }
    }
}

// A bounds-changing handler may change where the window goes.
TEST_F(StandardWindowHandler, BoundsChangingMayConstrain) {
    InputScript script;
    script.PressMouse(0.1, At(250, 90)).MoveMouse(0.2, At(280, 130)).ReleaseMouse(0.3, At(280, 130)).EndAt(1);
    OwnedWindow window = MakeWindow(kContent, kDocumentWindowClass, kAllBoxes);
    ShowWindow(window.get());
    ScopedHandler horizontalOnly(
        GetWindowEventTarget(window.get()), WindowKinds({kEventWindowBoundsChanging}),
        [](auto, EventRef event) -> OSStatus {
            Rect bounds;
            GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof bounds,
                              nullptr, &bounds);
            OffsetRect(&bounds, 0, static_cast<SInt16>(kContent.top - bounds.top));
            SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof bounds, &bounds);
            return noErr;
        });
    RunUntil(0.5);
    Rect content = ContentOf(window.get());
    EXPECT_TRUE(Same(content, Rect{100, 130, 300, 430}));
}

// A window reshaped by its handlers (1002) drags by its caption; below it, clicks reach the content.
TEST_F(StandardWindowHandler, ReshapedWindowDragsByItsCaption) {
    InputScript script;
    script.PressMouse(0.1, At(150, 105))
        .MoveMouse(0.2, At(160, 125))
        .ReleaseMouse(0.3, At(160, 125))
        .PressMouse(0.5, At(160, 200))
        .ReleaseMouse(0.6, At(160, 200))
        .EndAt(1);
    OwnedWindow window = MakeWindow(kContent, kDocumentWindowClass, kAllBoxes);
    std::vector<UInt16> codesAsked;
    std::vector<UInt32> kinds;
    ScopedHandler shape(GetWindowEventTarget(window.get()), kWatched, [&](auto, EventRef event) -> OSStatus {
        kinds.push_back(GetEventKind(event));
        if (GetEventKind(event) != kEventWindowGetRegion) return eventNotHandledErr;
        UInt16 code = 0;
        RgnHandle region = nullptr;
        GetEventParameter(event, kEventParamWindowRegionCode, typeWindowRegionCode, nullptr, 2, nullptr,
                          &code);
        GetEventParameter(event, kEventParamRgnHandle, typeQDRgnHandle, nullptr, sizeof region, nullptr,
                          &region);
        codesAsked.push_back(code);
        if (code == kWindowDragRgn)
            SetRectRgn(region, 0, 0, 300, 20); // the caption: the shape's top 20 pixels
        else
            SetRectRgn(region, 0, 0, 300, 200);
        return noErr;
    });
    ASSERT_EQ(ReshapeCustomWindow(window.get()), noErr);
    EXPECT_EQ(codesAsked, (std::vector<UInt16>{kWindowStructureRgn, kWindowContentRgn, kWindowDragRgn}));
    Rect titleBar;
    GetWindowBounds(window.get(), kWindowTitleBarRgn, &titleBar);
    EXPECT_EQ(titleBar.right - titleBar.left, 0) << "a custom window has no title bar";
    ShowWindow(window.get());
    kinds.clear();
    RunUntil(0.8);
    Rect content = ContentOf(window.get());
    EXPECT_TRUE(Same(content, Rect{120, 110, 320, 410}));
    EXPECT_EQ(Count(kinds, kEventWindowClickDragRgn), 1);
    EXPECT_EQ(Count(kinds, kEventWindowHandleContentClick), 1);

    // Setting the title bar gives the frame back: the bar along the bounds, the content below.
    const Rect bar{120, 110, 142, 410};
    ASSERT_EQ(SetWindowBounds(window.get(), kWindowTitleBarRgn, &bar), noErr);
    GetWindowBounds(window.get(), kWindowTitleBarRgn, &titleBar);
    EXPECT_TRUE(Same(titleBar, bar));
    EXPECT_TRUE(Same(ContentOf(window.get()), Rect{142, 110, 342, 410}));
    Rect closeBox{};
    GetWindowBounds(window.get(), kWindowCloseBoxRgn, &closeBox);
    EXPECT_FALSE(EmptyRect(&closeBox)) << "the frame's boxes are back";
    const Rect noWidth{0, 10, 22, 10};
    EXPECT_EQ(SetWindowBounds(window.get(), kWindowTitleBarRgn, &noWidth), paramErr);
}

// A click in an inactive window's content activates it (6 to the other, 5 to it) and goes no further.
TEST_F(StandardWindowHandler, ClickActivatesAnInactiveWindow) {
    InputScript script;
    script.PressMouse(0.1, At(120, 120)).ReleaseMouse(0.15, At(120, 120)).EndAt(1);
    OwnedWindow back = MakeWindow(kContent, kDocumentWindowClass, kAllBoxes);
    OwnedWindow front = MakeWindow(Rect{400, 400, 500, 500}, kDocumentWindowClass, kAllBoxes);
    ShowWindow(back.get());
    ShowWindow(front.get());
    EXPECT_TRUE(IsWindowHilited(front.get()));
    EXPECT_FALSE(IsWindowHilited(back.get()));
    RunUntil(0.05); // the activations of the showing
    std::string seen;
    ScopedHandler backSeen(GetWindowEventTarget(back.get()), kWatched, [&](auto, EventRef event) {
        seen += 'b';
        seen += std::to_string(GetEventKind(event));
        seen += ' ';
        return eventNotHandledErr;
    });
    ScopedHandler frontSeen(GetWindowEventTarget(front.get()), kWatched, [&](auto, EventRef event) {
        seen += 'f';
        seen += std::to_string(GetEventKind(event));
        seen += ' ';
        return eventNotHandledErr;
    });
    RunUntil(0.5);
    EXPECT_EQ(seen, "b1003 f6 b5 ");
    EXPECT_TRUE(IsWindowHilited(back.get()));
    EXPECT_FALSE(IsWindowHilited(front.get()));
    EXPECT_EQ(FrontWindow(), back.get());
}

// An update sends 2 while the visible region is the update region, then restores it.
TEST_F(StandardWindowHandler, UpdateDrawsInsideTheBracket) {
    InputScript script;
    script.EndAt(1);
    OwnedWindow window = MakeWindow(kContent, kDocumentWindowClass, kAllBoxes);
    CGrafPtr port = GetWindowPort(window.get());
    ShowWindow(window.get());
    std::vector<Rect> drawnIn;
    ScopedHandler draw(GetWindowEventTarget(window.get()), WindowKinds({kEventWindowDrawContent}),
                       [&](auto, auto) -> OSStatus {
                           ScopedRgn visible;
                           GetPortVisibleRegion(port, visible);
                           Rect bounds;
                           drawnIn.push_back(*GetRegionBounds(visible, &bounds));
                           return noErr;
                       });
    RunUntil(0.1);
    Rect corner{10, 20, 30, 40};
    InvalWindowRect(window.get(), &corner);
    RunUntil(0.2);
    ASSERT_EQ(drawnIn.size(), 2u);
    EXPECT_TRUE(Same(drawnIn[0], Rect{0, 0, 200, 300})) << "all of it after showing";
    EXPECT_TRUE(Same(drawnIn[1], corner));
    ScopedRgn visible;
    GetPortVisibleRegion(port, visible);
    Rect after;
    GetRegionBounds(visible, &after);
    EXPECT_TRUE(Same(after, Rect{0, 0, 200, 300}));
}
