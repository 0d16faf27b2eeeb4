// Window attributes, the modified mark, hiliting by hand and the port's bounds.
#include "display/backend.h"
#include "windows/window_events.h"
#include "windows/window_record.h"

#include <toolbox/quickdraw.h>

namespace toolbox::windows {

std::string ShownTitle(const WindowRecord& window) {
    return window.modified ? "\u2022 " + window.title : window.title;
}

} // namespace toolbox::windows

using namespace toolbox::windows;
using toolbox::display::ActiveBackend;
using toolbox::display::DisplayMutex;

// The boxes follow the attributes at once (the frame is computed from them); the standard
// handler is the event side's, reached through its hook.
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese) {
    bool hadStandard = false, hasStandard = false;
    {
        std::lock_guard guard(DisplayMutex());
        WindowRecord* record = LiveWindow(window);
        if (record == nullptr) return errInvalidWindowRef;
        hadStandard = (record->attributes & kWindowStandardHandlerAttribute) != 0;
        record->attributes = (record->attributes | setThese) & ~clearThese;
        hasStandard = (record->attributes & kWindowStandardHandlerAttribute) != 0;
        ActiveBackend().Update(*record);
    }
    if (hadStandard != hasStandard)
        if (auto change = WindowEvents().setStandardHandler; change != nullptr) change(window, hasStandard);
    return noErr;
}

OSStatus GetWindowStructureWidths(WindowRef window, Rect* widths) {
    if (widths == nullptr) return paramErr;
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return errInvalidWindowRef;
    *widths = Rect{TitleBarHeightOf(*record), 0, 0, 0};
    return noErr;
}

// A floating window keeps what is set here across activation changes; another window keeps it
// until the active window changes.
void HiliteWindow(WindowRef window, Boolean hilited) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return;
    if (IsFloating(record->windowClass)) record->floatingDimmed = !hilited;
    if (record->hilited == hilited) return;
    record->hilited = hilited;
    ActiveBackend().Update(*record);
}

OSStatus SetWindowModified(WindowRef window, Boolean modified) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return errInvalidWindowRef;
    if (record->modified == modified) return noErr;
    record->modified = modified;
    ActiveBackend().Update(*record);
    return noErr;
}

Boolean IsWindowModified(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    return record != nullptr && record->modified;
}

Rect* GetWindowPortBounds(WindowRef window, Rect* bounds) {
    if (bounds == nullptr) return nullptr;
    *bounds = Rect{};
    CGrafPtr port = GetWindowPort(window);
    if (port != nullptr) GetPortBounds(port, bounds);
    return bounds;
}

void SetPortWindowPort(WindowRef window) {
    if (CGrafPtr port = GetWindowPort(window); port != nullptr) SetPort(port);
}
