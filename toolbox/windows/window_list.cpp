// Making and releasing windows, the registry that validates references, and the
// window order: layers, showing and hiding, selection and activation.
#include "display/backend.h"
#include "windows/window_events.h"
#include "windows/window_record.h"

#include <toolbox/quickdraw.h>

#include <algorithm>
#include <memory>
#include <new>

using toolbox::display::ActiveBackend;
using toolbox::display::DisplayMutex;

namespace toolbox::windows {

namespace {

// Title-bar heights of the virtual frame.
constexpr SInt16 kDocumentTitleBar = 22;
constexpr SInt16 kUtilityTitleBar = 16;

// The window that was active when the activation was last worked out.
WindowRecord* lastActive = nullptr;

// Queues an activation event for a window.
void QueueActivation(WindowRecord& window, bool active) {
    if (auto queue = WindowEvents().queueActivation; queue != nullptr) queue(&window, active);
}

// Where a window of the class enters the order: the front of its layer.
std::vector<WindowRecord*>::iterator FrontOfLayer(WindowClass windowClass) {
    std::vector<WindowRecord*>& order = WindowOrder();
    if (IsFloating(windowClass)) return order.begin();
    return std::find_if(order.begin(), order.end(),
                        [](WindowRecord* window) { return !IsFloating(window->windowClass); });
}

// Tells the backend that something about the window changed.
void Changed(WindowRecord& window) {
    ActiveBackend().Update(window);
}

} // namespace

// Live windows, front first.
std::vector<WindowRecord*>& WindowOrder() {
    static std::vector<WindowRecord*> order;
    return order;
}

// The record of a live window, or null.
WindowRecord* LiveWindow(WindowRef window) {
    if (window == nullptr) return nullptr;
    const std::vector<WindowRecord*>& order = WindowOrder();
    return std::find(order.begin(), order.end(), window) != order.end() ? window : nullptr;
}

WindowRecord* LiveWindowLocked(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    return LiveWindow(window);
}

// Height of the title bar that a class's frame has.
SInt16 TitleBarHeight(WindowClass windowClass) {
    switch (windowClass) {
    case kDocumentWindowClass:
    case kMovableModalWindowClass:
    case kMovableAlertWindowClass:
        return kDocumentTitleBar;
    case kUtilityWindowClass:
    case kFloatingWindowClass:
        return kUtilityTitleBar;
    default:
        return 0;
    }
}

SInt16 TitleBarHeightOf(const WindowRecord& window) {
    return window.custom ? 0 : TitleBarHeight(window.windowClass);
}

bool IsFloating(WindowClass windowClass) {
    return windowClass == kFloatingWindowClass || windowClass == kUtilityWindowClass;
}

WindowRef ActiveWindow() {
    std::lock_guard guard(DisplayMutex());
    for (WindowRecord* window : WindowOrder())
        if (window->visible && !IsFloating(window->windowClass)) return window;
    return nullptr;
}

// The front visible non-floating window is active; visible floating windows are hilited.
void UpdateActivation() {
    WindowRecord* active = ActiveWindow();
    for (WindowRecord* window : WindowOrder())
        if (IsFloating(window->windowClass)) window->hilited = window->visible && !window->floatingDimmed;
    if (active == lastActive) return;
    if (WindowRecord* previous = LiveWindow(lastActive); previous != nullptr) {
        previous->hilited = false;
        QueueActivation(*previous, false);
    }
    lastActive = active;
    if (active != nullptr) {
        active->hilited = true;
        QueueActivation(*active, true);
    }
}

namespace {

// Set once at start-up, before any window exists; read without a lock after that.
WindowEventHooks installedHooks;

} // namespace

void SetWindowEventHooks(const WindowEventHooks& hooks) {
    installedHooks = hooks;
}

const WindowEventHooks& WindowEvents() {
    return installedHooks;
}

EventTargetRef WindowEventTarget(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    return record == nullptr ? nullptr : record->target;
}

} // namespace toolbox::windows

using namespace toolbox::windows;

