// Dialogs from 'DLOG' templates and 'DITL' item lists: reading the layouts (which come
// from resource files, so every size and count is checked), making the window, the
// registry of live dialogs, and the item accessors.
#include "controls/control_record.h"
#include "dialogs/dialog_record.h"

#include <toolbox/controls.h>
#include <toolbox/display.h>
#include <toolbox/memory.h>
#include <toolbox/quickdraw.h>
#include <toolbox/resource_layouts.h>
#include <toolbox/resources.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

using namespace resource_layout;
using toolbox::dialogs::ReadRect;
using toolbox::dialogs::ResourceBytes;

namespace {

// Turns resource bytes into dialogs and keeps the list against which references are checked.
// GetNewDialog reads a template and passes it to MakeDialog, which reads the items, lets the
// caller adjust them, places and creates the window, adds the controls and registers the record
// last. The accessors find a record by searching the list, so an unknown reference yields null,
// zero or an error; DisposeDialog takes the record off the list before tearing it down. One mutex
// guards the list and is not recursive, so it is held just for a search or a change, not while
// windows are made, drawn or disposed.
std::mutex dialogsMutex;
// A DialogRef is the plain address of a record here. Because the vector holds pointers, growing or
// erasing moves no record, and a reference stays good until DisposeDialog.
std::vector<std::unique_ptr<DialogRecord>> liveDialogs;

// A dialog template as read from its 'DLOG'.
struct DialogTemplate {
    Rect bounds;
    SInt16 definition = 0;
    bool visible = true;
    bool goAway = false;
    SInt32 reference = 0;
    SInt16 itemsID = 0;
    std::string title;
    // Keeps this value when the resource ends straight after the title.
    UInt16 position = kPositionNone;
};

std::optional<DialogTemplate> ReadTemplate(std::span<const unsigned char> bytes) {
    DialogTemplate made;
    UInt16 definition, itemsID;
    UInt32 reference;
    // The last test makes sure the title's length byte can be read.
    if (!ReadRect(bytes, kDialogBoundsOffset, made.bounds) ||
        !ReadBigEndian16At(bytes, kDialogDefinitionOffset, definition) ||
        !ReadBigEndian32At(bytes, kDialogReferenceOffset, reference) ||
        !ReadBigEndian16At(bytes, kDialogItemsOffset, itemsID) ||
        bytes.size() <= std::size_t(kDialogTitleOffset))
        return std::nullopt;
    made.definition = SInt16(definition);
    made.visible = bytes[kDialogVisibleOffset] != 0;
    made.goAway = bytes[kDialogGoAwayOffset] != 0;
    made.reference = SInt32(reference);
    made.itemsID = SInt16(itemsID);
    std::size_t titleLength = bytes[kDialogTitleOffset];
    std::size_t afterTitle = kDialogTitleOffset + 1 + titleLength;
    // The length byte comes from the resource, so it is checked against the real size before the
    // title is copied.
    if (afterTitle > bytes.size()) return std::nullopt;
    made.title.assign(reinterpret_cast<const char*>(bytes.data()) + kDialogTitleOffset + 1, titleLength);
    // The position word starts on an even offset: a title ending at 25 puts it at 26, one ending
    // at 24 leaves it there. A failed read is no error here, unlike the fields above.
    std::size_t positionOffset = afterTitle + (afterTitle % 2);
    UInt16 position;
    if (ReadBigEndian16At(bytes, positionOffset, position)) made.position = position;
    return made;
}

// Reads a 'DITL' into items; false for malformed bytes (items made so far are released).
bool ReadItems(std::span<const unsigned char> bytes, std::vector<DialogItem>& items) {
    UInt16 countLessOne;
    // The word holds the count less one, so 0 means one item. 0xFFFF reads as -1 and is refused,
    // so a list with no items makes no dialog.
    if (!ReadBigEndian16At(bytes, 0, countLessOne) || SInt16(countLessOne) < 0) return false;
    std::size_t offset = kItemListFirstItemOffset;
    // A long index can pass 32767, the highest last index, where a 16-bit one would overflow and
    // the loop would not end.
    for (long index = 0; index <= SInt16(countLessOne); ++index) {
        DialogItem item;
        if (!ReadRect(bytes, offset + kItemRectOffset, item.box) || offset + kItemDataOffset > bytes.size())
            return false;
        item.type = bytes[offset + kItemTypeOffset];
        std::size_t length = bytes[offset + kItemDataLengthOffset];
        std::size_t data = offset + kItemDataOffset;
        if (data + length > bytes.size()) return false;
        // The same data bytes are characters for items with text and a resource ID for the others.
        // Empty text still gets a handle, so it can be filled later; an ID shorter than two bytes
        // leaves resourceID at 0.
        if (item.HasText()) {
            item.text = NewHandle(static_cast<Size>(length));
            if (item.text == nullptr) return false;
            if (length > 0) std::memcpy(*item.text, bytes.data() + data, length);
        } else if (length >= 2) {
            item.resourceID = ReadBigEndianSigned16(bytes.data() + data);
        }
        // From here the vector holds the text handle. When a later item fails, MakeDialog releases
        // those gathered so far through DisposeItems.
        items.push_back(item);
        // Items start on even offsets, so odd data is followed by a pad byte: data at 20 with
        // length 5 puts the next item at 26.
        offset = data + length + (length % 2);
    }
    return true;
}

// The window class of a dialog's window definition.
WindowClass ClassOfDefinition(SInt16 definition) {
    switch (definition) {
    case 0:
    case 4:
        return kDocumentWindowClass;
    case 2:
    case 3:
        return kPlainWindowClass;
    case 5:
        return kMovableModalWindowClass;
    // Definition 1 and numbers not listed above become modal windows.
    default:
        return kModalWindowClass;
    }
}

// Moves the bounds where the position word asks, on the main screen.
void Position(Rect& bounds, UInt16 position) {
    if (position != kPositionCenterMainScreen && position != kPositionAlertMainScreen) return;
    Rect screen = (*GetMainDevice())->bounds;
    // Takes the menu bar off the top, so that centring uses the space below it.
    screen.top = static_cast<SInt16>(screen.top + GetMBarHeight());
    int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    int left = screen.left + (screen.right - screen.left - width) / 2;
    // Centring leaves half of the spare height above the window, the alert position a third. On a
    // screen 480 high with a menu bar of 20, a window 100 high has 360 to spare and lands at 200
    // or at 140.
    int top = position == kPositionCenterMainScreen ? screen.top + (screen.bottom - screen.top - height) / 2
                                                    : screen.top + (screen.bottom - screen.top - height) / 3;
    OffsetRect(&bounds, static_cast<SInt16>(left - bounds.left), static_cast<SInt16>(top - bounds.top));
}

// Releases the text handles of items.
void DisposeItems(std::vector<DialogItem>& items) {
    for (DialogItem& item : items)
        DisposeHandle(item.text);
    items.clear();
}

} // namespace

