// The record behind a DialogRef and the registry of live dialogs.
#pragma once

#include <toolbox/dialogs.h>

struct ControlRecord;

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One item of a dialog.
struct DialogItem {
    DialogItemType type = kUserDialogItem; // with kItemDisableBit when it does not respond
    Rect box;                              // local coordinates of the dialog's port
    Handle text = nullptr;                 // text items: their text (owned); null otherwise
    SInt16 resourceID = 0;                 // icon, picture and control items
    UserItemUPP procedure = nullptr;       // user items: how they draw
    ControlRecord* control = nullptr;      // its control (controls.h), disposed with the window

    DialogItemType Kind() const { return static_cast<DialogItemType>(type & ~kItemDisableBit); }
    bool Enabled() const { return (type & kItemDisableBit) == 0; }
    bool HasText() const;
};

struct DialogRecord {
    WindowRef window = nullptr;      // owned: disposed with the dialog
    std::vector<DialogItem> items;   // item n is items[n - 1]
    DialogItemIndex defaultItem = 1; // Return and Enter
    DialogItemIndex cancelItem = 0;  // Escape and Command-period
};

namespace toolbox::dialogs {

// The bytes of a resource, copied out; nothing when it is missing.
std::optional<std::vector<unsigned char>> ResourceBytes(ResType type, SInt16 id);
// A big-endian rectangle at offset; false past the end.
bool ReadRect(std::span<const unsigned char> bytes, std::size_t offset, Rect& rect);
// Makes a hidden dialog from the 'DITL' itemsID at bounds (global) moved as the position word
// says, each item passing through adjust (when given) first; null when the items are missing
// or malformed, adjust fails, or the window cannot be made.
DialogRef MakeDialog(Rect bounds, UInt16 position, WindowClass windowClass, WindowAttributes attributes,
                     SInt16 itemsID, const std::function<bool(DialogItem&)>& adjust);

// The live dialog of a reference, or null.
DialogRecord* LiveDialog(DialogRef dialog);
// The item of a live dialog, or null.
DialogItem* ItemOf(DialogRef dialog, DialogItemIndex item);
// The dialog and item whose text handle this is; false when none.
bool FindTextItem(Handle text, DialogRef& dialog, DialogItemIndex& item);
// The text of an item's handle.
std::string ItemText(const DialogItem& item);
// Erases one item's area and draws it again in its dialog's port.
void DrawItem(DialogRef dialog, DialogItemIndex index);

// ---- Pieces the file chooser shares ----

// Draws text in the current port with its baseline at v, from h.
void DrawLabel(const std::string& text, SInt16 h, SInt16 v);
// A push button in the current port: its frame, a heavier outline when it is the default, its title centred.
void DrawPushButton(const Rect& box, const std::string& title, bool isDefault);
// Applies a typed character (Mac Roman) to UTF-8 text of at most 255 bytes: backspace takes the last
// character away, a printable character is added. False for a character that edits nothing.
bool EditWithCharacter(std::string& text, unsigned char character);

} // namespace toolbox::dialogs
