// Views: their drawing scopes (UPDATE around DRAW, FRAME ... UNFRAME), invalidation, the
// hit test, and clicks with their one program-wide click series.

#include <toolbox/appearance.h>
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>

#include "window_fixture.h"

namespace harness {
namespace {

using toolbox::events::InputScript;

constexpr std::uint32_t kBlack = 0xFF000000;

class EditViews : public EditWindows {
  protected:
    void SetUp() override {
        EditWindows::SetUp();
        openWindow(0, "W", 1);
        window = windowOf(0);
        {
            InputScript script; // the opening's activation and update
            play(script, 0.1);
        }
        editNotes().clear();
    }
    // View A paints x, y, width, height (view coordinates) in its DRAW.
    void paint(int32_t x, int32_t y, int32_t width, int32_t height) {
        send(Q_PAINTS, roots[1], {integer(x), integer(y), integer(width), integer(height)});
    }
    std::uint32_t pixel(SInt16 h, SInt16 v) { return GetPortPixel(GetWindowPort(window), h, v); }
    // The window's update region's bounds (empty when there is none).
    Rect updateBounds() {
        ScopedRgn region;
        GetWindowRegion(window, kWindowUpdateRgn, region.get());
        Rect bounds{};
        GetRegionBounds(region.get(), &bounds);
        return bounds;
    }
    void clearUpdates() {
        const Rect all{-32767, -32767, 32767, 32767};
        ValidWindowRect(window, &all);
    }
    Point at(SInt16 h, SInt16 v) {
        const Rect content = contentOf(window);
        return Point{static_cast<SInt16>(content.top + v), static_cast<SInt16>(content.left + h)};
    }

