// The Control Manager: embedding and disposal, stale references, geometry, visibility and
// activity through containers (with the 9/10 events), drawing with the window's port current,
// hit tests, the update drawing only the controls in the area, and dialog items as controls.
#include "../events/event_support.h"
#include "../resources/resource_fixture.h"

#include <toolbox/controls.h>
#include <toolbox/dialogs.h>
#include <toolbox/display.h>
#include <toolbox/gworld.h>
#include <toolbox/resources.h>

#include <string>

using namespace test;
using toolbox::events::InputScript;

namespace {

constexpr Rect kContent{100, 100, 300, 400}; // 300 × 200 at (100, 100)

// Control event types for recording handlers.
std::vector<EventTypeSpec> ControlKinds(std::initializer_list<UInt32> kinds) {
    // Pairs each kind with the control event class, in the shape ScopedHandler takes for its list
    // of events.
    std::vector<EventTypeSpec> types;
    for (UInt32 kind : kinds)
        types.push_back(EventTypeSpec{kEventClassControl, kind});
    return types;
}

// A user pane at bounds in a container (the window's root when null), checked.
ControlRef MakePane(WindowRef window, Rect bounds, ControlRef container = nullptr) {
    // Embeds only when a container is given; otherwise the pane stays where its creation put it,
    // directly in the root. Failures are reported without stopping the test, so a null control may
    // be returned.
    ControlRef made = nullptr;
    EXPECT_EQ(CreateUserPaneControl(window, &bounds, 0, &made), noErr);
    if (container != nullptr) EXPECT_EQ(EmbedControl(made, container), noErr);
    return made;
}

// The control an event is about.
ControlRef ControlOf(EventRef event) {
    // Gives null when the event carries no control, since the variable is left as it was.
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr,
                      &control);
    return control;
}

using Controls = EventTest;

} // namespace

// Roots, embedding, references and owners; disposing of a container or a window leaves only
// stale references, which every call refuses.
TEST_F(Controls, TreeAndStaleReferences) {
    OwnedWindow window = MakeWindow(kContent);
    ControlRef root = nullptr;
    // A new window has no root until one is made, either explicitly as here or along with its
    // first control as in the later tests.
    EXPECT_EQ(GetRootControl(window.get(), &root), errNoRootControl);
    ASSERT_EQ(CreateRootControl(window.get(), &root), noErr);
    ControlRef again = nullptr;
    // The second call fails but still hands back the existing root, so a caller can go on with it.
    EXPECT_EQ(CreateRootControl(window.get(), &again), errRootAlreadyExists);
    EXPECT_EQ(again, root);
    Rect bounds{};
    // Local to the port: the content's 300 × 200 gives bottom 200 and right 300, whatever its
    // place on the screen.
    EXPECT_TRUE(Same(*GetControlBounds(root, &bounds), Rect{0, 0, 200, 300})) << "the whole port";

    ControlRef group = MakePane(window.get(), Rect{10, 10, 110, 210});
    // Made in the root first and then moved into group by EmbedControl, so the super control
    // checks below also cover re-embedding.
    ControlRef inner = MakePane(window.get(), Rect{20, 20, 40, 40}, group);
    ControlRef super = nullptr;
    EXPECT_EQ(GetSuperControl(group, &super), noErr);
    EXPECT_EQ(super, root);
    EXPECT_EQ(GetSuperControl(inner, &super), noErr);
    EXPECT_EQ(super, group);
    UInt16 count = 0;
    EXPECT_EQ(CountSubControls(group, &count), noErr);
    EXPECT_EQ(count, 1);
    ControlRef first = nullptr;
    // Subcontrols are indexed from 1, so with one child index 1 is the last valid one and 2 is
    // refused.
    EXPECT_EQ(GetIndexedSubControl(group, 1, &first), noErr);
    EXPECT_EQ(first, inner);
    EXPECT_EQ(GetIndexedSubControl(group, 2, &first), paramErr);
    // Inner is already inside group, so accepting this would close a loop in the tree and a walk
    // through it would not end.
    EXPECT_EQ(EmbedControl(group, inner), paramErr) << "not into what it holds";
    EXPECT_EQ(EmbedControl(root, group), paramErr) << "a root is embedded nowhere";

    SetControlReference(inner, reinterpret_cast<SRefCon>(7));
    EXPECT_EQ(GetControlReference(inner), reinterpret_cast<SRefCon>(7));
    EXPECT_EQ(GetControlOwner(inner), window.get());

    // Takes inner along with group. The references kept in both variables are used below only to
    // show that they are refused.
    DisposeControl(group);
    EXPECT_FALSE(IsValidControlHandle(group));
    EXPECT_FALSE(IsValidControlHandle(inner)) << "what a container holds goes with it";
    EXPECT_EQ(CountSubControls(root, &count), noErr);
    EXPECT_EQ(count, 0);
    // Calls that return a value answer null for a stale reference, while those that return a
    // status give errInvalidControlRef.
    EXPECT_EQ(GetControlOwner(inner), nullptr);
    EXPECT_EQ(GetControlReference(inner), nullptr);
    EXPECT_EQ(GetControlEventTarget(inner), nullptr);
    EXPECT_EQ(ActivateControl(inner), errInvalidControlRef);
    MoveControl(inner, 1, 1); // ignored, not a crash
    // Points at a Rect, which was never a control. A reference has to be refused without taking
    // what it points to for a control.
    auto* forged = reinterpret_cast<ControlRef>(&bounds);
    EXPECT_FALSE(IsValidControlHandle(forged));
    EXPECT_EQ(SetControlVisibility(forged, true, false), errInvalidControlRef);

    // Made after the disposal above, so that the window still holds a live pane besides its root
    // when it goes.
    ControlRef last = MakePane(window.get(), Rect{0, 0, 5, 5});
    window.reset();
    EXPECT_FALSE(IsValidControlHandle(last)) << "a window's controls go with it";
    EXPECT_FALSE(IsValidControlHandle(root));
}

