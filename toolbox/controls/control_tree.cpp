// Controls: the registry, making and disposing, embedding, geometry, reference and owner.
#include "controls/control_record.h"

#include "events/event_targets.h"
#include "windows/window_record.h"

#include <toolbox/quickdraw.h>

#include <algorithm>
#include <cassert>
#include <map>
#include <memory>

namespace toolbox::controls {

namespace {

// Turns control references into records and keeps the records of a window in one tree. A reference
// is the record's address, but the public calls look it up in the live map under the mutex before
// reading through it, so a disposed control gives an error, a null or no action. New controls pass
// through Register, which also gives them an event target; disposal passes through Unregister,
// which empties a branch from the leaves up. The mutex is not recursive, so code holding it uses
// the lock-held helpers, not the public calls.
struct ControlRegistry {
    std::mutex mutex;
    // The key is the address of the record the entry owns, so erasing an entry destroys the
    // control.
    std::map<ControlRef, std::unique_ptr<ControlRecord>> live;
    // These pointers own nothing; an entry must go before its root's record is destroyed.
    std::map<WindowRecord*, ControlRecord*> roots; // each window's root, when it has one
};

ControlRegistry& Registry() {
    static ControlRegistry registry;
    return registry;
}

// The part a dialog item's control answers inside its bounds.
ControlPartCode PartOfItemKind(DialogItemType kind) {
    switch (kind) {
    case kButtonDialogItem:
        return kControlButtonPart;
    case kCheckBoxDialogItem:
    case kRadioButtonDialogItem:
        return kControlCheckBoxPart;
    case kEditTextDialogItem:
        return kControlEditTextPart;
    default:
        return kControlNoPart;
    }
}

// Registers a control; its target hangs under the owner window's. Lock held.
ControlRecord* Register(WindowRecord* owner, ControlRecord* container, const Rect& bounds,
                        ControlPartCode part, EventTargetRef windowTarget) {
    auto made = std::make_unique<ControlRecord>();
    made->owner = owner;
    made->container = container;
    made->bounds = bounds;
    made->part = part;
    made->target = toolbox::events::MakeChildTarget(windowTarget);
    // The raw pointer is taken before the move below empties made; it serves as both map key and
    // return value.
    ControlRecord* record = made.get();
    Registry().live[record] = std::move(made);
    if (container != nullptr) container->children.push_back(record);
    return record;
}

// The window's root, made when it has none. Lock held.
ControlRecord* EnsureRoot(WindowRecord* window, EventTargetRef windowTarget) {
    if (ControlRecord* root = RootOf(window); root != nullptr) return root;
    Rect whole{0, 0, window->Height(), window->Width()};
    ControlRecord* root = Register(window, nullptr, whole, kControlNoPart, windowTarget);
    Registry().roots[window] = root;
    return root;
}

// Takes a control and what it holds out of the registry; their targets are returned for the
// caller to drop after the lock is released. Lock held.
void Unregister(ControlRecord* control, std::vector<EventTargetRef>& targets) {
    // Walks a copy, because each recursive call erases the child from control->children.
    for (ControlRecord* child : std::vector<ControlRecord*>(control->children))
        Unregister(child, targets);
    if (control->container != nullptr) std::erase(control->container->children, control);
    // Every control of the window finds the same entry here, so it is erased only when this
    // control is the root itself. Once it is gone, the next EnsureRoot makes a fresh root.
    if (auto root = Registry().roots.find(control->owner);
        root != Registry().roots.end() && root->second == control)
        Registry().roots.erase(root);
    targets.push_back(control->target);
    // Destroys the record, so its target has to be saved and its container unlinked before this.
    Registry().live.erase(control);
}

void DropTargets(const std::vector<EventTargetRef>& targets) {
    for (EventTargetRef target : targets)
        toolbox::events::DisposeWindowTarget(target);
}

} // namespace

std::mutex& ControlsMutex() {
    return Registry().mutex;
}

// The reference is only compared as a key, never dereferenced, so a stale or null one can be
// passed in and gives null.
ControlRecord* LiveControl(ControlRef control) {
    auto found = Registry().live.find(control);
    return found == Registry().live.end() ? nullptr : found->second.get();
}

ControlRecord* RootOf(WindowRecord* window) {
    auto found = Registry().roots.find(window);
    return found == Registry().roots.end() ? nullptr : found->second;
}

// Walks from the control up to its root and stops at the first hidden one: a visible button in a
// hidden pane does not show, though its own flag stays true.
bool Shows(const ControlRecord& control) {
    for (const ControlRecord* each = &control; each != nullptr; each = each->container)
        if (!each->visible) return false;
    return true;
}

bool EffectivelyActive(const ControlRecord& control) {
    for (const ControlRecord* each = &control; each != nullptr; each = each->container)
        if (!each->active) return false;
    return true;
}

// Grows the list while walking it, putting each control's children right behind it. With root R
// holding A and B, and A holding C, it goes R, then R A B, then R A C B.
std::vector<ControlRecord*> Subtree(ControlRecord& control) {
    std::vector<ControlRecord*> all{&control};
    for (std::size_t index = 0; index < all.size(); ++index) {
        // Depth first, containers before their children, children in embedding order.
        ControlRecord* each = all[index];
        all.insert(all.begin() + static_cast<std::ptrdiff_t>(index) + 1, each->children.begin(),
                   each->children.end());
    }
    return all;
}

ControlRef MakeControl(WindowRef window, ControlRef container, const Rect& bounds, ControlPartCode part) {
    EventTargetRef windowTarget = GetWindowEventTarget(window);
    if (windowTarget == nullptr) return nullptr; // not a live window
    std::lock_guard guard(ControlsMutex());
    ControlRecord* holder = container != nullptr ? LiveControl(container) : EnsureRoot(window, windowTarget);
    // A given container must be live and belong to this window. A root from EnsureRoot passes both
    // tests, so with a null container only a window that is not live makes the call fail.
    if (holder == nullptr || holder->owner != window) return nullptr;
    return Register(window, holder, bounds, part, windowTarget);
}

void MakeItemControls(WindowRef window, std::vector<DialogItem>& items) {
    // The null container puts each control under the root, and Register appends, so the root's
    // children follow item order. The lock is taken anew for each item.
    for (DialogItem& item : items)
        item.control = MakeControl(window, nullptr, item.box, PartOfItemKind(item.Kind()));
}

void ForgetWindowControls(WindowRecord* window) {
    std::vector<EventTargetRef> targets;
    {
        std::lock_guard guard(ControlsMutex());
        // Every control of a window hangs under its root (MakeControl and EmbedControl see to it).
        if (ControlRecord* root = RootOf(window); root != nullptr) Unregister(root, targets);
    }
    // The inner scope has ended, so the mutex is free again when the event side is called.
    DropTargets(targets);
}

} // namespace toolbox::controls

