// Surfaces outside the window list: their records, their order, and the menu bar's.
#include "display/surfaces.h"

#include "display/backend.h"

#include <toolbox/display.h>
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <algorithm>
#include <new>

namespace toolbox::display {

namespace {

// Every live surface, in the order made; display lock held. Never destroyed, so that the
// bar's surface may leave it at exit whatever the order of static destruction.
std::vector<WindowRecord*>& Surfaces() {
    static auto* surfaces = new std::vector<WindowRecord*>;
    return *surfaces;
}

MenuBarPainter barPainter = nullptr;

// The bar's surface; made at the first refresh with a painter.
std::unique_ptr<Surface>& BarSurface() {
    static std::unique_ptr<Surface> bar;
    return bar;
}

} // namespace

// A record with white pixels, a port and a backend side, hidden, last in the order.
std::unique_ptr<Surface> Surface::Make(const Rect& bounds) {
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return nullptr;
    std::lock_guard guard(DisplayMutex());
    std::unique_ptr<Surface> made(new (std::nothrow) Surface());
    if (made == nullptr) return nullptr;
    try {
        made->record = std::make_unique<WindowRecord>();
        made->record->pixels.assign(std::size_t(bounds.right - bounds.left) * (bounds.bottom - bounds.top),
                                    0xFFFFFFFFu);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    WindowRecord& record = *made->record;
    record.windowClass = kPlainWindowClass;
    record.surface = true;
    record.content = bounds;
    if (NewPortForPixels(&record.port, record.pixels.data(), record.Width() * 4, record.Width(),
                         record.Height()) != noErr)
        return nullptr;
    if (ActiveBackend().Attach(record) != noErr) {
        ActiveBackend().Detach(record);
        DisposePort(record.port);
        record.port = nullptr;
        return nullptr;
    }
    Surfaces().push_back(&record);
    return made;
}

// Leaves the order and releases the backend side and the port.
Surface::~Surface() {
    if (record == nullptr || record->port == nullptr) return;
    std::lock_guard guard(DisplayMutex());
    std::erase(Surfaces(), record.get());
    ActiveBackend().Detach(*record);
    DisposePort(record->port);
}

// Shows the whole surface as its port holds it.
void Surface::Present() {
    std::lock_guard guard(DisplayMutex());
    record->visible = true;
    ActiveBackend().Update(*record);
    const Rect whole{0, 0, record->Height(), record->Width()};
    ActiveBackend().Present(*record, std::span<const Rect>(&whole, 1));
}

void Surface::Hide() {
    std::lock_guard guard(DisplayMutex());
    if (!record->visible) return;
    record->visible = false;
    ActiveBackend().Update(*record);
}

// The painter, and the bar drawn with it now.
void SetMenuBarPainter(MenuBarPainter painter) {
    std::lock_guard guard(DisplayMutex());
    barPainter = painter;
    RefreshMenuBarSurface();
}

// Makes, moves or hides the bar's surface for the main screen and height, and paints it.
void RefreshMenuBarSurface() {
    std::lock_guard guard(DisplayMutex());
    if (barPainter == nullptr) return;
    ActiveBackend(); // made before the bar's slot, so the backend outlives the bar at exit
    std::unique_ptr<Surface>& bar = BarSurface();
    Rect wanted = (*GetMainDevice())->bounds;
    wanted.bottom = static_cast<SInt16>(wanted.top + MenuBarHeightLocked());
    if (EmptyRect(&wanted)) {
        if (bar != nullptr) bar->Hide();
        return;
    }
    if (bar == nullptr || !EqualRect(&bar->Bounds(), &wanted)) {
        bar.reset();
        bar = Surface::Make(wanted);
        if (bar == nullptr) return;
        // The bar stays the back-most surface: menus opened before it was remade stay above.
        std::vector<WindowRecord*>& order = Surfaces();
        std::rotate(order.begin(), order.end() - 1, order.end());
    }
    GrafPtr saved = CurrentPort();
    SetPort(bar->Port());
    barPainter(bar->Port(), static_cast<SInt16>(wanted.right - wanted.left),
               static_cast<SInt16>(wanted.bottom - wanted.top));
    SetPort(saved);
    bar->Present();
}

// The visible surfaces in their order.
std::vector<WindowRecord*> ShownSurfaces() {
    std::vector<WindowRecord*> shown;
    for (WindowRecord* record : Surfaces())
        if (record->visible) shown.push_back(record);
    return shown;
}

// Releases every surface's side in the backend that is about to go.
void DetachSurfaces() {
    for (WindowRecord* record : Surfaces())
        ActiveBackend().Detach(*record);
}

// Makes every surface's side in the new backend and shows the visible ones again.
void ReattachSurfaces() {
    for (WindowRecord* record : Surfaces()) {
        if (ActiveBackend().Attach(*record) != noErr) continue;
        ActiveBackend().Update(*record);
        const Rect whole{0, 0, record->Height(), record->Width()};
        if (record->visible) ActiveBackend().Present(*record, std::span<const Rect>(&whole, 1));
    }
}

} // namespace toolbox::display
