// The splash window both hosts open at start-up and show again as the About box: dialog
// 128 sized to a picture and centred on the main screen; on the host's own picture
// (PICT 128) it also shows the version line. It stays up at least one second (60 ticks)
// from its opening, redrawing on update events while it waits.
//
// States: not loaded -> loaded (LoadSplash: procedure pointers and the default picture)
// -> open (OpenSplash) -> loaded again (CloseSplash, or the end of DoSplash) -> released
// (UnloadSplash). Main thread only.
#pragma once

#include <toolbox/dialogs.h>
#include <toolbox/pictures.h>

#include <cstdint>
#include <string>

namespace vessa::splash {

// Start-up error: the splash picture is missing or its callbacks could not be made.
inline constexpr int32_t kSplashMissing = 0x2000000C;

// Makes the modal filter and user item procedure pointers and loads PICT 128 as the
// default picture; 0, or kSplashMissing (nothing is raised).
int32_t LoadSplash();
// Opens, shows and draws the splash, then starts its minimum time.
void OpenSplash();
// Waits out the minimum time (redrawing on updates while there is a dialog), then
// disposes the dialog.
void CloseSplash();
// The About form: opens the splash and runs one modal dialog cycle (Return, Enter or
// Escape end it), then disposes the dialog. No minimum time.
void DoSplash();
// Waits out the minimum time when the dialog is open and disposes it; then disposes the
// pictures and the procedure pointers.
void UnloadSplash();
// The version line: the host's title, then item 1 of string list 8000.
std::string GetSoftwareVersion();

// Prefers the custom picture (when there is one) at the next opening; true at start.
void SetSplashCustom(bool custom);
// Gives the splash a custom picture record (the player reads it from its ".pic" file),
// owned by the splash from now on; a previous one is disposed. Null removes it.
void SetSplashCustomPicture(PicHandle picture);
// The custom picture, or null (for tests).
PicHandle SplashCustomPicture();
// Reads a custom splash file (splash_picture_file.h).
PicHandle ReadSplashPictureFile(const std::string& path);

// The open splash dialog, or null (for tests and the About natives).
DialogRef SplashDialog();
// The tick before which the splash may not be taken down.
uint32_t SplashMinimumTick();

// The dialog's user item procedure and modal filter.
void SplashUserItemProc(DialogRef dialog, DialogItemIndex item);
Boolean SplashModalFilterProc(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);

} // namespace vessa::splash