using namespace toolbox::controls;

OSErr CreateRootControl(WindowRef window, ControlRef* root) {
    EventTargetRef windowTarget = GetWindowEventTarget(window);
    if (windowTarget == nullptr) return errInvalidWindowRef;
    std::lock_guard guard(ControlsMutex());
    // Looked up before EnsureRoot, since afterwards a root is there either way. An existing root
    // is still handed back along with the error.
    ControlRecord* existing = RootOf(window);
    ControlRecord* made = EnsureRoot(window, windowTarget);
    if (root != nullptr) *root = made;
    return existing != nullptr ? OSErr(errRootAlreadyExists) : OSErr(noErr);
}

OSErr GetRootControl(WindowRef window, ControlRef* root) {
    if (root == nullptr) return paramErr;
    std::lock_guard guard(ControlsMutex());
    *root = RootOf(window);
    return *root != nullptr ? OSErr(noErr) : OSErr(errNoRootControl);
}

OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32, ControlRef* control) {
    if (bounds == nullptr || control == nullptr) return paramErr;
    *control = MakeControl(window, nullptr, *bounds, kControlNoPart);
    // With a null container, MakeControl returns null only for a window that is not live, which is
    // why this one error is enough.
    return *control != nullptr ? noErr : errInvalidWindowRef;
}

// Takes everything embedded in the control with it; disposing of a root therefore empties the
// window of controls. A reference that is no longer live is ignored.
void DisposeControl(ControlRef control) {
    std::vector<EventTargetRef> targets;
    {
        std::lock_guard guard(ControlsMutex());
        ControlRecord* record = LiveControl(control);
        if (record == nullptr) return;
        Unregister(record, targets);
    }
    DropTargets(targets);
}

// A control cannot move into itself or into what it holds, nor into another window.
OSErr EmbedControl(ControlRef control, ControlRef container) {
    std::lock_guard guard(ControlsMutex());
    ControlRecord* record = LiveControl(control);
    ControlRecord* holder = LiveControl(container);
    if (record == nullptr || holder == nullptr) return errInvalidControlRef;
    // A record without a container is a root, and a root stays at the top of its window's tree.
    if (record->container == nullptr || holder->owner != record->owner) return paramErr;
    // Climbs from the new container to the root. If A holds B, embedding A in B starts at B,
    // reaches A and is refused; otherwise the two would form a loop and walks such as Shows would
    // never end.
    for (ControlRecord* each = holder; each != nullptr; each = each->container)
        if (each == record) return paramErr;
    // Unlinked first, so the control is listed once even when the container stays the same; it
    // then moves to the end of the drawing order.
    std::erase(record->container->children, record);
    record->container = holder;
    holder->children.push_back(record);
    return noErr;
}