// Decides how ReadItems treats an item's data. Button, check box and radio button titles count as
// text, and Kind() drops the disable bit, so disabled items are included.
bool DialogItem::HasText() const {
    DialogItemType kind = Kind();
    return kind == kButtonDialogItem || kind == kCheckBoxDialogItem || kind == kRadioButtonDialogItem ||
           kind == kStaticTextDialogItem || kind == kEditTextDialogItem;
}

namespace toolbox::dialogs {

// The bytes of a resource, copied out; nothing when it is missing.
std::optional<std::vector<unsigned char>> ResourceBytes(ResType type, SInt16 id) {
    Handle handle = GetResource(type, id);
    if (handle == nullptr) return std::nullopt;
    Size size = GetHandleSize(handle);
    const auto* first = reinterpret_cast<const unsigned char*>(*handle);
    // The copy lets callers parse the bytes without depending on the resource's handle staying as
    // it is.
    return std::vector<unsigned char>(first, first + size);
}

// A big-endian rectangle at offset; false past the end.
bool ReadRect(std::span<const unsigned char> bytes, std::size_t offset, Rect& rect) {
    UInt16 top, left, bottom, right;
    if (!ReadBigEndian16At(bytes, offset, top) || !ReadBigEndian16At(bytes, offset + 2, left) ||
        !ReadBigEndian16At(bytes, offset + 4, bottom) || !ReadBigEndian16At(bytes, offset + 6, right))
        return false;
    // Reached only after four good reads, so a failure leaves rect untouched. The casts keep
    // negative coordinates: 0xFFFF becomes -1.
    rect = Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
    return true;
}

DialogRef MakeDialog(Rect bounds, UInt16 position, WindowClass windowClass, WindowAttributes attributes,
                     SInt16 itemsID, const std::function<bool(DialogItem&)>& adjust) {
    std::optional<std::vector<unsigned char>> itemBytes = ResourceBytes(kItemListResourceType, itemsID);
    if (!itemBytes) return nullptr;
    auto made = std::make_unique<DialogRecord>();
    bool adjusted = ReadItems(*itemBytes, made->items);
    // Stops at the first item that adjust refuses. An empty adjust, as GetNewDialog passes, skips
    // the loop.
    for (std::size_t index = 0; adjusted && adjust && index < made->items.size(); ++index)
        adjusted = adjust(made->items[index]);
    if (!adjusted) {
        DisposeItems(made->items);
        return nullptr;
    }
    Position(bounds, position);
    // The window comes after the items, so bad item data fails before anything is on screen and
    // only text handles need releasing.
    if (CreateNewWindow(windowClass, attributes, &bounds, &made->window) != noErr) {
        DisposeItems(made->items);
        return nullptr;
    }
    toolbox::controls::MakeItemControls(made->window, made->items);
    // Taken before the move below, which leaves made empty.
    DialogRef dialog = made.get();
    // Registered last: until now no lookup can find the half-made dialog, and adjust and the
    // window calls ran without the lock.
    std::lock_guard guard(dialogsMutex);
    liveDialogs.push_back(std::move(made));
    return dialog;
}

DialogRecord* LiveDialog(DialogRef dialog) {
    std::lock_guard guard(dialogsMutex);
    for (const auto& live : liveDialogs)
        if (live.get() == dialog) return dialog;
    return nullptr;
}

DialogItem* ItemOf(DialogRef dialog, DialogItemIndex item) {
    DialogRecord* record = LiveDialog(dialog);
    // Items count from 1, so item 3 is items[2], and 0 or less is refused before the cast to an
    // unsigned type.
    if (record == nullptr || item < 1 || std::size_t(item) > record->items.size()) return nullptr;
    return &record->items[std::size_t(item) - 1];
}

bool FindTextItem(Handle text, DialogRef& dialog, DialogItemIndex& item) {
    // Items without text hold a null handle, so a null argument would otherwise match the first of
    // them.
    if (text == nullptr) return false;
    std::lock_guard guard(dialogsMutex);
    for (const auto& live : liveDialogs)
        for (std::size_t index = 0; index < live->items.size(); ++index)
            if (live->items[index].text == text) {
                dialog = live.get();
                item = static_cast<DialogItemIndex>(index + 1);
                return true;
            }
    return false;
}

std::string ItemText(const DialogItem& item) {
    if (item.text == nullptr) return {};
    // The length comes from the handle, since the text has no terminator; zero bytes inside it are
    // kept.
    return std::string(*item.text, std::size_t(GetHandleSize(item.text)));
}

} // namespace toolbox::dialogs

