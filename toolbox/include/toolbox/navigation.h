// Navigation Services: the open and save file dialogs.
//
// NavGetFile shows the items of a folder (the default location, else the home folder),
// each offered to the object filter first: the filter sees every entry of the folder, as a
// file reference descriptor ('fsrf') with its NavFileOrFolderInfo, and an entry it refuses
// cannot be chosen. NavPutFile asks for a name to save as in a folder. The event callback
// hears kNavCBStart before the dialog shows and kNavCBTerminate after it closes.
//
// A chosen file comes back in the reply's selection, a list of one file reference; a name to
// save as comes back as the reply's saveFileName with the folder's reference in the
// selection, replacing telling whether a file of that name is there. The user's cancel is
// userCanceledErr (-128) with validRecord false. NavDisposeReply releases the selection.
//
// Who answers: while an input script runs (input_script.h) the dialog takes the script's
// next dialog answer: a file path (absolute, or relative to the folder shown) or a cancel.
// A path the dialog does not offer (missing, refused by the filter, a folder where a file is
// wanted) stops the program with a message, as a script that cannot be carried out. Without
// a script nobody can answer, and the dialog answers userCanceledErr.
#pragma once

#include <toolbox/appleevents.h>
#include <toolbox/events.h>
#include <toolbox/files.h>
#include <toolbox/types.h>

#include <array>

using NavDialogOptionFlags = UInt32;
enum : NavDialogOptionFlags {
    kNavNoTypePopup = 0x00000001,
    kNavDontAutoTranslate = 0x00000002,
    kNavDontAddTranslateItems = 0x00000004,
    kNavAllFilesInPopup = 0x00000010,
    kNavAllowStationery = 0x00000020,
    kNavAllowPreviews = 0x00000040,
    kNavAllowMultipleFiles = 0x00000080,
    kNavAllowInvisibleFiles = 0x00000100,
    kNavDontResolveAliases = 0x00000200,
    kNavSelectDefaultLocation = 0x00000400,
    kNavDefaultNavDlogOptions =
        kNavDontAddTranslateItems | kNavAllowStationery | kNavAllowPreviews | kNavAllowMultipleFiles
};

using Str255 = std::array<unsigned char, 256>; // length-prefixed, UTF-8

// What the dialogs show: the texts are length-prefixed strings (empty: the default).
struct NavDialogOptions {
    UInt16 version = 0;
    NavDialogOptionFlags dialogOptionFlags = kNavDefaultNavDlogOptions;
    Point location{-1, -1}; // where the dialog goes; (-1, -1) for the default
    Str255 clientName{};
    Str255 windowTitle{};
    Str255 actionButtonLabel{};
    Str255 cancelButtonLabel{};
    Str255 savedFileName{}; // NavPutFile: the name offered
    Str255 message{};
    UInt32 preferenceKey = 0;
};

struct NavReplyRecord {
    UInt16 version = 0;
    Boolean validRecord = false; // the user chose something
    Boolean replacing = false;   // NavPutFile: a file of that name exists
    Boolean isStationery = false;
    Boolean translationNeeded = false;
    AEDescList selection{typeNull, nullptr}; // chosen files ('fsrf'), or the folder to save in
    SInt16 keyScript = 0;
    Str255 saveFileName{}; // NavPutFile: the name to save as
};

// Event callback messages.
using NavEventCallbackMessage = SInt32;
enum : NavEventCallbackMessage {
    kNavCBEvent = 0,
    kNavCBCustomize = 1,
    kNavCBStart = 2,
    kNavCBTerminate = 3,
    kNavCBAdjustRect = 4,
    kNavCBNewLocation = 5,
    kNavCBShowDesktop = 6,
    kNavCBSelectEntry = 7,
    kNavCBPopupMenuSelect = 8,
    kNavCBAccept = 9,
    kNavCBCancel = 10,
    kNavCBAdjustPreview = 11
};

struct WindowRecord;
// What the event callback receives: the dialog's window (null headless) and, for kNavCBEvent,
// the event.
struct NavCBRec {
    UInt16 version = 0;
    WindowRecord* window = nullptr;
    Rect customRect;
    Rect previewRect;
    EventRecord* event = nullptr;
};
using NavCBRecPtr = NavCBRec*;

// What the object filter learns of an entry.
struct NavFileOrFolderInfo {
    UInt16 version = 0;
    Boolean isFolder = false;
    Boolean visible = true; // its name does not start with "."
    SInt64 dataSize = 0;    // files: bytes of data
};

using NavFilterModes = SInt16;
enum : NavFilterModes { kNavFilteringBrowserList = 0, kNavFilteringFavorites = 1, kNavFilteringRecents = 2 };

using NavEventProcPtr = void (*)(NavEventCallbackMessage message, NavCBRecPtr parameters, void* userData);
using NavEventUPP = NavEventProcPtr;
using NavPreviewProcPtr = Boolean (*)(NavCBRecPtr parameters, void* userData);
using NavPreviewUPP = NavPreviewProcPtr;
using NavObjectFilterProcPtr = Boolean (*)(AEDesc* item, void* info, void* userData, NavFilterModes mode);
using NavObjectFilterUPP = NavObjectFilterProcPtr;
struct NavTypeList;
using NavTypeListHandle = NavTypeList**;

inline NavEventUPP NewNavEventUPP(NavEventProcPtr procedure) {
    return procedure;
}
inline void DisposeNavEventUPP(NavEventUPP) {}
inline NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr procedure) {
    return procedure;
}
inline void DisposeNavObjectFilterUPP(NavObjectFilterUPP) {}

TOOLBOX_API OSErr NavLoad();
TOOLBOX_API OSErr NavUnload();
TOOLBOX_API OSErr NavGetDefaultDialogOptions(NavDialogOptions* options);
// The open dialog (see above). previewProc and typeList are accepted and not used.
TOOLBOX_API OSErr NavGetFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* options,
                             NavEventUPP eventProc, NavPreviewUPP previewProc, NavObjectFilterUPP filterProc,
                             NavTypeListHandle typeList, void* userData);
// The save dialog (see above); fileType and fileCreator are accepted and not used.
TOOLBOX_API OSErr NavPutFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* options,
                             NavEventUPP eventProc, OSType fileType, OSType fileCreator, void* userData);
TOOLBOX_API OSErr NavDisposeReply(NavReplyRecord* reply);
