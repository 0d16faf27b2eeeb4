// Alerts made from 'ALRT' resources: the texts ParamText sets, and Alert, which shows the
// alert's items with those texts in place of "^0" to "^3" and runs ModalDialog over them.
#include "dialogs/dialog_record.h"

#include "windows/window_record.h"

#include <toolbox/memory.h>
#include <toolbox/quickdraw.h>
#include <toolbox/resource_layouts.h>
#include <toolbox/resources.h>

#include <array>
#include <mutex>

using namespace resource_layout;

namespace {

std::mutex parametersMutex;
std::array<std::string, 4> parameters; // ^0 to ^3

// Bit of an alert stage: the default item is 2 instead of 1.
constexpr UInt16 kStageBoldSecondItem = 0x8;

// An 'ALRT' as read.
struct AlertTemplate {
    Rect bounds;
    SInt16 itemsID = 0;
    UInt16 stages = 0;
    UInt16 position = kPositionAlertMainScreen;
};

std::optional<AlertTemplate> ReadAlert(std::span<const unsigned char> bytes) {
    AlertTemplate made;
    UInt16 itemsID;
    if (!toolbox::dialogs::ReadRect(bytes, kAlertBoundsOffset, made.bounds) ||
        !ReadBigEndian16At(bytes, kAlertItemsOffset, itemsID) ||
        !ReadBigEndian16At(bytes, kAlertStagesOffset, made.stages))
        return std::nullopt;
    made.itemsID = SInt16(itemsID);
    UInt16 position;
    if (ReadBigEndian16At(bytes, kAlertPositionOffset, position) && position != kPositionNone)
        made.position = position;
    return made;
}

// The text with each "^0" to "^3" replaced by its parameter.
std::string WithParameters(const std::string& text) {
    std::lock_guard guard(parametersMutex);
    std::string result;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '^' && index + 1 < text.size() && text[index + 1] >= '0' &&
            text[index + 1] <= '3') {
            result += parameters[std::size_t(text[index + 1] - '0')];
            ++index;
        } else {
            result += text[index];
        }
    }
    return result;
}

// Puts the parameters into a static or edit text item; false when memory runs out.
bool ReplaceParameters(DialogItem& item) {
    if (item.Kind() != kStaticTextDialogItem && item.Kind() != kEditTextDialogItem) return true;
    std::string text = WithParameters(toolbox::dialogs::ItemText(item));
    SetHandleSize(item.text, static_cast<Size>(text.size()));
    if (GetHandleSize(item.text) != static_cast<Size>(text.size())) return false;
    if (!text.empty()) std::memcpy(*item.text, text.data(), text.size());
    return true;
}

// Disposes the alert's dialog however the modal loop ends.
struct DialogDisposer {
    DialogRef dialog;
    ~DialogDisposer() { DisposeDialog(dialog); }
};

} // namespace

// Keeps the four texts for the next alerts.
void ParamText(const unsigned char* param0, const unsigned char* param1, const unsigned char* param2,
               const unsigned char* param3) {
    const unsigned char* given[] = {param0, param1, param2, param3};
    std::lock_guard guard(parametersMutex);
    for (std::size_t index = 0; index < parameters.size(); ++index)
        parameters[index] =
            given[index] == nullptr
                ? std::string()
                : std::string(reinterpret_cast<const char*>(given[index] + 1), given[index][0]);
}

// Makes the alert's dialog, runs the modal loop once and disposes the dialog.
DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP filter) {
    std::optional<std::vector<unsigned char>> bytes =
        toolbox::dialogs::ResourceBytes(kAlertResourceType, alertID);
    if (!bytes) return -1;
    std::optional<AlertTemplate> alert = ReadAlert(*bytes);
    if (!alert) return -1;
    DialogRef dialog = toolbox::dialogs::MakeDialog(alert->bounds, alert->position, kModalWindowClass,
                                                    kWindowNoAttributes, alert->itemsID, ReplaceParameters);
    if (dialog == nullptr) return -1;
    DialogDisposer disposer{dialog};
    const DialogItemIndex defaultItem = (alert->stages & kStageBoldSecondItem) != 0 ? 2 : 1;
    SetDialogDefaultItem(dialog, defaultItem);
    // The other of the first two items cancels, when it is a button.
    DialogItemIndex other = defaultItem == 1 ? 2 : 1;
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, other, &type, &handle, &box);
    if ((type & ~kItemDisableBit) == kButtonDialogItem) SetDialogCancelItem(dialog, other);
    SelectWindow(GetDialogWindow(dialog));
    ShowWindow(GetDialogWindow(dialog));
    DrawDialog(dialog);
    DialogItemIndex hit = 0;
    ModalDialog(filter, &hit);
    return hit;
}

namespace toolbox::dialogs {

// The item's box moved from the dialog port's coordinates to global ones.
std::optional<Rect> FrontDialogItemBounds(DialogItemIndex item) {
    DialogRef dialog = GetDialogFromWindow(FrontWindow());
    if (dialog == nullptr || item < 1 || item > CountDITL(dialog)) return std::nullopt;
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &type, &handle, &box);
    GrafPtr port = GetDialogPort(dialog);
    Point origin = toolbox::windows::PortGlobalOrigin(port);
    OffsetRect(&box, static_cast<SInt16>(origin.h - port->portRect.left),
               static_cast<SInt16>(origin.v - port->portRect.top));
    return box;
}

} // namespace toolbox::dialogs
