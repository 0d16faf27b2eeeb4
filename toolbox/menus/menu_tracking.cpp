// Choosing from menus: one tracking engine behind MenuSelect, PopUpMenuSelect and
// ContextualMenuSelect, the open menus' surfaces, and where their items lie.
//
// A session holds the open menus, the first one at the bottom of the stack and each
// open submenu above its parent. The mouse is followed through the real event queue
// (timers fire meanwhile): the deepest open menu under the pointer gets its item
// highlighted; an item with a submenu opens it beside itself and closes what was open
// deeper; in a session from the bar, moving onto another title opens that menu instead.
// A release on an enabled item ends the session with it. A release on a title, on a
// separator, a disabled item or a submenu's item, or the release of the click that opened
// the menus (before the pointer moved away), leaves them open for a click; any other release,
// and a press outside every menu and the bar, ends the session with nothing.
#include "display/surfaces.h"
#include "events/event_timers.h"
#include "events/input_state.h"
#include "events/mouse_tracking.h"
#include "menus/menu_look.h"

#include <toolbox/display.h>
#include <toolbox/quickdraw.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace toolbox::menus {

namespace {

// One open menu.
struct OpenMenu {
    MenuRef menu = nullptr;
    MenuView view;
    Rect bounds;            // global
    std::vector<Rect> rows; // global, one per item
    MenuItemIndex hot = 0;  // highlighted item, 0 for none
    std::unique_ptr<display::Surface> surface;
};

// The choices a session can end with.
struct Choice {
    MenuID menuID = 0;
    MenuItemIndex item = 0;
};

struct Session {
    bool fromBar = false;
    std::vector<TitleSlot> titles; // the bar's, in a session from the bar
    MenuID barMenu = 0;            // the bar menu open now
    std::vector<OpenMenu> open;    // bottom first
};

// What the queries see of the open menus: each menu's ID and its items' texts and rows.
struct PublishedMenu {
    MenuID id = 0;
    std::vector<std::string> texts;
    std::vector<Rect> rows;
};
std::mutex publishedMutex;
std::vector<PublishedMenu> published;

void Publish(const Session& session) {
    std::vector<PublishedMenu> menus;
    for (const OpenMenu& open : session.open) {
        PublishedMenu menu{open.view.id, {}, open.rows};
        for (const ItemView& item : open.view.items)
            menu.texts.push_back(item.text);
        menus.push_back(std::move(menu));
    }
    std::lock_guard guard(publishedMutex);
    published = std::move(menus);
}

// The view of a live menu, or nothing.
std::optional<MenuView> Snapshot(MenuRef menu) {
    MenuState& state = MenuState::Shared();
    std::lock_guard lock(state.mutex);
    MenuRecord* record = state.Live(menu);
    if (record == nullptr) return std::nullopt;
    return ViewOf(*record);
}

// The screen holding the point (the main screen when none does).
Rect ScreenAt(Point where) {
    std::vector<Rect> screens = display::ScreenRects();
    for (const Rect& screen : screens)
        if (PtInRect(where, &screen)) return screen;
    return screens.front();
}

// Moves a menu's outline to lie on the screen, below the menu bar on the main screen.
Point KeepOnScreen(Point topLeft, SInt16 width, SInt16 height, const Rect& screen, SInt16 top) {
    topLeft.h = static_cast<SInt16>(
        std::clamp<int>(topLeft.h, screen.left, std::max<int>(screen.left, screen.right - width)));
    topLeft.v =
        static_cast<SInt16>(std::clamp<int>(topLeft.v, top, std::max<int>(top, screen.bottom - height)));
    return topLeft;
}

// Paints an open menu into its surface and shows it.
void Show(OpenMenu& open) {
    GrafPtr saved = CurrentPort();
    SetPort(open.surface->Port());
    PaintMenu(open.view, open.hot);
    SetPort(saved);
    open.surface->Present();
}

// Opens a menu with its outline's top-left near topLeft; false when it cannot be shown.
bool OpenAt(Session& session, MenuRef menu, std::optional<MenuView> view, Point topLeft) {
    if (!view) view = Snapshot(menu);
    if (!view || view->items.empty()) return false;
    const SInt16 width = MenuWidth(*view), height = MenuHeight(*view);
    const Rect screen = ScreenAt(topLeft);
    SInt16 top = screen.top;
    if (std::optional<Rect> bar = MenuBarBounds(); bar && EqualRect(&screen, &display::ScreenRects().front()))
        top = bar->bottom;
    topLeft = KeepOnScreen(topLeft, width, height, screen, top);
    OpenMenu open;
    open.menu = menu;
    open.view = std::move(*view);
    open.bounds = Rect{topLeft.v, topLeft.h, static_cast<SInt16>(topLeft.v + height),
                       static_cast<SInt16>(topLeft.h + width)};
    open.rows = ItemRows(open.view, topLeft);
    open.surface = display::Surface::Make(open.bounds);
    if (open.surface == nullptr) return false;
    Show(open);
    session.open.push_back(std::move(open));
    Publish(session);
    return true;
}

// Closes the open menus above level (all for 0).
void CloseAbove(Session& session, std::size_t level) {
    if (session.open.size() <= level) return;
    session.open.resize(level);
    Publish(session);
}

// The item row under the point in an open menu, 1-based, or 0.
MenuItemIndex ItemAt(const OpenMenu& open, Point where) {
    for (std::size_t index = 0; index < open.rows.size(); ++index)
        if (PtInRect(where, &open.rows[index])) return static_cast<MenuItemIndex>(index + 1);
    return 0;
}

// The deepest open menu under the point, as its level, or -1.
int LevelAt(const Session& session, Point where) {
    for (int level = int(session.open.size()) - 1; level >= 0; --level)
        if (PtInRect(where, &session.open[std::size_t(level)].bounds)) return level;
    return -1;
}

// The bar title under the point in a session from the bar.
const TitleSlot* TitleAt(const Session& session, Point where) {
    for (const TitleSlot& slot : session.titles)
        if (PtInRect(where, &slot.bounds)) return &slot;
    return nullptr;
}

// Opens the bar menu of a title under it, closing whatever was open.
void OpenBarMenu(Session& session, const TitleSlot& slot) {
    CloseAbove(session, 0);
    session.barMenu = slot.id;
    HiliteMenu(slot.id);
    OpenAt(session, GetMenuHandle(slot.id), std::nullopt, Point{slot.bounds.bottom, slot.bounds.left});
}

// Sets the highlighted item of an open menu, repainting it when it changed.
void SetHot(OpenMenu& open, MenuItemIndex hot) {
    if (hot != 0 && !open.view.items[hot - 1].enabled) hot = 0;
    if (open.hot == hot) return;
    open.hot = hot;
    Show(open);
}

// Follows the pointer: switch bar menus, highlight, open and close submenus.
void Follow(Session& session, Point where) {
    if (session.fromBar) {
        if (const TitleSlot* slot = TitleAt(session, where); slot != nullptr && slot->id != session.barMenu) {
            OpenBarMenu(session, *slot);
            return;
        }
    }
    int level = LevelAt(session, where);
    if (level < 0) {
        if (!session.open.empty()) SetHot(session.open.back(), 0);
        return;
    }
    OpenMenu& open = session.open[std::size_t(level)];
    MenuItemIndex item = ItemAt(open, where);
    SetHot(open, item);
    const ItemView* shown = item != 0 ? &open.view.items[item - 1] : nullptr;
    if (shown == nullptr || shown->submenu == 0 || !shown->enabled) {
        if (item != 0) CloseAbove(session, std::size_t(level) + 1);
        return;
    }
    // An item with a submenu: it opens beside the item, unless it is open there already.
    if (std::size_t(level) + 1 < session.open.size() &&
        session.open[std::size_t(level) + 1].view.id == shown->submenu)
        return;
    CloseAbove(session, std::size_t(level) + 1);
    const Rect& row = open.rows[item - 1];
    MenuRef submenu = GetMenuHandle(shown->submenu);
    if (submenu != nullptr)
        OpenAt(session, submenu, std::nullopt,
               Point{static_cast<SInt16>(row.top - kMenuBorder - kMenuPadding),
                     static_cast<SInt16>(open.bounds.right - 2)});
}

// The choosable item under the point, if any.
std::optional<Choice> ChoiceAt(const Session& session, Point where) {
    int level = LevelAt(session, where);
    if (level < 0) return std::nullopt;
    const OpenMenu& open = session.open[std::size_t(level)];
    MenuItemIndex item = ItemAt(open, where);
    if (item == 0) return std::nullopt;
    const ItemView& shown = open.view.items[item - 1];
    if (!shown.enabled || shown.submenu != 0) return std::nullopt;
    return Choice{open.view.id, item};
}

// True when a release here leaves the menus open: on a title, or inside an open menu.
bool KeepsOpen(const Session& session, Point where) {
    return LevelAt(session, where) >= 0 || (session.fromBar && TitleAt(session, where) != nullptr);
}

// True when the pointer went farther from the start than a hand's tremor.
bool MovedAway(Point start, Point where) {
    constexpr int kSlop = 4;
    return std::abs(where.h - start.h) > kSlop || std::abs(where.v - start.v) > kSlop;
}

// Tracks the mouse until the session ends; the choice, or nothing.
std::optional<Choice> Track(Session& session, Point start) {
    Follow(session, start);
    bool movedAway = false; // a release before it is the click that opened the menus
    bool firstRelease = true;
    for (;;) {
        Point where;
        UInt32 modifiers = 0;
        MouseTrackingResult result = events::TrackMouseGlobal(events::kNever, where, modifiers);
        switch (result) {
        case kMouseTrackingMouseDragged:
        case kMouseTrackingMouseMoved:
            Follow(session, where);
            movedAway = movedAway || MovedAway(start, where);
            break;
        case kMouseTrackingMouseDown:
            if (!KeepsOpen(session, where)) return std::nullopt;
            Follow(session, where);
            break;
        case kMouseTrackingMouseUp: {
            Follow(session, where);
            if (std::optional<Choice> choice = ChoiceAt(session, where)) return choice;
            bool keep = !session.open.empty() && (KeepsOpen(session, where) ||
                                                  (firstRelease && !movedAway && !MovedAway(start, where)));
            firstRelease = false;
            if (!keep) return std::nullopt;
            break;
        }
        default:
            break;
        }
    }
}

// The answer of MenuSelect and PopUpMenuSelect.
SInt32 Encode(const std::optional<Choice>& choice) {
    if (!choice) return 0;
    return static_cast<SInt32>((UInt32(UInt16(choice->menuID)) << 16) | choice->item);
}

// Runs a session and closes its menus, whatever happens.
std::optional<Choice> RunSession(Session& session, Point start) {
    struct Closer {
        Session& session;
        ~Closer() { CloseAbove(session, 0); }
    } closer{session};
    return Track(session, start);
}

} // namespace

