// ModalDialog: the filter first, then the standard handling of updates, presses on
// enabled items, the default and cancel keys and typing into edit text.
#include "dialogs/dialog_record.h"

#include "events/event_targets.h"
#include "events/mouse_tracking.h"
#include "text/text_decoding.h"
#include "windows/window_record.h"

#include <toolbox/alerts.h>
#include <toolbox/quickdraw.h>

#include <cstdint>

using namespace toolbox::dialogs;

namespace {

constexpr unsigned char kReturn = 0x0D, kEnter = 0x03, kEscape = 0x1B, kBackspace = 0x08;
// Wait without a time-out of its own: timers and input end each wait.
constexpr UInt32 kForeverTicks = UINT32_MAX;

// Buttons, check boxes and radio buttons answer on release inside; the others on the press.
bool AnswersOnRelease(const DialogItem& item) {
    DialogItemType kind = item.Kind();
    return kind == kButtonDialogItem || kind == kCheckBoxDialogItem || kind == kRadioButtonDialogItem;
}

// An item number that may be answered: an enabled item of the dialog.
bool Answerable(DialogRef dialog, DialogItemIndex index) {
    const DialogItem* item = ItemOf(dialog, index);
    return item != nullptr && item->Enabled();
}

// The enabled item under a point of the dialog's port, or 0.
DialogItemIndex EnabledItemAt(DialogRef dialog, Point local) {
    for (DialogItemIndex index = 1; index <= CountDITL(dialog); ++index) {
        const DialogItem* item = ItemOf(dialog, index);
        if (item->Enabled() && PtInRect(local, &item->box)) return index;
    }
    return 0;
}

// A press: an enabled item answers (buttons only when released inside); outside the dialog, a beep.
DialogItemIndex HandlePress(DialogRef dialog, const EventRecord& event) {
    WindowRef window = nullptr;
    FindWindow(event.where, &window);
    if (window != GetDialogWindow(dialog)) {
        SysBeep(1);
        return 0;
    }
    Point local = toolbox::windows::GlobalToPortLocal(GetDialogPort(dialog), event.where);
    DialogItemIndex index = EnabledItemAt(dialog, local);
    if (index == 0 || !AnswersOnRelease(*ItemOf(dialog, index))) return index;
    Point release = toolbox::events::TrackUntilRelease([](Point) {});
    Point releasedLocal = toolbox::windows::GlobalToPortLocal(GetDialogPort(dialog), release);
    return PtInRect(releasedLocal, &ItemOf(dialog, index)->box) ? index : 0;
}

// Types a character (Mac Roman) into the first enabled edit text item; answers that item, or 0.
DialogItemIndex TypeIntoEditText(DialogRef dialog, unsigned char character) {
    for (DialogItemIndex index = 1; index <= CountDITL(dialog); ++index) {
        DialogItem* item = ItemOf(dialog, index);
        if (item->Kind() != kEditTextDialogItem || !item->Enabled()) continue;
        std::string text = ItemText(*item);
        if (!EditWithCharacter(text, character)) return 0;
        unsigned char replaced[256];
        replaced[0] = static_cast<unsigned char>(text.size());
        std::copy(text.begin(), text.end(), replaced + 1);
        SetDialogItemText(item->text, replaced);
        return index;
    }
    return 0;
}

// A key: Return and Enter the default item, Escape and Command-period the cancel item, others edit text.
DialogItemIndex HandleKey(DialogRef dialog, const EventRecord& event) {
    DialogRecord* record = LiveDialog(dialog);
    auto character = static_cast<unsigned char>(event.message & charCodeMask);
    if ((character == kReturn || character == kEnter) && Answerable(dialog, record->defaultItem))
        return record->defaultItem;
    bool cancel = character == kEscape || ((event.modifiers & cmdKey) && character == '.');
    if (cancel && Answerable(dialog, record->cancelItem)) return record->cancelItem;
    if (event.modifiers & cmdKey) return 0;
    return TypeIntoEditText(dialog, character);
}

// What ModalDialog does with an event the filter left: the item it answers, or 0 to go on.
DialogItemIndex HandleEvent(DialogRef dialog, const EventRecord& event) {
    switch (event.what) {
    case updateEvt: {
        WindowRef window = GetWindowFromEventMessage(&event);
        if (window != GetDialogWindow(dialog)) {
            toolbox::events::DispatchWindowUpdate(window);
            return 0;
        }
        BeginUpdate(window);
        DrawDialog(dialog);
        EndUpdate(window);
        return 0;
    }
    case mouseDown:
        return HandlePress(dialog, event);
    case keyDown:
    case autoKey:
        return HandleKey(dialog, event);
    default:
        return 0;
    }
}

} // namespace

namespace toolbox::dialogs {

bool EditWithCharacter(std::string& text, unsigned char character) {
    if (character == kBackspace) {
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back(); // continuation bytes of the last character
        if (!text.empty()) text.pop_back();
        return true;
    }
    if (character < 0x20 || character == 0x7F) return false;
    std::string longer = text;
    toolbox::text::AppendUtf8(longer, toolbox::text::MacRomanCharacter(character));
    if (longer.size() <= 255) text = std::move(longer); // text items hold length-prefixed strings
    return true;
}

} // namespace toolbox::dialogs

void ModalDialog(ModalFilterUPP filter, DialogItemIndex* itemHit) {
    DialogItemIndex ignored = 0;
    if (itemHit == nullptr) itemHit = &ignored;
    *itemHit = 0;
    DialogRef dialog = GetDialogFromWindow(FrontNonFloatingWindow());
    if (dialog == nullptr) return;
    for (;;) {
        EventRecord event;
        WaitNextEvent(static_cast<EventMask>(everyEvent & ~highLevelEventMask), &event, kForeverTicks,
                      nullptr);
        if (filter != nullptr && filter(dialog, &event, itemHit)) return;
        if (LiveDialog(dialog) == nullptr) return; // the filter disposed of it
        if (DialogItemIndex hit = HandleEvent(dialog, event); hit != 0) {
            *itemHit = hit;
            return;
        }
    }
}