// Bounds are port coordinates: moving keeps the size, sizing keeps the top-left, and neither
// touches the children.
TEST_F(Controls, Geometry) {
    OwnedWindow window = MakeWindow(kContent);
    ControlRef pane = MakePane(window.get(), Rect{10, 20, 50, 80}); // 60 × 40 at (20, 10)
    // Its bounds are in the port's coordinates, not relative to pane, which is why moving pane
    // leaves them unchanged at the end.
    ControlRef child = MakePane(window.get(), Rect{15, 25, 20, 30}, pane);
    // The arguments are horizontal then vertical, while a Rect starts with top. The 60 × 40 pane
    // therefore ends at top 50, left 100, bottom 90, right 160.
    MoveControl(pane, 100, 50);
    Rect bounds{};
    EXPECT_TRUE(Same(*GetControlBounds(pane, &bounds), Rect{50, 100, 90, 160}));
    // Width 30 takes the right edge from 160 to 130; height -5 counts as 0, so the bottom meets
    // the top at 50.
    SizeControl(pane, 30, -5);
    EXPECT_TRUE(Same(*GetControlBounds(pane, &bounds), Rect{50, 100, 50, 130})) << "a negative size is 0";
    const Rect set{1, 2, 3, 4};
    SetControlBounds(pane, &set);
    EXPECT_TRUE(Same(*GetControlBounds(pane, &bounds), set));
    EXPECT_TRUE(Same(*GetControlBounds(child, &bounds), Rect{15, 25, 20, 30}));
}