// The row of the first item of that text, the most recently opened menu first.
std::optional<Rect> OpenMenuItemBounds(std::string_view itemText) {
    std::lock_guard guard(publishedMutex);
    for (auto menu = published.rbegin(); menu != published.rend(); ++menu)
        for (std::size_t index = 0; index < menu->texts.size() && index < menu->rows.size(); ++index)
            if (menu->texts[index] == itemText) return menu->rows[index];
    return std::nullopt;
}

// The open menus' IDs, bottom first.
std::vector<MenuID> OpenMenuIDs() {
    std::lock_guard guard(publishedMutex);
    std::vector<MenuID> ids;
    for (const PublishedMenu& menu : published)
        ids.push_back(menu.id);
    return ids;
}

} // namespace toolbox::menus

using namespace toolbox::menus;

// Contextual menus need no preparing here.
OSStatus InitContextualMenus() {
    return noErr;
}

// A session from the bar; the chosen menu's title stays highlighted.
SInt32 MenuSelect(Point startPoint) {
    Session session;
    session.fromBar = true;
    session.titles = BarTitleSlots();
    std::optional<Choice> choice = RunSession(session, startPoint);
    HiliteMenu(choice ? session.barMenu : 0);
    return Encode(choice);
}

// A session over one menu placed so that popUpItem's row starts at (left, top).
SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, MenuItemIndex popUpItem) {
    std::optional<MenuView> view = Snapshot(menu);
    if (!view) return 0;
    Session session;
    SInt16 offset = 0;
    if (popUpItem >= 1 && popUpItem <= view->items.size())
        offset = static_cast<SInt16>(ItemRows(*view, Point{0, 0})[popUpItem - 1].top);
    if (!OpenAt(session, menu, view, Point{static_cast<SInt16>(top - offset), left})) return 0;
    return Encode(RunSession(session, toolbox::events::MouseNow()));
}

