// What controls hear: activity changes, drawing, hit tests and clicks, all sent to each
// control's target with no lock held.
#include "controls/control_record.h"

#include "events/event_object.h"
#include "windows/window_record.h"

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <algorithm>

using namespace toolbox::events;

namespace toolbox::controls {

namespace {

// Snapshots of the controls' activity (true: active) around a change.
using ActivitySnapshot = std::vector<std::pair<ControlRecord*, bool>>;

// The effective activity of a control and everything it holds. Lock held.
ActivitySnapshot TakeActivity(ControlRecord& control) {
    ActivitySnapshot snapshot;
    for (ControlRecord* each : Subtree(control))
        snapshot.emplace_back(each, EffectivelyActive(*each));
    return snapshot;
}

// Changes a control's own active flag and tells the controls whose effective activity changed,
// containers first.
OSErr ChangeActivity(ControlRef control, bool active) {
    // Works in two phases: under the lock it compares effective activity before and after the flag
    // changes, then it sends the events unlocked. Controls whose effective activity stays the same
    // hear nothing, so activating a control whose flag is already set sends no event.
    std::vector<std::pair<ControlRef, bool>> changed;
    {
        std::lock_guard guard(ControlsMutex());
        ControlRecord* record = LiveControl(control);
        if (record == nullptr) return errInvalidControlRef;
        // The snapshot has to be taken before the flag is written, because EffectivelyActive reads
        // the current state and the old answers could not be recovered afterwards.
        ActivitySnapshot before = TakeActivity(*record);
        record->active = active;
        for (const auto& [each, was] : before)
            if (bool now = EffectivelyActive(*each); now != was) changed.emplace_back(each, now);
    }
    for (const auto& [each, now] : changed)
        if (IsValidControlHandle(each)) // an earlier handler may have disposed of it
            SendControlEvent(each, now ? kEventControlActivate : kEventControlDeactivate);
    return noErr;
}

// The controls of a window, or of one control's subtree, that show: containers first. Lock held.
std::vector<ControlRef> ShownIn(ControlRecord* top) {
    std::vector<ControlRef> shown;
    // A window without a root control arrives here as null and yields an empty list, which
    // DrawEach then ignores.
    if (top == nullptr) return shown;
    for (ControlRecord* each : Subtree(*top))
        if (Shows(*each)) shown.push_back(each);
    return shown;
}

// Sends kEventControlDraw to each control with the owner's port current; the port comes back after.
void DrawEach(WindowRef window, const std::vector<ControlRef>& controls) {
    CGrafPtr port = GetWindowPort(window);
    // Leaves before the current port is touched when there is nothing to draw or nowhere to draw
    // it.
    if (port == nullptr || controls.empty()) return;
    CGrafPtr previous = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&previous, &device);
    // The destructor puts back the port and device on every way out of the loop, including an
    // exception.
    struct Restore {
        CGrafPtr port;
        GDHandle device;
        ~Restore() { SetGWorld(port, device); }
    } restore{previous, device};
    for (ControlRef control : controls) {
        // The list was collected under a lock that has since been released, so a draw handler may
        // have disposed of a control that is still to come.
        if (!IsValidControlHandle(control)) continue;
        SetGWorld(port, nullptr); // a handler before may have changed it
        SendControlEvent(control, kEventControlDraw);
    }
}

// The deepest, frontmost control that shows and contains the point, below container. Lock held.
ControlRecord* DeepestUnder(ControlRecord& container, Point where) {
    // Children are walked from last to first because later ones lie in front. The first visible
    // child containing the point settles the search: either something inside it is returned or the
    // child itself, and siblings behind it are not tried. A hidden child hides its whole subtree
    // from the search, and a grandchild is found only where its parent also contains the point.
    for (auto each = container.children.rbegin(); each != container.children.rend(); ++each) {
        ControlRecord* child = *each;
        if (!child->visible || !PtInRect(where, &child->bounds)) continue;
        ControlRecord* deeper = DeepestUnder(*child, where);
        return deeper != nullptr ? deeper : child;
    }
    return nullptr;
}

} // namespace