// Activity and visibility go through containers: a control is active (shows) only when all
// above it are; 9 and 10 reach exactly the controls whose activity changes, containers first,
// and bring back what each had.
TEST_F(Controls, ActivityAndVisibilityThroughEmbedding) {
    // Two siblings in one group let the test tell a control's own flag from the state it takes
    // from its container: b is switched off by itself, a only through group.
    OwnedWindow window = MakeWindow(kContent);
    ControlRef group = MakePane(window.get(), Rect{0, 0, 100, 100});
    ControlRef a = MakePane(window.get(), Rect{0, 0, 10, 10}, group);
    ControlRef b = MakePane(window.get(), Rect{0, 20, 10, 30}, group);
    std::vector<std::pair<ControlRef, UInt32>> seen;
    // One recorder serves all three panes; the pair of control and kind shows both who was told
    // and in what order.
    auto record = [&](auto, EventRef event) {
        seen.emplace_back(ControlOf(event), GetEventKind(event));
        return OSStatus{noErr};
    };
    auto kinds = ControlKinds({kEventControlActivate, kEventControlDeactivate});
    ScopedHandler onGroup(GetControlEventTarget(group), kinds, record);
    ScopedHandler onA(GetControlEventTarget(a), kinds, record);
    ScopedHandler onB(GetControlEventTarget(b), kinds, record);
    using Seen = std::vector<std::pair<ControlRef, UInt32>>;

    // Only b's own flag changes here, so neither its container nor its sibling hears of it.
    EXPECT_EQ(DeactivateControl(b), noErr);
    EXPECT_EQ(seen, (Seen{{b, kEventControlDeactivate}}));
    seen.clear();
    EXPECT_EQ(DeactivateControl(group), noErr);
    EXPECT_EQ(seen, (Seen{{group, kEventControlDeactivate}, {a, kEventControlDeactivate}}))
        << "b was inactive already";
    EXPECT_FALSE(IsControlActive(a));
    seen.clear();
    EXPECT_EQ(DeactivateControl(group), noErr);
    EXPECT_TRUE(seen.empty()) << "no change, no event";
    // Group and a come back, but b gets no event: its own flag is still off, so its activity
    // doesn't change.
    EXPECT_EQ(ActivateControl(group), noErr);
    EXPECT_EQ(seen, (Seen{{group, kEventControlActivate}, {a, kEventControlActivate}}));
    EXPECT_TRUE(IsControlActive(a));
    EXPECT_FALSE(IsControlActive(b)) << "its own flag is kept";

    HideControl(group);
    EXPECT_FALSE(IsControlVisible(a));
    // Hiding group invalidates its port area 0 to 100 both ways. With the content at (100, 100),
    // that is 100 to 200 on the screen.
    Rect update{};
    GetWindowBounds(window.get(), kWindowUpdateRgn, &update);
    EXPECT_TRUE(Same(update, Rect{100, 100, 200, 200})) << "what it covered, in global coordinates";
    ShowControl(group);
    EXPECT_TRUE(IsControlVisible(a));
    // The last argument asks for no drawing, so only the flag is set.
    EXPECT_EQ(SetControlVisibility(a, false, false), noErr);
    EXPECT_FALSE(IsControlVisible(a));
    EXPECT_TRUE(IsControlVisible(group));
}

// A window's activation reaches its controls (through the root) before its own handlers.
TEST_F(Controls, WindowActivationReachesTheControls) {
    InputScript script;
    script.EndAt(1);
    OwnedWindow first = MakeWindow(kContent);
    ControlRef pane = MakePane(first.get(), Rect{0, 0, 10, 10});
    ShowWindow(first.get());
    // Lets the first window's own activation pass before the handlers are installed, so that it
    // isn't recorded.
    RunUntil(0.1);
    std::string seen;
    ScopedHandler onPane(GetControlEventTarget(pane),
                         ControlKinds({kEventControlActivate, kEventControlDeactivate}),
                         [&](auto, EventRef event) {
                             seen += "control " + std::to_string(GetEventKind(event)) + "; ";
                             return OSStatus{noErr};
                         });
    ScopedHandler onWindow(GetWindowEventTarget(first.get()),
                           WindowKinds({kEventWindowActivated, kEventWindowDeactivated}),
                           [&](auto, EventRef event) {
                               seen += "window " + std::to_string(GetEventKind(event)) + "; ";
                               return OSStatus{noErr};
                           });
    // Placed clear of the first window; showing it takes the activation away, which is what sends
    // the first round of events.
    OwnedWindow second = MakeWindow(Rect{400, 400, 500, 500});
    ShowWindow(second.get());
    RunUntil(0.2);
    // 10 and 6 are the control's and the window's deactivation; 9 and 5 below are their activation
    // counterparts. The shared string fixes their order.
    EXPECT_EQ(seen, "control 10; window 6; ");
    EXPECT_FALSE(IsControlActive(pane));
    // Cleared so that the return of the first window is judged by its own events only.
    seen.clear();
    SelectWindow(first.get());
    RunUntil(0.3);
    EXPECT_EQ(seen, "control 9; window 5; ");
    EXPECT_TRUE(IsControlActive(pane));
}

