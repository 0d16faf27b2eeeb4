// Dialog Manager: dialogs made from 'DLOG' templates and 'DITL' item lists, their
// drawing, and ModalDialog.
//
// A dialog is a window (GetDialogWindow) plus its items. The 'DLOG' gives the content
// rectangle (global coordinates; the position word 0x280A centres it on the main
// screen, 0x300A puts it at the alert position, a third of the way down), the window
// definition (0 and 4 document, 1 modal, 2 and 3 plain, 5 movable modal), visibility,
// the close box, the reference constant, the title and the 'DITL' of its items. Items
// are in the window's local coordinates. Each text item (button, check box, radio
// button, static and edit text) has a Memory Manager handle holding its text, which
// GetDialogItem hands out and GetDialogItemText/SetDialogItemText read and write; a
// user item's handle is its drawing procedure (SetDialogItem with a UserItemUPP cast to
// Handle), called with the dialog's port current and no toolbox lock held. Items with
// the disabled bit (0x80 in the type) do not respond to clicks.
//
// DrawDialog erases the content and draws every item: buttons framed with their title
// centred (the default button with a heavier outline), check boxes and radio buttons with
// their box, static text wrapped into its rectangle, edit text framed, pictures scaled
// into their rectangle, user items by their procedure and then by their user pane's draw
// handlers (controls.h). Icons and 'CNTL' items draw nothing.
//
// ModalDialog runs a modal loop over the front dialog: every event goes to the filter
// first, and an event the filter handles ends the call with the filter's item. Otherwise:
// an update of the dialog redraws it between BeginUpdate and EndUpdate (updates of other
// windows go to their handlers, which redraw them); a press on an enabled button, check
// box or radio button answers it when released inside, on another enabled item at once;
// a press outside the dialog beeps; Return and Enter answer the default item (1 unless
// set), Escape and Command-period the cancel item (none unless set); other keys edit the
// first enabled edit text item and answer it. Timers fire meanwhile.
//
// Alerts: Alert makes a dialog from an 'ALRT' resource (its rectangle, its 'DITL' and its
// stages word; centred at the alert position like 0x300A) with every "^0" to "^3" in its
// text items replaced by the texts ParamText last set, shows it in front, runs ModalDialog
// over it (default item 1: the 'ALRT''s stage may name item 2 instead) and disposes it.
// Since it runs on the real queue, a headless input script answers it with keys (Return,
// Escape) or by clicking an item (InputScript::ClickDialogItem); a script that runs out
// while it waits stops the program with a message, as every waiting loop does.
#pragma once

#include <toolbox/events.h>
#include <toolbox/gworld.h>
#include <toolbox/types.h>
#include <toolbox/windows.h>

#include <optional>
#include <span>

struct DialogRecord;
using DialogRef = DialogRecord*;
using DialogPtr = DialogRef;
using DialogItemIndex = SInt16;
using DialogItemType = SInt16;

// Item types (DialogItemType), as the 'DITL' stores them.
enum : DialogItemType {
    kUserDialogItem = 0,
    kButtonDialogItem = 4,
    kCheckBoxDialogItem = 5,
    kRadioButtonDialogItem = 6,
    kResourceControlDialogItem = 7,
    kStaticTextDialogItem = 8,
    kEditTextDialogItem = 16,
    kIconDialogItem = 32,
    kPictureDialogItem = 64,
    kItemDisableBit = 128
};

using UserItemProcPtr = void (*)(DialogRef dialog, DialogItemIndex item);
using UserItemUPP = UserItemProcPtr;
using ModalFilterProcPtr = Boolean (*)(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);
using ModalFilterUPP = ModalFilterProcPtr;
inline UserItemUPP NewUserItemUPP(UserItemProcPtr procedure) {
    return procedure;
}
inline void DisposeUserItemUPP(UserItemUPP) {}
inline ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr procedure) {
    return procedure;
}
inline void DisposeModalFilterUPP(ModalFilterUPP) {}

// Makes the dialog of 'DLOG' dialogID; behind is (WindowRef)-1 to put it in front of all windows
// (the only placement there is). Null when the template or its items are missing or malformed.
// storage is not used.
TOOLBOX_API DialogRef GetNewDialog(SInt16 dialogID, void* storage, WindowRef behind);
// Disposes the dialog, its window and its items' handles.
TOOLBOX_API void DisposeDialog(DialogRef dialog);
TOOLBOX_API WindowRef GetDialogWindow(DialogRef dialog);
TOOLBOX_API CGrafPtr GetDialogPort(DialogRef dialog);
// The dialog of a window, or null.
TOOLBOX_API DialogRef GetDialogFromWindow(WindowRef window);
// Number of items.
TOOLBOX_API DialogItemIndex CountDITL(DialogRef dialog);

// An item's type (with the disabled bit), handle and rectangle; zeros for an item that does not exist.
TOOLBOX_API void GetDialogItem(DialogRef dialog, DialogItemIndex item, DialogItemType* type, Handle* handle,
                               Rect* box);
// Replaces an item's type, handle and rectangle (a user item's handle is its UserItemUPP).
TOOLBOX_API void SetDialogItem(DialogRef dialog, DialogItemIndex item, DialogItemType type, Handle handle,
                               const Rect* box);
// The text of a text item's handle, as a length-prefixed string (at most 255 bytes).
TOOLBOX_API void GetDialogItemText(Handle item, std::span<unsigned char, 256> text);
// Replaces the text of a text item's handle (a length-prefixed string); the item is redrawn.
TOOLBOX_API void SetDialogItemText(Handle item, const unsigned char* text);
// The items Return and Enter, and Escape and Command-period, answer (0: none).
TOOLBOX_API OSErr SetDialogDefaultItem(DialogRef dialog, DialogItemIndex item);
TOOLBOX_API OSErr SetDialogCancelItem(DialogRef dialog, DialogItemIndex item);

// Erases the dialog and draws all of its items in its port.
TOOLBOX_API void DrawDialog(DialogRef dialog);
// Draws the items that meet the region (local coordinates).
TOOLBOX_API void UpdateDialog(DialogRef dialog, RgnHandle region);
// Runs the modal loop of the front dialog until an item is hit (see above).
TOOLBOX_API void ModalDialog(ModalFilterUPP filter, DialogItemIndex* itemHit);

// Sets the texts that replace "^0" to "^3" in alerts (length-prefixed; null leaves it empty).
TOOLBOX_API void ParamText(const unsigned char* param0, const unsigned char* param1,
                           const unsigned char* param2, const unsigned char* param3);
// Shows the alert of 'ALRT' alertID modally (see above) and answers the item hit; -1 when
// the resource or its items are missing or malformed (ResError tells which).
TOOLBOX_API DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP filter);

namespace toolbox::dialogs {

// The front dialog's item rectangle in global coordinates; nothing when no dialog is in
// front or it has no such item.
TOOLBOX_API std::optional<Rect> FrontDialogItemBounds(DialogItemIndex item);

} // namespace toolbox::dialogs