OSStatus SendControlEvent(ControlRef control, UInt32 kind, const std::function<void(EventRef)>& fill,
                          const std::function<void(EventRef)>& read) {
    // The lookup takes and releases the controls lock itself, so the handlers, fill and read run
    // without this function holding it. The same event goes through fill, the handlers and read in
    // that order, which lets read pick up parameters that a handler changed. Read runs whatever
    // the result was, even when nobody handled the event.
    EventTargetRef target = GetControlEventTarget(control);
    if (target == nullptr) return errInvalidControlRef;
    EventHolder event = MakeEvent(kEventClassControl, kind);
    SetParameter(event.get(), kEventParamDirectObject, typeControlRef, control);
    if (fill) fill(event.get());
    OSStatus result = SendEventToEventTarget(event.get(), target);
    if (read) read(event.get());
    return result;
}

void FollowWindowActivation(WindowRef window, bool active) {
    ControlRef root = nullptr;
    if (GetRootControl(window, &root) != noErr) return;
    // Only the root's own flag changes. Every other control keeps its own, so one that was
    // deactivated separately is still inactive when the window becomes active again.
    ChangeActivity(root, active);
}

bool OfferClickToControl(WindowRef window, EventRef click) {
    Point where;
    // A click event without a location falls back to the current mouse position. Both are global
    // coordinates.
    if (!GetParameter(click, kEventParamMouseLocation, typeQDPoint, where)) GetGlobalMouse(&where);
    Rect content{};
    if (GetWindowBounds(window, kWindowContentRgn, &content) != noErr) return false;
    // Moves the point from global to content coordinates. With the content at top 100 and left
    // 200, a click at v 150, h 220 becomes v 50, h 20.
    Point local{static_cast<SInt16>(where.v - content.top), static_cast<SInt16>(where.h - content.left)};
    ControlPartCode part = kControlNoPart;
    ControlRef control = FindControlUnderMouse(local, window, &part);
    // A click on an inactive control is declined here, although the hit test event has already
    // been sent to it by FindControlUnderMouse.
    if (control == nullptr || !IsControlActive(control)) return false;
    UInt32 modifiers = 0;
    EventMouseButton button = kEventMouseButtonPrimary;
    GetParameter(click, kEventParamKeyModifiers, typeUInt32, modifiers);
    GetParameter(click, kEventParamMouseButton, typeMouseButton, button);
    // A secondary button press, or any button with the Control key down, counts as a contextual
    // click. Without those parameters in the event, the defaults above make it a plain primary
    // click.
    bool contextual = button == kEventMouseButtonSecondary || (modifiers & controlKey) != 0;
    OSStatus result = SendControlEvent(
        control, contextual ? kEventControlContextualMenuClick : kEventControlClick, [&](EventRef event) {
            // Copies these parameters as they are and skips the ones the click lacks. The location
            // is then written again, so the control gets one even when it came from the mouse
            // position fallback.
            for (EventParamName name : {kEventParamMouseLocation, kEventParamKeyModifiers,
                                        kEventParamMouseButton, kEventParamClickCount})
                if (auto found = click->parameters.find(name); found != click->parameters.end())
                    event->parameters[name] = found->second;
            SetParameter(event, kEventParamMouseLocation, typeQDPoint, where);
        });
    // Any result except eventNotHandledErr counts as taken, so a handler that fails with another
    // error still consumes the click.
    return result != eventNotHandledErr;
}

} // namespace toolbox::controls

using namespace toolbox::controls;

void ShowControl(ControlRef control) {
    bool shows = false;
    {
        std::lock_guard guard(ControlsMutex());
        ControlRecord* record = LiveControl(control);
        if (record == nullptr || record->visible) return;
        record->visible = true;
        // Asked after the flag is set, since the answer depends on it. The flag stays set even if
        // the control still does not show, and in that case nothing is drawn.
        shows = Shows(*record);
    }
    if (shows) Draw1Control(control);
}

void HideControl(ControlRef control) {
    WindowRef owner = nullptr;
    Rect bounds{};
    {
        std::lock_guard guard(ControlsMutex());
        ControlRecord* record = LiveControl(control);
        if (record == nullptr || !record->visible) return;
        record->visible = false;
        // The owner and bounds are copied while the record is known to be live, because it must
        // not be read once the lock is gone.
        owner = record->owner;
        bounds = record->bounds;
    }
    InvalWindowRect(owner, &bounds); // what it covered needs drawing again
}