// DrawControls sends 4 to the controls that show, containers first, with the window's port
// current, and gives back the caller's port; Draw1Control draws one control and what it holds.
TEST_F(Controls, DrawingOrderAndPort) {
    // The tree is the root holding group and b, with a and hidden inside group. Hidden is switched
    // off by its own flag while its container still shows.
    OwnedWindow window = MakeWindow(kContent);
    ControlRef group = MakePane(window.get(), Rect{0, 0, 100, 100});
    ControlRef a = MakePane(window.get(), Rect{0, 0, 10, 10}, group);
    ControlRef hidden = MakePane(window.get(), Rect{0, 20, 10, 30}, group);
    ControlRef b = MakePane(window.get(), Rect{50, 50, 60, 60});
    SetControlVisibility(hidden, false, false);
    // No root was created explicitly; it came with the first pane, and it is drawn as a control
    // too.
    ControlRef root = nullptr;
    GetRootControl(window.get(), &root);
    std::vector<ControlRef> drawn;
    std::vector<GrafPtr> ports;
    // Installed on the window, not on the controls: a draw event no control handles passes up to
    // here, so one handler sees them all.
    ScopedHandler onWindow(GetWindowEventTarget(window.get()), ControlKinds({kEventControlDraw}),
                           [&](auto, EventRef event) {
                               drawn.push_back(ControlOf(event));
                               ports.push_back(CurrentPort());
                               // Spoils the current port on purpose. If the port were set only
                               // once before the walk, the second control would be drawn with a
                               // null port.
                               SetPort(nullptr); // the next one still gets the window's port
                               return OSStatus{noErr};
                           });
    GWorldPtr offscreen = nullptr;
    const Rect small{0, 0, 4, 4};
    ASSERT_EQ(NewGWorld(&offscreen, 32, &small, nullptr, nullptr, 0), noErr);
    // Makes some other port current, so that the test can tell the window's port during drawing
    // from the caller's port after it.
    SetGWorld(offscreen, nullptr);
    DrawControls(window.get());
    // The whole of group comes before its sibling b, each container ahead of what it holds, and
    // hidden is left out.
    EXPECT_EQ(drawn, (std::vector<ControlRef>{root, group, a, b}))
        << "events pass on to the window's handlers";
    for (GrafPtr port : ports)
        EXPECT_EQ(port, GetWindowPort(window.get()));
    EXPECT_EQ(CurrentPort(), offscreen) << "the caller's port comes back";
    drawn.clear();
    Draw1Control(group);
    // Neither the root above group nor its sibling b is drawn.
    EXPECT_EQ(drawn, (std::vector<ControlRef>{group, a}));
    drawn.clear();
    Draw1Control(hidden);
    EXPECT_TRUE(drawn.empty());
    // Switches away from the offscreen world before disposing of it, so the current port isn't
    // left pointing at freed memory.
    SetGWorld(nullptr, nullptr);
    DisposeGWorld(offscreen);
}

// An update draws only the controls that meet the area being redrawn, and what they paint lands
// in the window's pixels.
TEST_F(Controls, UpdateDrawsTheControlsInTheArea) {
    InputScript script;
    script.EndAt(1);
    // The standard handler answers the window's update by drawing its controls; this test never
    // calls DrawControls itself.
    OwnedWindow window = MakeWindow(kContent, kDocumentWindowClass, kWindowStandardHandlerAttribute);
    ControlRef left = MakePane(window.get(), Rect{0, 0, 50, 50});
    ControlRef right = MakePane(window.get(), Rect{0, 200, 50, 250});
    std::vector<ControlRef> drawn;
    // Records the control and fills its bounds with red. The bounds can be painted as they are
    // because the window's port is current and they are in its coordinates.
    auto paint = [&](auto, EventRef event) {
        ControlRef control = ControlOf(event);
        drawn.push_back(control);
        Rect bounds;
        GetControlBounds(control, &bounds);
        const RGBColor red{0xFFFF, 0, 0};
        RGBForeColor(&red);
        PaintRect(&bounds);
        return OSStatus{noErr};
    };
    ScopedHandler onLeft(GetControlEventTarget(left), ControlKinds({kEventControlDraw}), paint);
    ScopedHandler onRight(GetControlEventTarget(right), ControlKinds({kEventControlDraw}), paint);
    ShowWindow(window.get());
    // Takes the first update, caused by showing the window, out of the way so that the next one
    // holds only the invalidated area.
    RunUntil(0.1);
    EXPECT_EQ(drawn, (std::vector<ControlRef>{left, right})) << "showing draws all";
    drawn.clear();
    // Columns 210 to 220 lie within right's 200 to 250 and far from left, which ends at 50.
    const Rect area{10, 210, 20, 220}; // inside right's bounds only
    InvalWindowRect(window.get(), &area);
    RunUntil(0.2);
    EXPECT_EQ(drawn, (std::vector<ControlRef>{right}));
    // Column 220 is in right and so red; column 100 is between the two panes and keeps the white
    // background. The values are read as alpha, red, green, blue.
    EXPECT_EQ(GetPortPixel(GetWindowPort(window.get()), 220, 10), 0xFFFF0000u);
    EXPECT_EQ(GetPortPixel(GetWindowPort(window.get()), 100, 10), 0xFFFFFFFFu);
    std::vector<std::uint32_t> shown;
    SInt16 width = 0, height = 0;
    ASSERT_EQ(toolbox::display::ReadPresentedPixels(window.get(), shown, width, height), noErr);
    // Checked first because the lines below index the pixels by row: the one at (220, 10) is at 10
    // × width + 220.
    ASSERT_EQ(shown.size(), std::size_t(width) * height);
    EXPECT_EQ(shown[std::size_t(10) * width + 220], 0xFFFF0000u) << "the update is on the screen too";
    EXPECT_EQ(shown[std::size_t(10) * width + 100], 0xFFFFFFFFu);
}