using namespace toolbox::dialogs;

DialogRef GetNewDialog(SInt16 dialogID, void*, WindowRef behind) {
    std::optional<std::vector<unsigned char>> templateBytes = ResourceBytes(kDialogResourceType, dialogID);
    if (!templateBytes) return nullptr;
    std::optional<DialogTemplate> layout = ReadTemplate(*templateBytes);
    if (!layout) return nullptr;
    WindowAttributes attributes = layout->goAway ? kWindowCloseBoxAttribute : kWindowNoAttributes;
    DialogRef dialog = MakeDialog(layout->bounds, layout->position, ClassOfDefinition(layout->definition),
                                  attributes, layout->itemsID, nullptr);
    if (dialog == nullptr) return nullptr;
    unsigned char title[256];
    title[0] = static_cast<unsigned char>(std::min<std::size_t>(layout->title.size(), 255));
    std::memcpy(title + 1, layout->title.data(), title[0]);
    // Title and reference value are set while the window is still hidden, so it first appears
    // complete.
    SetWTitle(dialog->window, title);
    // Widening through intptr_t keeps the sign: a reference of -1 stays -1 at pointer width.
    SetWRefCon(dialog->window, reinterpret_cast<SRefCon>(static_cast<std::intptr_t>(layout->reference)));
    // Only -1, the Toolbox's way to say "in front of all windows", has an effect; other values of
    // behind are not used.
    if (behind == reinterpret_cast<WindowRef>(-1)) SelectWindow(dialog->window);
    if (layout->visible) ShowWindow(dialog->window);
    return dialog;
}