Boolean IsValidControlHandle(ControlRef control) {
    std::lock_guard guard(ControlsMutex());
    return LiveControl(control) != nullptr;
}

OSErr GetSuperControl(ControlRef control, ControlRef* container) {
    if (container == nullptr) return paramErr;
    std::lock_guard guard(ControlsMutex());
    ControlRecord* record = LiveControl(control);
    *container = record == nullptr ? nullptr : record->container;
    // A root is a valid control with no container, so it gives noErr with a null container.
    return record == nullptr ? OSErr(errInvalidControlRef) : OSErr(noErr);
}

OSErr CountSubControls(ControlRef control, UInt16* count) {
    if (count == nullptr) return paramErr;
    std::lock_guard guard(ControlsMutex());
    ControlRecord* record = LiveControl(control);
    *count = record == nullptr ? 0 : static_cast<UInt16>(record->children.size());
    return record == nullptr ? OSErr(errInvalidControlRef) : OSErr(noErr);
}

OSErr GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* sub) {
    if (sub == nullptr) return paramErr;
    *sub = nullptr;
    std::lock_guard guard(ControlsMutex());
    ControlRecord* record = LiveControl(control);
    if (record == nullptr) return errInvalidControlRef;
    // Indexes start at 1: with three children, 1 to 3 are accepted and 3 reads children[2]. For 0
    // or 4 the caller gets paramErr and the null stored above.
    if (index < 1 || index > record->children.size()) return paramErr;
    *sub = record->children[index - 1];
    return noErr;
}

// Copies the bounds out under the lock; a control that is not live gives an empty rectangle.
Rect* GetControlBounds(ControlRef control, Rect* bounds) {
    if (bounds == nullptr) return nullptr;
    std::lock_guard guard(ControlsMutex());
    ControlRecord* record = LiveControl(control);
    *bounds = record == nullptr ? Rect{} : record->bounds;
    return bounds;
}

void SetControlBounds(ControlRef control, const Rect* bounds) {
    if (bounds == nullptr) return;
    std::lock_guard guard(ControlsMutex());
    if (ControlRecord* record = LiveControl(control); record != nullptr) record->bounds = *bounds;
}

void MoveControl(ControlRef control, SInt16 h, SInt16 v) {
    std::lock_guard guard(ControlsMutex());
    ControlRecord* record = LiveControl(control);
    if (record == nullptr) return;
    // Shifts by the difference, which keeps the size: with left 10, right 50 and h 30, the offset
    // is 20 and the edges become 30 and 70. Embedded controls keep their own bounds.
    OffsetRect(&record->bounds, static_cast<SInt16>(h - record->bounds.left),
               static_cast<SInt16>(v - record->bounds.top));
}

void SizeControl(ControlRef control, SInt16 width, SInt16 height) {
    std::lock_guard guard(ControlsMutex());
    ControlRecord* record = LiveControl(control);
    if (record == nullptr) return;
    // The top left corner stays put and a negative size counts as 0, so left 10 with width -5
    // gives right 10.
    record->bounds.right = static_cast<SInt16>(record->bounds.left + std::max<SInt16>(0, width));
    record->bounds.bottom = static_cast<SInt16>(record->bounds.top + std::max<SInt16>(0, height));
}

void SetControlReference(ControlRef control, SRefCon reference) {
    std::lock_guard guard(ControlsMutex());
    if (ControlRecord* record = LiveControl(control); record != nullptr) record->reference = reference;
}

SRefCon GetControlReference(ControlRef control) {
    std::lock_guard guard(ControlsMutex());
    ControlRecord* record = LiveControl(control);
    // Null can mean either a control that is not live or one whose reference was never set.
    return record == nullptr ? nullptr : record->reference;
}

WindowRef GetControlOwner(ControlRef control) {
    std::lock_guard guard(ControlsMutex());
    ControlRecord* record = LiveControl(control);
    return record == nullptr ? nullptr : record->owner;
}

OSErr GetDialogItemAsControl(DialogRecord* dialog, SInt16 item, ControlRef* control) {
    if (control == nullptr) return paramErr;
    *control = nullptr;
    // The item may hold a reference to a control disposed of since, so it is checked against the
    // registry below before being handed out.
    DialogItem* found = toolbox::dialogs::ItemOf(dialog, item);
    if (found == nullptr) return errItemNotControl;
    std::lock_guard guard(ControlsMutex());
    if (LiveControl(found->control) == nullptr) return errItemNotControl; // disposed by the program
    *control = found->control;
    return noErr;
}