// Hit tests: the frontmost, deepest control that shows under the point; the part is the kind's
// unless a handler answers another in 'cprt'.
TEST_F(Controls, FindControlUnderMouse) {
    OwnedWindow window = MakeWindow(kContent);
    // Later panes lie in front of earlier ones: back and front overlap from 50 to 100, and the
    // point (60, 60) there must find front.
    ControlRef back = MakePane(window.get(), Rect{0, 0, 100, 100});
    ControlRef inside = MakePane(window.get(), Rect{10, 10, 30, 30}, back);
    ControlRef front = MakePane(window.get(), Rect{50, 50, 150, 150});
    // Covers the whole port and is made last, so it would win every case below if hit tests didn't
    // skip controls that don't show.
    ControlRef hidden = MakePane(window.get(), Rect{0, 0, 200, 300});
    SetControlVisibility(hidden, false, false);
    // Splits inside at column 20: h 15 answers part 256 and h 25 no part. The control itself is
    // found either way, so an answer of no part doesn't pass the hit on to back.
    ScopedHandler answers(
        GetControlEventTarget(inside), ControlKinds({kEventControlHitTest}), [](auto, EventRef event) {
            Point where;
            GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr,
                              &where);
            ControlPartCode part = where.h < 20 ? 256 : kControlNoPart;
            SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
            return OSStatus{noErr};
        });
    const struct {
        Point where;
        ControlRef control;
        ControlPartCode part;
    } cases[] = {
        {At(15, 15), inside, 256},
        {At(25, 15), inside, kControlNoPart},
        {At(5, 5), back, kControlNoPart},
        {At(60, 60), front, kControlNoPart},
        {At(120, 120), front, kControlNoPart},
        {At(250, 180), nullptr, kControlNoPart},
    };
    for (const auto& entry : cases) {
        // Starts at a value no case expects, so the call has to write the part even when it finds
        // no control.
        ControlPartCode part = -1;
        EXPECT_EQ(FindControlUnderMouse(entry.where, window.get(), &part), entry.control)
            << entry.where.h << "," << entry.where.v;
        EXPECT_EQ(part, entry.part) << entry.where.h << "," << entry.where.v;
    }
    // A window without panes has no root either; the search must cope with that and still set the
    // part.
    OwnedWindow bare = MakeWindow(kContent);
    ControlPartCode part = -1;
    EXPECT_EQ(FindControlUnderMouse(At(5, 5), bare.get(), &part), nullptr);
    EXPECT_EQ(part, kControlNoPart);
}

namespace {

// Item boxes are top, left, bottom, right, as in a Rect. Items are numbered from 1 in the order
// listed, which is how the cases in the test below name them.
constexpr const char* kDialogResources = R"(
resource 'DLOG' 128 "Items"
    bounds 100 100 250 400
    proc 0
    invisible
    items 128
    title "Items"
end

resource 'DITL' 128
    item button 110 210 130 290 "OK"
    item user 10 10 60 60
    item text 70 10 100 290 "Words"
    item edit 10 100 30 290 "abc"
    item checkbox 40 100 60 200 "Check"
end
)";

} // namespace

