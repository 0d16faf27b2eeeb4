// The menus' look: measuring, laying out and painting the bar and the menus.
#include "menus/menu_look.h"

#include <toolbox/fonts.h>
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/resource_layouts.h>
#include <toolbox/text.h>

#include <algorithm>

namespace toolbox::menus {

namespace {

// Sets the current port's text to the menus' font.
void UseMenuFont() {
    // Acts on whatever port is current, so a caller must set its port first; the plain face clears
    // any style left there.
    TextFont(GetSysFont());
    TextSize(kMenuTextSize);
    TextFace(0);
}

// A port with no pixels, for measuring text outside any drawing.
GrafPtr MeasuringPort() {
    // Made on the first call and kept, so later measurements reuse one port.
    static GrafPtr port = [] {
        GrafPtr made = nullptr;
        NewPortForPixels(&made, nullptr, 0, 0, 0);
        return made;
    }();
    return port;
}

// The width of text in the menus' font.
SInt16 Measure(const std::string& text) {
    // Painting measures text between its drawing calls, so the caller's port must be put back;
    // otherwise the rest of the menu would be drawn into the port without pixels.
    GrafPtr saved = CurrentPort();
    SetPort(MeasuringPort());
    UseMenuFont();
    // The count is a signed 16-bit value; capping it at 0x7FFF keeps a longer text from wrapping
    // to a negative length.
    SInt16 width = TextWidth(text.data(), 0, static_cast<SInt16>(std::min<std::size_t>(text.size(), 0x7FFF)));
    SetPort(saved);
    return width;
}

// What an item's key equivalent shows: Command is the Ctrl key here.
std::string ShortcutText(unsigned char key) {
    // The submenu key byte marks a submenu and is no shortcut; callers take the empty result to
    // mean that nothing is drawn or measured.
    if (key == 0 || key == resource_layout::kMenuSubmenuKey) return {};
    return std::string("Ctrl+") + static_cast<char>(key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key);
}

// Widens 8-bit channels to QuickDraw's 16 bits. Multiplying by 257 repeats the byte, so 0xFF
// becomes 0xFFFF and 0x80 becomes 0x8080. The top byte of argb is ignored.
RGBColor ColorOf(std::uint32_t argb) {
    auto channel = [argb](int shift) { return static_cast<UInt16>(((argb >> shift) & 0xFF) * 257); };
    return RGBColor{channel(16), channel(8), channel(0)};
}

// Leaves its colour as the port's foreground, which is why each drawing helper sets its own colour
// first.
void Fill(const Rect& area, std::uint32_t argb) {
    RGBColor color = ColorOf(argb);
    RGBForeColor(&color);
    PaintRect(&area);
}

// Draws text with its baseline centred in a row from top, height tall.
void DrawCentred(const std::string& text, SInt16 left, SInt16 top, SInt16 height, std::uint32_t argb) {
    FontInfo font;
    GetFontInfo(&font);
    RGBColor color = ColorOf(argb);
    RGBForeColor(&color);
    // Leaves equal space above the ascent and below the descent: with height 20, ascent 12 and
    // descent 4 the baseline is at top + 14, and the text spans 2 to 18.
    MoveTo(left, static_cast<SInt16>(top + (height + font.ascent - font.descent) / 2));
    DrawText(text.data(), 0, static_cast<SInt16>(std::min<std::size_t>(text.size(), 0x7FFF)));
}

// A check mark in a square box of side size at (left, top).
void DrawCheck(SInt16 left, SInt16 top, SInt16 size, std::uint32_t argb) {
    RGBColor color = ColorOf(argb);
    RGBForeColor(&color);
    // The pen hangs below and to the right of its point, so the strokes end short of the box's
    // edges; PenNormal then restores the one-pixel pen that DrawArrow's columns need.
    PenSize(2, 2);
    MoveTo(left, static_cast<SInt16>(top + size / 2));
    LineTo(static_cast<SInt16>(left + size / 3), static_cast<SInt16>(top + size - 3));
    LineTo(static_cast<SInt16>(left + size - 2), top);
    PenNormal();
}

// A small triangle pointing right, its tip at (right, middle).
void DrawArrow(SInt16 right, SInt16 middle, std::uint32_t argb) {
    RGBColor color = ColorOf(argb);
    RGBForeColor(&color);
    // Five vertical lines, 9, 7, 5, 3 and 1 pixels tall from left to right, make the triangle.
    for (SInt16 column = 0; column < 5; ++column) {
        MoveTo(static_cast<SInt16>(right - 4 + column), static_cast<SInt16>(middle - (4 - column)));
        LineTo(static_cast<SInt16>(right - 4 + column), static_cast<SInt16>(middle + (4 - column)));
    }
}

} // namespace

// Copies what measuring and painting need out of the record, so that they work from the view
// alone.
MenuView ViewOf(const MenuRecord& menu) {
    MenuView view;
    view.id = menu.id;
    for (const MenuItemRecord& item : menu.items) {
        ItemView shown;
        shown.text = item.text;
        shown.separator = item.separator;
        // A disabled menu disables all its items, and a separator never counts as enabled, so
        // neither can be highlighted.
        shown.enabled = menu.enabled && item.enabled && !item.separator;
        shown.mark = item.mark;
        // A submenu takes precedence over a shortcut, so an item shows the arrow or the key, not
        // both.
        shown.key = item.submenu != 0 ? 0 : item.key;
        shown.submenu = item.submenu;
        view.items.push_back(std::move(shown));
    }
    return view;
}

// Places the titles side by side from the left margin, in the coordinates of barBounds. Each slot
// is its title's width plus padding on both sides, and the next begins where it ends.
std::vector<TitleSlot> LayOutBar(const std::vector<MenuID>& ids, const std::vector<std::string>& titles,
                                 const Rect& barBounds) {
    std::vector<TitleSlot> slots;
    SInt16 left = static_cast<SInt16>(barBounds.left + kBarLeftMargin);
    for (std::size_t index = 0; index < ids.size() && index < titles.size(); ++index) {
        SInt16 width = static_cast<SInt16>(Measure(titles[index]) + 2 * kTitlePadding);
        slots.push_back(
            TitleSlot{ids[index], titles[index],
                      Rect{barBounds.top, left, barBounds.bottom, static_cast<SInt16>(left + width)}});
        left = static_cast<SInt16>(left + width);
    }
    return slots;
}

// Paints in a port whose origin is the bar's top left corner, while the slots come in the
// coordinates of barBounds.
void PaintBar(const std::vector<TitleSlot>& titles, MenuID hilited, const Rect& barBounds) {
    UseMenuFont();
    const SInt16 width = static_cast<SInt16>(barBounds.right - barBounds.left);
    const SInt16 height = static_cast<SInt16>(barBounds.bottom - barBounds.top);
    Fill(Rect{0, 0, height, width}, kBarColor);
    Fill(Rect{static_cast<SInt16>(height - 1), 0, height, width}, kBarLineColor);
    for (const TitleSlot& slot : titles) {
        Rect local = slot.bounds;
        // With the bar at left 100, a slot starting at 110 is drawn at 10.
        OffsetRect(&local, static_cast<SInt16>(-barBounds.left), static_cast<SInt16>(-barBounds.top));
        local.bottom = static_cast<SInt16>(local.bottom - 1); // keep the line
        // ID 0 stands for no highlight, so it must not match a slot.
        bool lit = hilited != 0 && slot.id == hilited;
        if (lit) Fill(local, kHighlightColor);
        DrawCentred(slot.title, static_cast<SInt16>(local.left + kTitlePadding), local.top,
                    static_cast<SInt16>(local.bottom - local.top), lit ? kHighlightTextColor : kTextColor);
    }
}

// The widest item sets the width; the mark and right columns are always included, even when no
// item uses them.
SInt16 MenuWidth(const MenuView& menu) {
    int widest = 0;
    for (const ItemView& item : menu.items) {
        if (item.separator) continue;
        int width = Measure(item.text);
        if (std::string shortcut = ShortcutText(item.key); !shortcut.empty())
            width += kShortcutGap + Measure(shortcut);
        widest = std::max(widest, width);
    }
    int total = 2 * kMenuBorder + kMarkColumn + widest + kRightColumn;
    // Summed as int and clamped before narrowing, so the result fits an SInt16.
    return static_cast<SInt16>(std::clamp(total, int(kMinimumMenuWidth), 2000));
}

SInt16 MenuHeight(const MenuView& menu) {
    int height = 2 * (kMenuBorder + kMenuPadding);
    for (const ItemView& item : menu.items)
        height += item.separator ? kSeparatorHeight : kItemHeight;
    return static_cast<SInt16>(std::min(height, 30000));
}

// Gives one row per item, separators included, so that a row's index is its item's index;
// PaintMenu relies on this. The heights must agree with those MenuHeight adds up.
std::vector<Rect> ItemRows(const MenuView& menu, Point topLeft) {
    std::vector<Rect> rows;
    const SInt16 width = MenuWidth(menu);
    int top = topLeft.v + kMenuBorder + kMenuPadding;
    for (const ItemView& item : menu.items) {
        int height = item.separator ? kSeparatorHeight : kItemHeight;
        rows.push_back(Rect{static_cast<SInt16>(top), static_cast<SInt16>(topLeft.h + kMenuBorder),
                            static_cast<SInt16>(std::min(top + height, 32767)),
                            static_cast<SInt16>(topLeft.h + width - kMenuBorder)});
        top += height;
    }
    return rows;
}

// Draws the menu with its top left corner at (0, 0). The hot item counts from 1, so 3 lights the
// item at index 2 and 0 lights none.
void PaintMenu(const MenuView& menu, MenuItemIndex hot) {
    UseMenuFont();
    const SInt16 width = MenuWidth(menu), height = MenuHeight(menu);
    // Filling everything with the border colour and then the inside with the menu colour leaves a
    // frame kMenuBorder wide.
    Fill(Rect{0, 0, height, width}, kMenuBorderColor);
    Fill(Rect{kMenuBorder, kMenuBorder, static_cast<SInt16>(height - kMenuBorder),
              static_cast<SInt16>(width - kMenuBorder)},
         kMenuColor);
    std::vector<Rect> rows = ItemRows(menu, Point{0, 0});
    for (std::size_t index = 0; index < menu.items.size(); ++index) {
        const ItemView& item = menu.items[index];
        const Rect& row = rows[index];
        if (item.separator) {
            SInt16 middle = static_cast<SInt16>((row.top + row.bottom) / 2);
            Fill(Rect{middle, static_cast<SInt16>(row.left + 6), static_cast<SInt16>(middle + 1),
                      static_cast<SInt16>(row.right - 6)},
                 kSeparatorColor);
            continue;
        }
        bool lit = item.enabled && hot == index + 1;
        if (lit) Fill(row, kHighlightColor);
        std::uint32_t ink = lit ? kHighlightTextColor : item.enabled ? kTextColor : kDisabledTextColor;
        const SInt16 rowHeight = static_cast<SInt16>(row.bottom - row.top);
        // The mark's character is not drawn; any mark other than 0 shows as the same check.
        if (item.mark != 0)
            DrawCheck(static_cast<SInt16>(row.left + 6), static_cast<SInt16>(row.top + 5), 10, ink);
        DrawCentred(item.text, static_cast<SInt16>(row.left + kMarkColumn), row.top, rowHeight, ink);
        // Placed back from the right column by its own width, so that shortcuts line up at their
        // right ends.
        if (std::string shortcut = ShortcutText(item.key); !shortcut.empty())
            DrawCentred(shortcut, static_cast<SInt16>(row.right - kRightColumn - Measure(shortcut)), row.top,
                        rowHeight, ink);
        if (item.submenu != 0)
            DrawArrow(static_cast<SInt16>(row.right - 6), static_cast<SInt16>((row.top + row.bottom) / 2),
                      ink);
    }
}

} // namespace toolbox::menus
