// The shared splash window: loading and releasing its resources, opening, closing and the
// About form, its drawing (picture and version line) and the About form's key filter.
#include "splash/splash.h"

#include <toolbox/clock.h>
#include <toolbox/events.h>
#include <toolbox/memory.h>
#include <toolbox/quickdraw.h>
#include <toolbox/resources.h>
#include <toolbox/text.h>
#include <toolbox/text_boxes.h>
#include <toolbox/windows.h>

#include <cstdio>
#include <vector>

namespace vessa::splash {

namespace {

#if OSTREL_PLAYER
constexpr const char* kTitle = "Ostrel 4 Runtime - ";
#else
constexpr const char* kTitle = "Ostrel 4 Editor - ";
#endif
constexpr SInt16 kSplashDialogID = 128, kSplashPictureID = 128, kVersionListID = 8000;
constexpr UInt32 kMinimumTicks = 60;
// The version line's box is placed from this origin: (top 278, left 234, bottom 291, right 440).
constexpr Rect kSplashRect{10, 10, 58, 330};
constexpr UInt16 kVersionGrey = 0xE200;
constexpr SInt16 kVersionTextSize = 11;

DialogRef gSplashDialog = nullptr;
// The picture the window draws: an alias of the default or the custom handle, never disposed of
// through this name. Whoever kills the picture it points to must clear it.
PicHandle gSplashPicHandle = nullptr;
PicHandle gSplashDefaultPicHandle = nullptr;
PicHandle gSplashCustomPicHandle = nullptr;
bool gSplashCustom = true;
ModalFilterUPP gSplashModalFilterUPP = nullptr;
UserItemUPP gSplashUserItemUPP = nullptr;
// A deadline rather than a count: the tick at which the minimum time is over.
UInt32 gSplashTickCount = 0;
// Size of the chosen picture, set by OpenSplash and read again by SplashUserItemProc at each
// drawing.
SInt16 gSplashWidth = 0, gSplashHeight = 0;

// Waits up to one tick for an update event; the splash window's is answered by
// redrawing the dialog. Another window's update is left for the program's own loop (it
// stays pending), and the tick is slept out. True when the splash was redrawn.
bool RedrawOnUpdate() {
    EventRecord event;
    if (!WaitNextEvent(updateMask, &event, 1, nullptr)) return false;
    auto window = reinterpret_cast<WindowRef>(static_cast<std::uintptr_t>(event.message));
    // The null test matters because the waits also run when no dialog could be made.
    if (gSplashDialog != nullptr && window == GetDialogWindow(gSplashDialog)) {
        BeginUpdate(window);
        DrawDialog(gSplashDialog);
        EndUpdate(window);
        return true;
    }
    // With an empty event mask this only sleeps. Without it, another window's pending update would
    // end the first wait at once, again and again, and WaitOutMinimumTime would spin.
    WaitNextEvent(0, &event, 1, nullptr);
    return false;
}

// Waits until the minimum time is over, redrawing the splash on its updates.
void WaitOutMinimumTime() {
    // Before the first opening the deadline is 0, so the loop ends at once.
    while (TickCount() < gSplashTickCount)
        RedrawOnUpdate();
}

void DisposeSplashDialog() {
    if (gSplashDialog == nullptr) return;
    DisposeDialog(gSplashDialog);
    // Clearing the handle makes a second call harmless and keeps later redraws off a disposed
    // dialog.
    gSplashDialog = nullptr;
}

} // namespace

int32_t LoadSplash() {
    // The procedure pointers are made once and survive repeated loads; if only one can be made, it
    // stays until UnloadSplash.
    if (gSplashModalFilterUPP == nullptr) gSplashModalFilterUPP = NewModalFilterUPP(SplashModalFilterProc);
    if (gSplashUserItemUPP == nullptr) gSplashUserItemUPP = NewUserItemUPP(SplashUserItemProc);
    if (gSplashModalFilterUPP == nullptr || gSplashUserItemUPP == nullptr) return kSplashMissing;
    PicHandle picture = GetPicture(kSplashPictureID);
    if (picture == nullptr) return kSplashMissing;
    LoadResource(reinterpret_cast<Handle>(picture));
    // An empty handle counts as a missing picture. Each failure up to here leaves the earlier
    // default picture in place.
    if (GetHandleSize(reinterpret_cast<Handle>(picture)) == 0) return kSplashMissing;
    // Detaching takes the handle from the resource file, so the splash owns it and may dispose of
    // it with KillPicture.
    DetachResource(reinterpret_cast<Handle>(picture));
    // Loading again replaces the picture of the earlier load.
    if (gSplashDefaultPicHandle != nullptr && gSplashDefaultPicHandle != gSplashPicHandle)
        KillPicture(gSplashDefaultPicHandle);
    gSplashDefaultPicHandle = picture;
    return 0;
}

// Chooses the picture first, because its bounds give the window's size and the user item's box.
// The dialog is then rebuilt from its resource, and the minimum time starts even when that fails.
void OpenSplash() {
    gSplashPicHandle =
        gSplashCustom && gSplashCustomPicHandle != nullptr ? gSplashCustomPicHandle : gSplashDefaultPicHandle;
    // Zeroed so that having no picture gives a size of 0 by 0.
    Rect frame{};
    if (gSplashPicHandle != nullptr) QDGetPictureBounds(gSplashPicHandle, &frame);
    gSplashWidth = static_cast<SInt16>(frame.right - frame.left);
    gSplashHeight = static_cast<SInt16>(frame.bottom - frame.top);

    DisposeSplashDialog();
    // The window pointer -1 places the dialog in front of all other windows.
    gSplashDialog = GetNewDialog(kSplashDialogID, nullptr, reinterpret_cast<WindowRef>(-1));
    if (gSplashDialog != nullptr) {
        WindowRef window = GetDialogWindow(gSplashDialog);
        const Rect screen = (*GetMainDevice())->bounds;
        // Adding both edges centres the window on a screen that does not start at 0 as well. For
        // edges 0 and 1024 and a width of 400, left is (0 + 1024 - 400) / 2 = 312.
        auto left = static_cast<SInt16>((screen.left + screen.right - gSplashWidth) / 2);
        auto top = static_cast<SInt16>((screen.top + screen.bottom - gSplashHeight) / 2);
        MoveWindow(window, left, top, false);
        SizeWindow(window, gSplashWidth, gSplashHeight, true);
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box;
        // Read only for the item's type, which is written back below with the new procedure and a
        // box covering the window. This must precede the first drawing, which calls that
        // procedure.
        GetDialogItem(gSplashDialog, 1, &type, &handle, &box);
        const Rect whole{0, 0, gSplashHeight, gSplashWidth};
        SetDialogItem(gSplashDialog, 1, type, reinterpret_cast<Handle>(gSplashUserItemUPP), &whole);
        ShowWindow(window);
        DrawDialog(gSplashDialog);
        // Answers the updates already waiting, and stops at the first pass that redraws nothing.
        while (RedrawOnUpdate()) {
        }
    }
    // Counted from after the drawing: opened at tick 1000, the splash stays until tick 1060.
    gSplashTickCount = TickCount() + kMinimumTicks;
}

void CloseSplash() {
    // The wait comes first because its redraws need the dialog.
    WaitOutMinimumTime();
    DisposeSplashDialog();
}

void DoSplash() {
    OpenSplash();
    if (gSplashDialog == nullptr) return;
    DialogItemIndex item = 0;
    // Returns once the filter reports a closing key; the item number is not used.
    ModalDialog(gSplashModalFilterUPP, &item);
    DisposeSplashDialog();
}

// The dialog goes before the pictures and procedure pointers, since redraws during the wait still
// use them. Every handle is cleared, so a second call does nothing and LoadSplash can start
// afresh.
void UnloadSplash() {
    if (gSplashDialog != nullptr) {
        WaitOutMinimumTime();
        DisposeSplashDialog();
    }
    gSplashPicHandle = nullptr;
    if (gSplashCustomPicHandle != nullptr) KillPicture(gSplashCustomPicHandle);
    if (gSplashDefaultPicHandle != nullptr) KillPicture(gSplashDefaultPicHandle);
    gSplashCustomPicHandle = gSplashDefaultPicHandle = nullptr;
    if (gSplashUserItemUPP != nullptr) DisposeUserItemUPP(gSplashUserItemUPP);
    if (gSplashModalFilterUPP != nullptr) DisposeModalFilterUPP(gSplashModalFilterUPP);
    gSplashUserItemUPP = nullptr;
    gSplashModalFilterUPP = nullptr;
}

std::string GetSoftwareVersion() {
    unsigned char version[256];
    GetIndString(std::span<unsigned char, 256>(version), kVersionListID, 1);
    // A Pascal string: byte 0 is the length and the text starts at byte 1. Bytes 3, '4', '.', '2'
    // add "4.2" to the title.
    return kTitle + std::string(reinterpret_cast<const char*>(version + 1), version[0]);
}

void SetSplashCustom(bool custom) {
    gSplashCustom = custom;
}

void SetSplashCustomPicture(PicHandle picture) {
    // Passing the current picture again must not dispose of it.
    if (gSplashCustomPicHandle != nullptr && gSplashCustomPicHandle != picture) {
        // An open splash may be showing the old picture. Clearing the alias makes later redraws
        // skip the picture instead of using a disposed one, until OpenSplash chooses again.
        if (gSplashPicHandle == gSplashCustomPicHandle) gSplashPicHandle = nullptr;
        KillPicture(gSplashCustomPicHandle);
    }
    gSplashCustomPicHandle = picture;
}

PicHandle SplashCustomPicture() {
    return gSplashCustomPicHandle;
}

DialogRef SplashDialog() {
    return gSplashDialog;
}

uint32_t SplashMinimumTick() {
    return gSplashTickCount;
}

void SplashUserItemProc(DialogRef, DialogItemIndex) {
    const Rect whole{0, 0, gSplashHeight, gSplashWidth};
    if (gSplashPicHandle != nullptr) DrawPicture(gSplashPicHandle, &whole);
    // The null test comes first because a missing picture would otherwise equal a missing default
    // and get a version line.
    if (gSplashPicHandle == nullptr || gSplashPicHandle != gSplashDefaultPicHandle ||
        gSplashDialog == nullptr)
        return;
    // The colours belong to the port, so they are put back after the text for whatever draws there
    // next.
    RGBColor savedFore, savedBack;
    GetForeColor(&savedFore);
    GetBackColor(&savedBack);
    const RGBColor black{0, 0, 0}, grey{kVersionGrey, kVersionGrey, kVersionGrey};
    RGBForeColor(&black);
    RGBBackColor(&grey);
    TextSize(kVersionTextSize);
    const Rect box{static_cast<SInt16>(kSplashRect.top + 268), static_cast<SInt16>(kSplashRect.left + 224),
                   static_cast<SInt16>(kSplashRect.top + 268 + 13),
                   static_cast<SInt16>(kSplashRect.left + 224 + 206)};
    TXNDrawCFStringTextBox(GetSoftwareVersion(), &box);
    RGBForeColor(&savedFore);
    RGBBackColor(&savedBack);
}

// True ends the modal cycle with item 1 as the hit; false leaves the event to the dialog's
// standard handling. Auto-repeated keys count too, so a closing key held down also works.
Boolean SplashModalFilterProc(DialogRef, EventRecord* event, DialogItemIndex* itemHit) {
    if (event == nullptr || (event->what != keyDown && event->what != autoKey)) return false;
    // The low byte of a key event's message is its character; the key code above it is masked off.
    char character = static_cast<char>(event->message & charCodeMask);
    if (character != 0x0D && character != 0x03 && character != 0x1B) return false;
    if (itemHit != nullptr) *itemHit = 1;
    return true;
}

} // namespace vessa::splash
