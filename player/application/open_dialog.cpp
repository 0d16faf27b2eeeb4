// cRunApplication's DOOPEN: the open dialog, showing folders and project files only.

#include <toolbox/files.h>
#include <toolbox/navigation.h>

#include <string>

#include "callback_frame.h"
#include "host_stub.h"
#include "native_support.h"
#include "open_dialog.h"
#include "project_files.h"
#include "qel/errors.h"
#include "qel/kernel.h"
#include "qel/module.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

// Runs the open dialog and hands the chosen project on. The filter decides item by item what the
// dialog lists, and when in doubt it shows the item: only a file whose path was found and which
// FilterExtension answers with nonzero is hidden. DOOPEN turns the selection into a path, keeps it
// as its own answer and sends it to self as OPENFILE. Steps that may raise once the callbacks
// exist run under fqProtect, so that both ways out release them.
Boolean player::NavFilterProc(AEDesc* item, void* info, void*, NavFilterModes) {
    if (item == nullptr || item->descriptorType != typeFSRef) return true;
    const auto* details = static_cast<const NavFileOrFolderInfo*>(info);
    if (details != nullptr && details->isFolder) return true;
    FSRef file;
    if (AEGetDescData(item, &file, sizeof file) != noErr) return true;
    std::string path;
    if (toolbox::files::PathFromRef(file, path) != noErr) return true;
    return player::FilterExtension(path) == 0;
}

namespace {

// The dialog's events reach nothing of qel: the frame is built and taken down only.
void NavEventProc(NavEventCallbackMessage, NavCBRecPtr, void*) {
    if (fqMainContext() == nullptr) return;
    vessa::CallbackFrame frame(fqMainContext());
}

} // namespace

// DOOPEN: STRING, the chosen project's path, also sent to self as OPENFILE. The user's
// cancel raises 0, which ends the calling code silently.
QEL_NATIVE(cRunApplicationDoOpen) {
    NavDialogOptions options;
    NavGetDefaultDialogOptions(&options);
    options.dialogOptionFlags &= ~(kNavAllowStationery | kNavAllowPreviews | kNavAllowMultipleFiles);
    options.dialogOptionFlags |= kNavNoTypePopup | kNavDontAutoTranslate;
    NavEventUPP eventProc = NewNavEventUPP(NavEventProc);
    NavObjectFilterUPP filterProc = NewNavObjectFilterUPP(player::NavFilterProc);
    if (eventProc == nullptr || filterProc == nullptr) fqJump(machine, qel::kOutOfMemory);
    NavReplyRecord reply;
    // The second function runs when the first raises: it releases what the dialog used and raises
    // the same code again, so the caller still sees a cancel or an error.
    qel::fqProtect(
        machine,
        [&] {
            qel::fqSend(machine, Q_BEFOREOPENINGMODALWINDOW, vessa::selfOf(machine));
            OSErr answer =
                NavGetFile(nullptr, &reply, &options, eventProc, nullptr, filterProc, nullptr, nullptr);
            // Sent before the answer is examined, so that the modal window count raised by the
            // message before the dialog comes down again on a cancel or a failure too.
            qel::fqSend(machine, Q_AFTERCLOSINGMODALWINDOW, vessa::selfOf(machine));
            if (answer == userCanceledErr) fqJump(machine, qel::kCancel);
            if (answer != noErr) fqJump(machine, answer);
            FSRef file;
            AEKeyword keyword = 0;
            DescType type = 0;
            Size size = 0;
            // Descriptor lists count from 1, and with multiple files switched off above the first
            // item is the whole choice.
            OSErr status =
                AEGetNthPtr(&reply.selection, 1, typeFSRef, &keyword, &type, &file, sizeof file, &size);
            if (status != noErr) fqJump(machine, status);
            std::string path;
            status = toolbox::files::PathFromRef(file, path);
            if (status != noErr) fqJump(machine, status);
            fqFromCString(machine, path.c_str());
            // Storing the string in the result slot makes it the native's answer, and the OPENFILE
            // argument below is read back from that slot.
            qel::fqAnswer(machine, machine->accumulator);
            NavDisposeReply(&reply);
            qel::fqSend(machine, Q_OPENFILE, vessa::selfOf(machine),
                        {machine->frame->slots[qel::kSlotResult]});
        },
        [&](int32_t code) {
            DisposeNavEventUPP(eventProc);
            DisposeNavObjectFilterUPP(filterProc);
            if (reply.validRecord) NavDisposeReply(&reply);
            fqJump(machine, code);
        });
    // Reached only when nothing was raised; a raise releases these two in the function above.
    DisposeNavEventUPP(eventProc);
    DisposeNavObjectFilterUPP(filterProc);
}