// Makes a hidden window with white pixels, a port over them and its event target.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* window) {
    if (window == nullptr) return paramErr;
    *window = nullptr;
    if (contentBounds == nullptr || contentBounds->right < contentBounds->left ||
        contentBounds->bottom < contentBounds->top)
        return paramErr;
    std::lock_guard guard(DisplayMutex());
    std::unique_ptr<WindowRecord> made;
    try {
        made = std::make_unique<WindowRecord>();
        made->pixels.assign(std::size_t(contentBounds->right - contentBounds->left) *
                                std::size_t(contentBounds->bottom - contentBounds->top),
                            0xFFFFFFFFu);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    made->windowClass = windowClass;
    made->attributes = attributes;
    made->content = *contentBounds;
    made->userState = *contentBounds;
    made->updateRegion.reset(NewRgn());
    if (made->updateRegion == nullptr) return memFullErr;
    if (OSErr result = NewPortForPixels(&made->port, made->pixels.empty() ? nullptr : made->pixels.data(),
                                        made->Width() * 4, made->Width(), made->Height());
        result != noErr)
        return result;
    if (OSStatus result = ActiveBackend().Attach(*made); result != noErr) {
        ActiveBackend().Detach(*made);
        DisposePort(made->port);
        return result;
    }
    if (auto makeTarget = WindowEvents().makeTarget; makeTarget != nullptr)
        made->target = makeTarget(made.get(), (attributes & kWindowStandardHandlerAttribute) != 0);
    WindowOrder().insert(FrontOfLayer(windowClass), made.get());
    *window = made.release();
    return noErr;
}

// Releases the window, its target, its backend side and its port.
void DisposeWindow(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return;
    std::erase(WindowOrder(), record);
    if (lastActive == record) lastActive = nullptr;
    UpdateActivation();
    if (auto forget = WindowEvents().forget; forget != nullptr) forget(record);
    ActiveBackend().Detach(*record);
    DisposePort(record->port);
    std::unique_ptr<WindowRecord> owned(record);
}

// The window's port.
CGrafPtr GetWindowPort(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    return record == nullptr ? nullptr : record->port;
}

// The window owning a port.
WindowRef GetWindowFromPort(CGrafPtr port) {
    if (port == nullptr) return nullptr;
    std::lock_guard guard(DisplayMutex());
    for (WindowRecord* record : WindowOrder())
        if (record->port == port) return record;
    return nullptr;
}

// Shows the window; all of its content needs drawing.
void ShowWindow(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr || record->visible) return;
    record->visible = true;
    InvalidateContent(*record, Rect{0, 0, record->Height(), record->Width()});
    Changed(*record);
    UpdateActivation();
}

// Hides the window.
void HideWindow(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr || !record->visible) return;
    record->visible = false;
    Changed(*record);
    UpdateActivation();
}

// True when the window is shown.
Boolean IsWindowVisible(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    return record != nullptr && record->visible;
}

// Moves the window to the front of its layer.
void SelectWindow(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return;
    std::erase(WindowOrder(), record);
    WindowOrder().insert(FrontOfLayer(record->windowClass), record);
    UpdateActivation();
}

// The frontmost shown window.
WindowRef FrontWindow() {
    std::lock_guard guard(DisplayMutex());
    for (WindowRecord* record : WindowOrder())
        if (record->visible) return record;
    return nullptr;
}

WindowRef FrontNonFloatingWindow() {
    return ActiveWindow();
}

WindowRef GetWindowList() {
    std::lock_guard guard(DisplayMutex());
    return WindowOrder().empty() ? nullptr : WindowOrder().front();
}

WindowRef GetNextWindow(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    std::vector<WindowRecord*>& order = WindowOrder();
    auto found = std::find(order.begin(), order.end(), window);
    if (found == order.end() || found + 1 == order.end()) return nullptr;
    return *(found + 1);
}

Boolean IsWindowHilited(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    return record != nullptr && record->hilited;
}

Boolean IsWindowActive(WindowRef window) {
    return window != nullptr && ActiveWindow() == window;
}

WindowClass GetWindowClassOf(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    return record == nullptr ? 0 : record->windowClass;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes) {
    if (attributes == nullptr) return paramErr;
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return errInvalidWindowRef;
    *attributes = record->attributes;
    return noErr;
}

SRefCon GetWRefCon(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    return record == nullptr ? nullptr : record->refCon;
}

void SetWRefCon(WindowRef window, SRefCon refCon) {
    std::lock_guard guard(DisplayMutex());
    if (WindowRecord* record = LiveWindow(window); record != nullptr) record->refCon = refCon;
}