// A session over one menu at the point, with the help item appended to what shows.
OSStatus ContextualMenuSelect(MenuRef menu, Point globalLocation, Boolean, UInt32 helpType,
                              const unsigned char* helpItemString, const void*, UInt32* outUserSelectionType,
                              MenuID* outMenuID, MenuItemIndex* outMenuItem) {
    if (outUserSelectionType == nullptr || outMenuID == nullptr || outMenuItem == nullptr) return paramErr;
    *outUserSelectionType = kCMNothingSelected;
    *outMenuID = 0;
    *outMenuItem = 0;
    std::optional<MenuView> view = Snapshot(menu);
    if (!view) return menuNotFoundErr;
    const std::size_t ownItems = view->items.size();
    if (helpType != kCMHelpItemRemoveHelp) {
        ItemView help;
        help.text = helpItemString != nullptr
                        ? std::string(reinterpret_cast<const char*>(helpItemString + 1), helpItemString[0])
                        : std::string("Help");
        help.enabled = true;
        view->items.push_back(std::move(help));
    }
    Session session;
    if (!OpenAt(session, menu, view, globalLocation)) return userCanceledErr;
    std::optional<Choice> choice = RunSession(session, toolbox::events::MouseNow());
    if (!choice) return userCanceledErr;
    if (choice->menuID == view->id && choice->item > ownItems) {
        *outUserSelectionType = kCMShowHelpSelected;
        return noErr;
    }
    *outUserSelectionType = kCMMenuItemSelected;
    *outMenuID = choice->menuID;
    *outMenuItem = choice->item;
    return noErr;
}