void DisposeDialog(DialogRef dialog) {
    std::unique_ptr<DialogRecord> owned;
    {
        std::lock_guard guard(dialogsMutex);
        auto found = std::find_if(liveDialogs.begin(), liveDialogs.end(),
                                  [&](const auto& live) { return live.get() == dialog; });
        // An unknown or already disposed reference ends here, so a second call does nothing.
        if (found == liveDialogs.end()) return;
        owned = std::move(*found);
        // Once erased, the reference counts as dead for every lookup, even while its window is
        // going away.
        liveDialogs.erase(found);
    }
    // Runs after the lock is released, because a dialog lookup made during it would otherwise
    // block on the same mutex. The text handles go last, after the window and its controls.
    DisposeWindow(owned->window);
    DisposeItems(owned->items);
}

WindowRef GetDialogWindow(DialogRef dialog) {
    DialogRecord* record = LiveDialog(dialog);
    return record == nullptr ? nullptr : record->window;
}

CGrafPtr GetDialogPort(DialogRef dialog) {
    // A dead dialog passes a null window on, so callers test the port they get, as DialogPortScope
    // does.
    return GetWindowPort(GetDialogWindow(dialog));
}

DialogRef GetDialogFromWindow(WindowRef window) {
    if (window == nullptr) return nullptr;
    std::lock_guard guard(dialogsMutex);
    for (const auto& live : liveDialogs)
        if (live->window == window) return live.get();
    return nullptr;
}

DialogItemIndex CountDITL(DialogRef dialog) {
    DialogRecord* record = LiveDialog(dialog);
    return record == nullptr ? 0 : static_cast<DialogItemIndex>(record->items.size());
}

void GetDialogItem(DialogRef dialog, DialogItemIndex index, DialogItemType* type, Handle* handle, Rect* box) {
    DialogItem* item = ItemOf(dialog, index);
    // Each output may be null. A missing item gives type 0, an empty box and a null handle; a
    // found one gives its type with the disable bit still in it.
    if (type != nullptr) *type = item == nullptr ? 0 : item->type;
    if (box != nullptr) *box = item == nullptr ? Rect{} : item->box;
    if (handle == nullptr) return;
    if (item == nullptr)
        *handle = nullptr;
    else if (item->Kind() == kUserDialogItem)
        *handle = reinterpret_cast<Handle>(item->procedure);
    else
        *handle = item->text;
}

// A user item takes the handle as its procedure; a text item keeps its own text handle.
void SetDialogItem(DialogRef dialog, DialogItemIndex index, DialogItemType type, Handle handle,
                   const Rect* box) {
    DialogItem* item = ItemOf(dialog, index);
    if (item == nullptr) return;
    item->type = type;
    if (box != nullptr) {
        item->box = *box;
        SetControlBounds(item->control, box); // the item's control keeps its place
    }
    // Kind() is asked after the new type is stored, so the new type decides whether the handle is
    // a procedure.
    if (item->Kind() == kUserDialogItem) item->procedure = reinterpret_cast<UserItemUPP>(handle);
}

void GetDialogItemText(Handle item, std::span<unsigned char, 256> text) {
    // Set first, so the early returns leave an empty Pascal string.
    text[0] = 0;
    if (item == nullptr) return;
    // The length byte holds at most 255: of a text of 300 bytes, the first 255 are returned.
    Size size = std::min<Size>(GetHandleSize(item), 255);
    if (size <= 0) return;
    std::memcpy(text.data() + 1, *item, std::size_t(size));
    text[0] = static_cast<unsigned char>(size);
}

void SetDialogItemText(Handle item, const unsigned char* text) {
    if (item == nullptr || text == nullptr) return;
    SetHandleSize(item, text[0]);
    // If the handle could not be resized, copying might run past its end, so the old text stays.
    if (MemError() != noErr) return;
    std::memcpy(*item, text + 1, text[0]);
    DialogRef dialog = nullptr;
    DialogItemIndex index = 0;
    // FindTextItem has released the lock by now, which DrawItem needs for its own lookup. A handle
    // that belongs to no live dialog is changed without drawing.
    if (FindTextItem(item, dialog, index)) DrawItem(dialog, index);
}

OSErr SetDialogDefaultItem(DialogRef dialog, DialogItemIndex item) {
    DialogRecord* record = LiveDialog(dialog);
    if (record == nullptr) return paramErr;
    // Nothing is redrawn here; the heavier outline follows at the next drawing, when DrawOne
    // compares the index.
    record->defaultItem = item;
    return noErr;
}

OSErr SetDialogCancelItem(DialogRef dialog, DialogItemIndex item) {
    DialogRecord* record = LiveDialog(dialog);
    if (record == nullptr) return paramErr;
    record->cancelItem = item;
    return noErr;
}