    WindowRef window = nullptr;
};

TEST_F(EditViews, DrawingStaysInTheViewAndHitsItsPixels) {
    struct PaintCase {
        const char* name;
        Rect paint; // top, left, bottom, right in view coordinates
        Rect black; // the window pixels that must be black
    };
    const PaintCase cases[] = {
        {"a corner square", {0, 0, 10, 10}, {30, 20, 40, 30}},
        {"beyond every edge", {-5, -5, 300, 300}, {30, 20, 130, 220}},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        paint(c.paint.left, c.paint.top, c.paint.right - c.paint.left, c.paint.bottom - c.paint.top);
        // The window's update, as the event loop gives it once the view is invalid.
        send(Q_INVALIDATE, roots[1], {integer(-50), integer(-50), integer(400), integer(400)});
        {
            InputScript script;
            play(script, 0.1);
        }
        for (SInt16 v = 25; v < 140; ++v)
            for (SInt16 h = 15; h < 230; ++h) {
                const Point p{v, h};
                const bool inside = PtInRect(p, &c.black);
                if ((pixel(h, v) == kBlack) != inside) {
                    ADD_FAILURE() << "pixel " << h << ", " << v << (inside ? " not painted" : " painted");
                    return;
                }
            }
        // The port's origin and clip are the window's again.
        Rect port{};
        GetWindowPortBounds(window, &port);
        EXPECT_EQ(port.left, 0);
        EXPECT_EQ(port.top, 0);
    }
    paint(0, 0, 0, 0);
}

TEST_F(EditViews, DrawGetsTheVisiblePartWhileTheClipIsTheWholeView) {
    paint(0, 0, 200, 100);
    SetPortWindowPort(window);
    GrafPtr before = nullptr;
    GetPort(&before);
    // A draw event's rectangle, window coordinates: the part of view A from (30, 40).
    send(Q_UPDATE, roots[1], {integer(50), integer(70), integer(500), integer(500)});
    EXPECT_EQ(notes(), (Notes{"SETUP WA", "DRAW WA 30 40 170 60", "CLEANUP WA"}));
    EXPECT_EQ(pixel(20, 30), kBlack) << "outside the rectangle, inside the view";
    EXPECT_NE(pixel(19, 30), kBlack);
    // A rectangle that misses the view draws nothing, and the port comes back.
    editNotes().clear();
    CurrentWorld world(10, 10);
    send(Q_UPDATE, roots[1], {integer(300), integer(0), integer(10), integer(10)});
    EXPECT_EQ(notes(), Notes{});
    GrafPtr after = nullptr;
    GetPort(&after);
    EXPECT_EQ(after, world.get());
    EXPECT_EQ(field(roots[1], Q_VIEWCONTEXT), gqVoid);
    paint(0, 0, 0, 0);
}

TEST_F(EditViews, FramesNestAndCleanUpOnce) {
    const int states = toolbox::appearance::LiveDrawingStates();
    CurrentWorld world(10, 10);
    // An unmatched UNFRAME changes nothing.
    send(Q_UNFRAME, roots[1]);
    EXPECT_EQ(field(roots[1], Q_VIEWCONTEXT), gqVoid);
    send(Q_FRAME, roots[1]);
    send(Q_FRAME, roots[1]);
    GrafPtr framed = nullptr;
    GetPort(&framed);
    EXPECT_EQ(framed, GetWindowPort(window));
    EXPECT_EQ(field(roots[1], Q_VIEWCONTEXTCOUNTER), integer(2));
    // An update inside the scope leaves the scope as it was.
    send(Q_UPDATE, roots[1], {integer(0), integer(0), integer(500), integer(300)});
    EXPECT_NE(field(roots[1], Q_VIEWCONTEXT), gqVoid);
    Rect port{};
    GetWindowPortBounds(window, &port);
    EXPECT_EQ(port.left, -20) << "the origin at the view's corner";
    send(Q_UNFRAME, roots[1]);
    send(Q_UNFRAME, roots[1]);
    Notes cleanups = notesStarting("CLEANUP");
    EXPECT_EQ(cleanups.size(), 2u) << "the update's own, then the scope's";
    GrafPtr after = nullptr;
    GetPort(&after);
    EXPECT_EQ(after, world.get()) << "the caller's port";
    EXPECT_EQ(field(roots[1], Q_VIEWCONTEXT), gqVoid);
    EXPECT_EQ(toolbox::appearance::LiveDrawingStates(), states) << "every saved state released";
    GetWindowPortBounds(window, &port);
    EXPECT_EQ(port.left, 0);
}

TEST_F(EditViews, InvalidationMarksTheSameAreaInAndOutOfAScope) {
    for (bool framed : {false, true}) {
        SCOPED_TRACE(framed);
        clearUpdates();
        if (framed) send(Q_FRAME, roots[1]);
        send(Q_INVALIDATE, roots[1], {integer(0), integer(0), integer(200), integer(100)});
        send(Q_INVALIDATE, roots[1], {integer(190), integer(-10), integer(50), integer(20)});
        if (framed) send(Q_UNFRAME, roots[1]);
        // The update region is global: the view at (20, 30) of a window at (300, 100).
        const Rect bounds = updateBounds();
        EXPECT_EQ(bounds.left, 320);
        EXPECT_EQ(bounds.top, 130);
        EXPECT_EQ(bounds.right, 520);
        EXPECT_EQ(bounds.bottom, 230);
        send(Q_VALIDATE, roots[1], {integer(0), integer(0), integer(200), integer(100)});
        EXPECT_EQ(updateBounds().right, 0) << "nothing left";
    }
}

TEST_F(EditViews, ViewsAnswerTheHitTestWithTheirPart) {
    ControlPartCode part = 0;
    SetPortWindowPort(window);
    EXPECT_EQ(FindControlUnderMouse(Point{80, 100}, window, &part), controlOf(1));
    EXPECT_EQ(part, editor::kViewPart);
    EXPECT_EQ(FindControlUnderMouse(Point{80, 300}, window, &part), controlOf(2));
    EXPECT_EQ(part, editor::kViewPart);
}

TEST_F(EditViews, ClicksCountInOneSeriesForTheProgram) {
    InputScript script;
    double when = 0.1;
    // 3 px apart, then a third within time; later, 6 px apart on either axis.
    const std::pair<SInt16, SInt16> presses[] = {{100, 80},  {103, 80},  {106, 80},
                                                 {100, 120}, {106, 120}, {100, 126}};
    for (auto [h, v] : presses) {
        script.PressMouse(when, at(h, v)).ReleaseMouse(when + 0.02, at(h, v));
        when += 0.1;
        if (h == 106 && v == 80) when += 2; // a new series
    }
    play(script, when + 0.1);
    Notes clicks = notesStarting("CLICK");
    EXPECT_EQ(clicks, (Notes{"CLICK WA 80 50 1 false true", "CLICK WA 83 50 2 false true",
                             "CLICK WA 86 50 1 false true", "CLICK WA 80 90 1 false true",
                             "CLICK WA 86 90 1 false true", "CLICK WA 80 96 1 false true"}));
}

TEST_F(EditViews, ASecondaryClickHoldsTheControlKeyAndAFailingClickIsReported) {
    {
        InputScript script;
        script.PressMouse(0.1, at(100, 80), kEventMouseButtonSecondary)
            .ReleaseMouse(0.2, at(100, 80), kEventMouseButtonSecondary);
        play(script, 0.3);
    }
    Notes clicks = notesStarting("CLICK");
    EXPECT_EQ(clicks, (Notes{"CLICK WA 80 50 1 true true"}));
    EXPECT_EQ(field(global(Q_GMODIFIERS), Q_CONTROLKEY), gqFalse);
    setField(roots[1], Q_CLICKCODE, integer(1234));
    editNotes().clear();
    for (UInt16 button : {kEventMouseButtonPrimary, kEventMouseButtonSecondary}) {
        SCOPED_TRACE(button);
        InputScript script;
        script.PressMouse(0.1, at(100, 80), button).ReleaseMouse(0.2, at(100, 80), button);
        play(script, 0.3);
        EXPECT_EQ(editor::gMouseControl, nullptr);
        EXPECT_EQ(field(global(Q_GMODIFIERS), Q_CONTROLKEY), gqFalse);
    }
    Notes reports = notesStarting("REPORTERROR");
    EXPECT_EQ(reports, (Notes{"REPORTERROR 1234", "REPORTERROR 1234"}));
    setField(roots[1], Q_CLICKCODE, gqVoid);
}

} // namespace
} // namespace harness
