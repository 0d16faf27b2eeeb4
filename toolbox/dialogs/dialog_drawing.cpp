// Drawing a dialog's items into its port.
#include "dialogs/dialog_record.h"

#include <toolbox/controls.h>

#include <toolbox/pictures.h>
#include <toolbox/quickdraw.h>
#include <toolbox/text.h>

#include <algorithm>

namespace toolbox::dialogs {

namespace {

// Paints a dialog's items in the dialog's own port and then gives the caller back the earlier
// port. DrawDialog erases the port once and paints the items in order; DrawItem erases and paints
// one; UpdateDialog picks the items that touch a region and hands them to DrawItem. These paths
// meet in DrawOne, which chooses by item kind and relies on a DialogPortScope already being open.
// References go through LiveDialog first, so a call on a disposed dialog draws nothing. DrawLabel
// and DrawPushButton open no scope and use whichever port is current.
constexpr SInt16 kItemTextSize = 12;
constexpr SInt16 kMarkSize = 12; // check boxes and radio buttons

// Makes the dialog's port current with black on white and the item text size, and puts the
// previous port and its colours back at the end of the scope.
class DialogPortScope {
  public:
    // The old port is fetched before SetPort replaces it. With no port to draw in, nothing else is
    // saved and Ready() is false.
    explicit DialogPortScope(DialogRef dialog) {
        GetPort(&previous);
        port = GetDialogPort(dialog);
        SetPort(port);
        if (port == nullptr) return;
        GetForeColor(&fore);
        GetBackColor(&back);
        savedSize = port->textSize;
        const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&black);
        RGBBackColor(&white);
        TextSize(kItemTextSize);
        PenNormal();
    }
    // Colours and text size go back while the dialog's port is still current, because these calls
    // act on the current port; only then does the previous port return.
    ~DialogPortScope() {
        if (port != nullptr) {
            RGBForeColor(&fore);
            RGBBackColor(&back);
            TextSize(savedSize);
        }
        SetPort(previous);
    }
    DialogPortScope(const DialogPortScope&) = delete;
    DialogPortScope& operator=(const DialogPortScope&) = delete;
    bool Ready() const { return port != nullptr; }

  private:
    GrafPtr previous = nullptr;
    CGrafPtr port = nullptr;
    // Filled only when port is not null, the same test the destructor makes before reading them.
    RGBColor fore, back;
    SInt16 savedSize = 0;
};

// Draws text wrapped at blanks into the rectangle, one line under the other.
void DrawWrapped(const std::string& text, const Rect& box) {
    FontInfo font;
    GetFontInfo(&font);
    SInt16 lineHeight = static_cast<SInt16>(font.ascent + font.descent + font.leading);
    SInt16 width = static_cast<SInt16>(box.right - box.left);
    SInt16 baseline = static_cast<SInt16>(box.top + font.ascent);
    std::size_t start = 0;
    // Stops once a line's top reaches the box's bottom, so the last line may hang below it. With
    // top 0, bottom 30, ascent 12 and line height 16, baselines 12 and 28 are drawn and 44 is not.
    while (start < text.size() && baseline - font.ascent < box.bottom) {
        std::size_t end = start, lastBreak = std::string::npos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
            if (text[end] == ' ') lastBreak = end;
            // The first character of a line is taken even when it is wider than the box, so a very
            // narrow box cannot stall the loop.
            if (TextWidth(text.data() + start, 0, static_cast<SInt16>(end - start + 1)) > width &&
                end > start) {
                // Ends the line at the last blank seen. The blank that itself overflows counts, so
                // "one two three" in room for seven characters gives "one two".
                if (lastBreak != std::string::npos) end = lastBreak;
                break;
            }
            ++end;
        }
        DrawLabel(text.substr(start, end - start), box.left, baseline);
        start = end < text.size() ? end + 1 : end;
        baseline = static_cast<SInt16>(baseline + lineHeight);
    }
}

// A check box or radio button: its mark at the left, its title after it.
void DrawMarked(const DialogItem& item, bool round) {
    // Centres the mark vertically: a box from 10 to 30 puts its top at 10 + (20 - 12) / 2 = 14.
    SInt16 top = static_cast<SInt16>(item.box.top + (item.box.bottom - item.box.top - kMarkSize) / 2);
    Rect mark{top, item.box.left, static_cast<SInt16>(top + kMarkSize),
              static_cast<SInt16>(item.box.left + kMarkSize)};
    if (round)
        FrameOval(&mark);
    else
        FrameRect(&mark);
    FontInfo font;
    GetFontInfo(&font);
    DrawLabel(ItemText(item), static_cast<SInt16>(item.box.left + kMarkSize + 6),
              static_cast<SInt16>(mark.bottom - 1 - font.descent / 2));
}

