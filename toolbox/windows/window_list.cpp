// Making and releasing windows, the registry that validates references, and the
// window order with showing and hiding.
#include "display/backend.h"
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

// Tells the backend that something about the window changed.
static void Changed(WindowRecord& window) {
    ActiveBackend().Update(window);
}

} // namespace toolbox::windows

using namespace toolbox::windows;

// Makes a hidden window with white pixels and a port over them.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* window) {
    if (window == nullptr) return paramErr;
    *window = nullptr;
    if (contentBounds == nullptr || EmptyRect(contentBounds)) return paramErr;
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
    if (OSErr result = NewPortForPixels(&made->port, made->pixels.data(), made->Width() * 4, made->Width(),
                                        made->Height());
        result != noErr)
        return result;
    if (OSStatus result = ActiveBackend().Attach(*made); result != noErr) {
        ActiveBackend().Detach(*made);
        DisposePort(made->port);
        return result;
    }
    WindowOrder().insert(WindowOrder().begin(), made.get());
    *window = made.release();
    return noErr;
}

// Releases the window, its backend side and its port.
void DisposeWindow(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return;
    std::erase(WindowOrder(), record);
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

// Shows the window.
void ShowWindow(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    if (WindowRecord* record = LiveWindow(window); record != nullptr && !record->visible) {
        record->visible = true;
        Changed(*record);
    }
}

// Hides the window.
void HideWindow(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    if (WindowRecord* record = LiveWindow(window); record != nullptr && record->visible) {
        record->visible = false;
        Changed(*record);
    }
}

// True when the window is shown.
Boolean IsWindowVisible(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    return record != nullptr && record->visible;
}

// Moves the window to the front of the order.
void SelectWindow(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return;
    std::erase(WindowOrder(), record);
    WindowOrder().insert(WindowOrder().begin(), record);
}

// The frontmost shown window.
WindowRef FrontWindow() {
    std::lock_guard guard(DisplayMutex());
    for (WindowRecord* record : WindowOrder())
        if (record->visible) return record;
    return nullptr;
}