OSErr SetControlVisibility(ControlRef control, Boolean visible, Boolean draw) {
    bool shows = false;
    {
        std::lock_guard guard(ControlsMutex());
        ControlRecord* record = LiveControl(control);
        if (record == nullptr) return errInvalidControlRef;
        // Unlike ShowControl, this does not stop when the flag already has the wanted value, so
        // asking for visible with draw set redraws a control that was showing all along.
        record->visible = visible;
        shows = Shows(*record);
    }
    if (visible && draw && shows) Draw1Control(control);
    return noErr;
}

Boolean IsControlVisible(ControlRef control) {
    std::lock_guard guard(ControlsMutex());
    ControlRecord* record = LiveControl(control);
    return record != nullptr && Shows(*record);
}

OSErr ActivateControl(ControlRef control) {
    return ChangeActivity(control, true);
}

OSErr DeactivateControl(ControlRef control) {
    return ChangeActivity(control, false);
}

Boolean IsControlActive(ControlRef control) {
    std::lock_guard guard(ControlsMutex());
    ControlRecord* record = LiveControl(control);
    return record != nullptr && EffectivelyActive(*record);
}

void DrawControls(WindowRef window) {
    std::vector<ControlRef> shown;
    {
        std::lock_guard guard(ControlsMutex());
        shown = ShownIn(RootOf(window));
    }
    DrawEach(window, shown);
}

void Draw1Control(ControlRef control) {
    WindowRef owner = nullptr;
    std::vector<ControlRef> shown;
    {
        std::lock_guard guard(ControlsMutex());
        ControlRecord* record = LiveControl(control);
        if (record == nullptr || !Shows(*record)) return;
        owner = record->owner;
        // The list covers the control and everything shown inside it, containers first, so that
        // contents are painted over their container.
        shown = ShownIn(record);
    }
    DrawEach(owner, shown);
}

void UpdateControls(WindowRef window, RgnHandle region) {
    std::vector<ControlRef> shown;
    {
        std::lock_guard guard(ControlsMutex());
        // The bounds are tested while the lock is held because they belong to the records. A null
        // region selects every control that shows; otherwise only those whose bounds touch the
        // region are drawn.
        for (ControlRef control : ShownIn(RootOf(window)))
            if (region == nullptr || RectInRgn(&control->bounds, region)) shown.push_back(control);
    }
    DrawEach(window, shown);
}

ControlRef FindControlUnderMouse(Point where, WindowRef window, ControlPartCode* part) {
    // Cleared first, so that each early return below reports no part along with the null control.
    if (part != nullptr) *part = kControlNoPart;
    ControlRef found = nullptr;
    ControlPartCode ownPart = kControlNoPart;
    {
        std::lock_guard guard(ControlsMutex());
        ControlRecord* root = RootOf(window);
        // A hidden root hides the whole window's controls. The root itself is never the answer, as
        // the search starts with its children: a click on bare content finds nothing.
        if (root == nullptr || !root->visible) return nullptr;
        found = DeepestUnder(*root, where);
        if (found == nullptr) return nullptr;
        ownPart = found->part;
    }
    // The control's own part goes out in the event and the same parameter is read back after the
    // handlers. It is therefore the answer unless a handler overwrites it, and the control is
    // returned whatever part comes back.
    ControlPartCode answered = ownPart;
    SendControlEvent(
        found, kEventControlHitTest,
        [&](EventRef event) {
            SetParameter(event, kEventParamMouseLocation, typeQDPoint, where);
            SetParameter(event, kEventParamControlPart, typeControlPartCode, ownPart);
        },
        [&](EventRef event) { GetParameter(event, kEventParamControlPart, typeControlPartCode, answered); });
    if (part != nullptr) *part = answered;
    return found;
}

EventTargetRef GetControlEventTarget(ControlRef control) {
    std::lock_guard guard(ControlsMutex());
    ControlRecord* record = LiveControl(control);
    return record == nullptr ? nullptr : record->target;
}

OSStatus InstallControlEventHandler(ControlRef control, EventHandlerUPP handler, UInt32 count,
                                    const EventTypeSpec* list, void* userData, EventHandlerRef* handlerRef) {
    EventTargetRef target = GetControlEventTarget(control);
    // A control that is no longer live has no target, so the handler is refused here and
    // handlerRef is left untouched.
    if (target == nullptr) return errInvalidControlRef;
    return InstallEventHandler(target, handler, count, list, userData, handlerRef);
}