// One item, into the current port.
void DrawOne(DialogRef dialog, const DialogRecord& record, DialogItemIndex index) {
    // The index must already be in range: DrawItem checks it, and DrawDialog counts within the
    // list.
    const DialogItem& item = record.items[std::size_t(index) - 1];
    switch (item.Kind()) {
    case kButtonDialogItem:
        DrawPushButton(item.box, ItemText(item), index == record.defaultItem);
        break;
    case kCheckBoxDialogItem:
    case kRadioButtonDialogItem:
        DrawMarked(item, item.Kind() == kRadioButtonDialogItem);
        break;
    case kStaticTextDialogItem:
        DrawWrapped(ItemText(item), item.box);
        break;
    case kEditTextDialogItem: {
        Rect frame = item.box;
        // Three pixels outside the box stays within the margin of four that DrawItem erases.
        InsetRect(&frame, -3, -3);
        FrameRect(&frame);
        DrawWrapped(ItemText(item), item.box);
        break;
    }
    case kPictureDialogItem:
        if (PicHandle picture = GetPicture(item.resourceID); picture != nullptr)
            DrawPicture(picture, &item.box);
        break;
    case kUserDialogItem:
        // The procedure runs first, so the control's drawing lands on top of it.
        if (item.procedure != nullptr) item.procedure(dialog, index);
        Draw1Control(item.control); // its user pane's handlers draw too (views)
        break;
    default: // icons and 'CNTL' items draw nothing
        break;
    }
}

} // namespace

void DrawLabel(const std::string& text, SInt16 h, SInt16 v) {
    MoveTo(h, v);
    // The count parameter is 16 bits wide, so longer text is cut at 32767 bytes.
    DrawText(text.data(), 0, static_cast<SInt16>(std::min<std::size_t>(text.size(), 32767)));
}

void DrawPushButton(const Rect& box, const std::string& title, bool isDefault) {
    FrameRect(&box);
    if (isDefault) {
        Rect outline = box;
        // The ring starts four pixels out and is three thick, which leaves one pixel of gap: for a
        // left edge at 20 it covers 16 to 18.
        InsetRect(&outline, -4, -4);
        PenSize(3, 3);
        FrameRect(&outline);
        PenNormal();
    }
    FontInfo font;
    GetFontInfo(&font);
    SInt16 width = TextWidth(title.data(), 0, static_cast<SInt16>(title.size()));
    // Centres by measured width and by ascent and descent: in a box 80 by 20, a title 30 wide with
    // ascent 12 and descent 4 starts at 25, 14 from the top left.
    DrawLabel(title, static_cast<SInt16>(box.left + (box.right - box.left - width) / 2),
              static_cast<SInt16>(box.top + (box.bottom - box.top + font.ascent - font.descent) / 2));
}

// Erases an item's rectangle and draws it again.
void DrawItem(DialogRef dialog, DialogItemIndex index) {
    DialogRecord* record = LiveDialog(dialog);
    if (record == nullptr || index < 1 || std::size_t(index) > record->items.size()) return;
    DialogPortScope scope(dialog);
    if (!scope.Ready()) return;
    Rect area = record->items[std::size_t(index) - 1].box;
    // Takes in the default button's ring and the edit field's frame, which lie outside the item's
    // box.
    InsetRect(&area, -4, -4);
    EraseRect(&area);
    DrawOne(dialog, *record, index);
}

} // namespace toolbox::dialogs

using namespace toolbox::dialogs;

void DrawDialog(DialogRef dialog) {
    DialogRecord* record = LiveDialog(dialog);
    if (record == nullptr) return;
    DialogPortScope scope(dialog);
    if (!scope.Ready()) return;
    Rect whole;
    GetPortBounds(GetDialogPort(dialog), &whole);
    EraseRect(&whole);
    // Calls DrawOne and not DrawItem, whose erasing could wipe parts of neighbours already
    // painted.
    for (std::size_t index = 1; index <= record->items.size(); ++index)
        DrawOne(dialog, *record, static_cast<DialogItemIndex>(index));
}

void UpdateDialog(DialogRef dialog, RgnHandle region) {
    DialogRecord* record = LiveDialog(dialog);
    if (record == nullptr || region == nullptr) return;
    for (std::size_t index = 1; index <= record->items.size(); ++index) {
        Rect area = record->items[index - 1].box;
        // The same margin as in DrawItem, so damage to the ring or frame alone still redraws the
        // item.
        InsetRect(&area, -4, -4);
        if (RectInRgn(&area, region)) DrawItem(dialog, static_cast<DialogItemIndex>(index));
    }
}