// Every item of a dialog has a control in the dialog's root at its box, with the part of its
// kind; an item the dialog lacks has none; the controls go with the dialog.
TEST_F(Controls, DialogItemsAreControls) {
    resource_test::ScratchFolder folder;
    ResFileRefNum file = OpenResFile(folder.Write("Items.resources", kDialogResources));
    ASSERT_NE(file, kResFileNotOpened) << ResErrorMessage();
    // A behind value of -1 asks for the front of all windows. The resource marks the dialog
    // invisible and the test never shows it, so the hit tests and drawing below work without it on
    // the screen.
    DialogRef dialog = GetNewDialog(128, nullptr, reinterpret_cast<WindowRef>(-1));
    ASSERT_NE(dialog, nullptr);
    ControlRef root = nullptr;
    // The dialog has its root without any call to create one.
    ASSERT_EQ(GetRootControl(GetDialogWindow(dialog), &root), noErr);
    const struct {
        SInt16 item;
        Rect box;
        ControlPartCode part;
    } cases[] = {{1, {110, 210, 130, 290}, kControlButtonPart},
                 {2, {10, 10, 60, 60}, kControlNoPart},
                 {3, {70, 10, 100, 290}, kControlNoPart},
                 {4, {10, 100, 30, 290}, kControlEditTextPart},
                 {5, {40, 100, 60, 200}, kControlCheckBoxPart}};
    // Kept beyond the loop for the user item's handler and for the stale reference checks at the
    // end. Item n is at index n - 1.
    std::vector<ControlRef> controls;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.item);
        ControlRef control = nullptr;
        ASSERT_EQ(GetDialogItemAsControl(dialog, entry.item, &control), noErr);
        controls.push_back(control);
        Rect bounds;
        EXPECT_TRUE(Same(*GetControlBounds(control, &bounds), entry.box));
        ControlRef super = nullptr;
        GetSuperControl(control, &super);
        EXPECT_EQ(super, root);
        // For item 1 the middle is ((210 + 290) / 2, (110 + 130) / 2), or (250, 120). The boxes
        // don't overlap, so just one item's control is there.
        Point middle = At(static_cast<SInt16>((entry.box.left + entry.box.right) / 2),
                          static_cast<SInt16>((entry.box.top + entry.box.bottom) / 2));
        ControlPartCode part = -1;
        EXPECT_EQ(FindControlUnderMouse(middle, GetDialogWindow(dialog), &part), control);
        EXPECT_EQ(part, entry.part);
    }
    int paneDraws = 0;
    {
        // Index 1 is item 2, the user item. The enclosing block removes the handler after one
        // DrawDialog, so later draws can't add to the count.
        ScopedHandler draws(GetControlEventTarget(controls[1]), ControlKinds({kEventControlDraw}),
                            [&](auto, auto) {
                                ++paneDraws;
                                return OSStatus{noErr};
                            });
        DrawDialog(dialog);
    }
    EXPECT_EQ(paneDraws, 1) << "the user item's pane draws with the dialog";
    const Rect moved{20, 30, 40, 50};
    // Only the box is meant to change: the kind is given again as it was. The control must be
    // moved, not replaced, since the reference taken earlier is used for the check.
    SetDialogItem(dialog, 2, kUserDialogItem, nullptr, &moved);
    Rect bounds;
    EXPECT_TRUE(Same(*GetControlBounds(controls[1], &bounds), moved)) << "the control follows the item";
    ControlRef none = nullptr;
    // With five items, 6 is just past the end and 0 just before the start.
    EXPECT_EQ(GetDialogItemAsControl(dialog, 6, &none), errItemNotControl);
    EXPECT_EQ(GetDialogItemAsControl(dialog, 0, &none), errItemNotControl);
    DisposeDialog(dialog);
    for (ControlRef control : controls)
        EXPECT_FALSE(IsValidControlHandle(control));
    // Asked with the disposed dialog, even item 1, valid before, is answered as having no control.
    EXPECT_EQ(GetDialogItemAsControl(dialog, 1, &none), errItemNotControl);
    // Closed last, after the dialog built from its resources is gone.
    CloseResFile(file);
}
