// The menu bar: its menus, its drawing on the display's bar surface, and the
// key-equivalent lookup.
#include "display/surfaces.h"
#include "menus/menu_look.h"

#include <toolbox/display.h>
#include <toolbox/gworld.h>

#include <algorithm>

using toolbox::menus::MenuState;

namespace {

// The menu of an ID in a list, or null.
MenuRecord* FindByID(const std::vector<MenuRecord*>& menus, MenuID menuID) {
    for (MenuRecord* menu : menus)
        if (menu->id == menuID) return menu;
    return nullptr;
}

// An ASCII letter folded to its capital; other characters unchanged.
unsigned char Capital(unsigned char character) {
    return character >= 'a' && character <= 'z' ? static_cast<unsigned char>(character - 'a' + 'A')
                                                : character;
}

bool IsLetter(unsigned char character) {
    return Capital(character) >= 'A' && Capital(character) <= 'Z';
}

} // namespace

// Puts a menu into the bar or among the hierarchical menus.
void InsertMenu(MenuRef menu, MenuID beforeID) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuRecord* record = state.Live(menu);
    if (!record) return;
    if (beforeID == kInsertHierarchicalMenu) {
        if (!FindByID(state.hierarchical, record->id)) state.hierarchical.push_back(record);
        return;
    }
    if (FindByID(state.bar, record->id)) return;
    auto before = std::find_if(state.bar.begin(), state.bar.end(), [beforeID](MenuRecord* other) {
        return beforeID != 0 && other->id == beforeID;
    });
    state.bar.insert(before, record);
}

// Takes a menu out of the bar and the hierarchical menus.
void DeleteMenu(MenuID menuID) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.bar, [menuID](MenuRecord* menu) { return menu->id == menuID; });
    std::erase_if(state.hierarchical, [menuID](MenuRecord* menu) { return menu->id == menuID; });
}

// Empties the bar.
void ClearMenuBar() {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    state.bar.clear();
    state.hierarchical.clear();
}

// The menu of an ID in the bar or among the hierarchical menus.
MenuRef GetMenuHandle(MenuID menuID) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuRecord* menu = FindByID(state.bar, menuID);
    return menu ? menu : FindByID(state.hierarchical, menuID);
}

namespace {

// The bar's titles and highlight as drawn last.
struct BarSnapshot {
    std::vector<MenuID> ids;
    std::vector<std::string> titles;
    MenuID hilited = 0;
    bool drawn = false;
};

BarSnapshot TakeBarSnapshot() {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    return BarSnapshot{state.drawnIDs, state.drawnTitles, state.hilited, state.barDrawn};
}

// The display's painter of the bar surface (display lock held; takes the menus' lock only
// for the snapshot).
void PaintBarSurface(GrafPtr, SInt16 width, SInt16 height) {
    BarSnapshot bar = TakeBarSnapshot();
    const Rect& screen = (*GetMainDevice())->bounds;
    Rect bounds{screen.top, screen.left, static_cast<SInt16>(screen.top + height),
                static_cast<SInt16>(screen.left + width)};
    toolbox::menus::PaintBar(toolbox::menus::LayOutBar(bar.ids, bar.titles, bounds), bar.hilited, bounds);
}

} // namespace

// Records what the bar shows and draws it.
void DrawMenuBar() {
    {
        MenuState& state = MenuState::Shared();
        std::lock_guard lock(state.mutex);
        state.drawnTitles.clear();
        state.drawnIDs.clear();
        for (MenuRecord* menu : state.bar) {
            state.drawnTitles.push_back(menu->title);
            state.drawnIDs.push_back(menu->id);
        }
        state.barDrawn = true;
        ++state.drawCount;
    }
    toolbox::display::SetMenuBarPainter(&PaintBarSurface);
}

// Highlights one title (0: none) and redraws the bar.
void HiliteMenu(MenuID menuID) {
    bool drawn;
    {
        MenuState& state = MenuState::Shared();
        std::lock_guard lock(state.mutex);
        if (state.hilited == menuID) return;
        state.hilited = menuID;
        drawn = state.barDrawn;
    }
    if (drawn) toolbox::display::SetMenuBarPainter(&PaintBarSurface);
}

namespace toolbox::menus {

// The first item of the bar (then the submenus) whose key equivalent the key chooses.
std::optional<KeyEquivalentMatch> FindKeyEquivalent(unsigned char character, UInt32 modifiers) {
    if ((modifiers & kCommandModifier) == 0 || (modifiers & (kOptionModifier | kControlModifier)) != 0)
        return std::nullopt;
    if (character == 0 || (IsLetter(character) && (modifiers & kShiftModifier) != 0)) return std::nullopt;
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    for (const std::vector<MenuRecord*>* menus : {&state.bar, &state.hierarchical}) {
        for (MenuRecord* menu : *menus) {
            for (std::size_t index = 0; index < menu->items.size(); ++index) {
                const MenuItemRecord& item = menu->items[index];
                if (item.key == 0x1B || Capital(item.key) != Capital(character)) continue;
                return KeyEquivalentMatch{menu, menu->id, static_cast<MenuItemIndex>(index + 1), item.command,
                                          menu->enabled && item.enabled};
            }
        }
    }
    return std::nullopt;
}

// The bar's titles at the last drawing.
std::vector<std::string> DrawnMenuBarTitles() {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    return state.drawnTitles;
}

// Where the bar shows (global), or nothing while it does not.
std::optional<Rect> MenuBarBounds() {
    std::vector<Rect> screens = toolbox::display::ScreenRects();
    SInt16 height = GetMBarHeight();
    if (screens.empty() || height <= 0 || !TakeBarSnapshot().drawn) return std::nullopt;
    Rect bar = screens.front();
    bar.bottom = static_cast<SInt16>(bar.top + height);
    return bar;
}

std::vector<TitleSlot> BarTitleSlots() {
    std::optional<Rect> bar = MenuBarBounds();
    if (!bar) return {};
    BarSnapshot snapshot = TakeBarSnapshot();
    return LayOutBar(snapshot.ids, snapshot.titles, *bar);
}

std::optional<Rect> MenuTitleBounds(std::string_view title) {
    for (const TitleSlot& slot : BarTitleSlots())
        if (slot.title == title) return slot.bounds;
    return std::nullopt;
}

// How often the bar was drawn.
UInt32 MenuBarDrawCount() {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    return state.drawCount;
}

} // namespace toolbox::menus
