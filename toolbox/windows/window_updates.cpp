// Update regions: invalidating and validating, finding the window to update, and the
// BeginUpdate/EndUpdate bracket that narrows the visible region.
#include "display/backend.h"
#include "windows/window_record.h"

#include <toolbox/quickdraw.h>

using toolbox::display::DisplayMutex;

namespace toolbox::windows {

namespace {

// A region in the port's local coordinates moved to content coordinates (or back, with sign -1).
void LocalToContent(const WindowRecord& window, RgnHandle region, int sign) {
    const Rect& portRect = window.port->portRect;
    OffsetRgn(region, static_cast<SInt16>(-sign * portRect.left), static_cast<SInt16>(-sign * portRect.top));
}

// Adds (or takes away) a local-coordinate region to the window's update region.
OSStatus ChangeUpdate(WindowRef window, RgnHandle local, bool add) {
    if (local == nullptr) return paramErr;
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return errInvalidWindowRef;
    ScopedRgn area;
    CopyRgn(local, area);
    LocalToContent(*record, area, 1);
    Rect whole{0, 0, record->Height(), record->Width()};
    ScopedRgn inside;
    RectRgn(inside, &whole);
    SectRgn(area, inside, area);
    if (add)
        UnionRgn(record->updateRegion.get(), area, record->updateRegion.get());
    else
        DiffRgn(record->updateRegion.get(), area, record->updateRegion.get());
    return noErr;
}

// The same with a rectangle.
OSStatus ChangeUpdate(WindowRef window, const Rect* local, bool add) {
    if (local == nullptr) return paramErr;
    ScopedRgn area;
    RectRgn(area, local);
    return ChangeUpdate(window, area.get(), add);
}

} // namespace

void InvalidateContent(WindowRecord& window, const Rect& area) {
    ScopedRgn added;
    RectRgn(added, &area);
    UnionRgn(window.updateRegion.get(), added, window.updateRegion.get());
}

WindowRef WindowNeedingUpdate() {
    std::lock_guard guard(DisplayMutex());
    for (WindowRecord* record : WindowOrder())
        if (record->visible && !EmptyRgn(record->updateRegion.get())) return record;
    return nullptr;
}

} // namespace toolbox::windows

using namespace toolbox::windows;

OSStatus InvalWindowRect(WindowRef window, const Rect* bounds) {
    return ChangeUpdate(window, bounds, true);
}

OSStatus InvalWindowRgn(WindowRef window, RgnHandle region) {
    return ChangeUpdate(window, region, true);
}

OSStatus ValidWindowRect(WindowRef window, const Rect* bounds) {
    return ChangeUpdate(window, bounds, false);
}

OSStatus ValidWindowRgn(WindowRef window, RgnHandle region) {
    return ChangeUpdate(window, region, false);
}

// Saves the visible region, narrows it to the update region and takes that over.
void BeginUpdate(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return;
    OwnedRegion saved(NewRgn());
    if (saved == nullptr) return;
    CopyRgn(record->port->visRgn, saved.get());
    record->savedVisible.push_back(std::move(saved));
    ScopedRgn update;
    CopyRgn(record->updateRegion.get(), update);
    LocalToContent(*record, update, -1);
    SectRgn(record->port->visRgn, update, record->port->visRgn);
    SetEmptyRgn(record->updateRegion.get());
}

// Restores the visible region the matching BeginUpdate saved.
void EndUpdate(WindowRef window) {
    std::lock_guard guard(DisplayMutex());
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr || record->savedVisible.empty()) return;
    CopyRgn(record->savedVisible.back().get(), record->port->visRgn);
    record->savedVisible.pop_back();
}
