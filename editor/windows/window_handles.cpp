// Dialog, control and saved-port ids (window_handles.h).
#include "window_handles.h"

#include <vessa/host_kinds.h>

#include "../shared/object_ids.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/sends.h"

namespace editor {

qel::Value dialogPointer(qel::Machine* machine, DialogRef dialog) {
    return idValue(machine, vessa::kDialogKind, qel::kTagPointer, dialog);
}

DialogRef dialogOfPointer(qel::Machine* machine, qel::Value pointer) {
    return static_cast<DialogRef>(objectOfId(machine, vessa::kDialogKind, qel::kTagPointer, pointer));
}

// The ids go before the dialog, because the sweep asks each live control for its owner and the
// controls die with their window. It also drops the ids of controls already dead, whichever window
// they belonged to.
void disposeDialog(qel::Machine* machine, DialogRef dialog) {
    WindowRef window = GetDialogWindow(dialog);
    releaseIdsWhere(
        machine, vessa::kControlKind,
        [](const void* control, const void* owner) {
            auto* live = const_cast<ControlRef>(static_cast<const ControlRecord*>(control));
            // Validity is tested first, so that a dead control never reaches GetControlOwner.
            return !IsValidControlHandle(live) || GetControlOwner(live) == owner;
        },
        window);
    releaseId(machine, vessa::kDialogKind, dialog);
    DisposeDialog(dialog);
}

qel::Value controlHandle(qel::Machine* machine, ControlRef control) {
    return idValue(machine, vessa::kControlKind, qel::kTagHandle, control);
}

ControlRef controlOfHandle(qel::Machine* machine, qel::Value handle) {
    auto control = static_cast<ControlRef>(objectOfId(machine, vessa::kControlKind, qel::kTagHandle, handle));
    // The table may still hold a control that has since been disposed of, so finding the id is not
    // enough.
    if (!IsValidControlHandle(control)) fqJump(machine, qel::kRuntimeFailure);
    return control;
}

// Retained, unlike the dialog and control ids, so that nested saves of one port each hold it; each
// save needs its own takeSavedPort.
qel::Value savedPortPointer(qel::Machine* machine, GrafPtr port) {
    return retainedIdValue(machine, vessa::kSavedPortKind, qel::kTagPointer, port);
}

GrafPtr takeSavedPort(qel::Machine* machine, qel::Value pointer) {
    auto port = static_cast<GrafPtr>(objectOfId(machine, vessa::kSavedPortKind, qel::kTagPointer, pointer));
    // The lookup comes first because the release goes by the port itself. The port is handed back,
    // not disposed of.
    releaseId(machine, vessa::kSavedPortKind, port);
    return port;
}

// TERMINATEDATA voids DATA, so code that needs the dialog afterwards must fetch it before, as
// CLOSEDATA does.
DialogRef selfDialog(qel::Machine* machine) {
    return dialogOfPointer(machine, qel::fqGetField(machine, vessa::selfOf(machine), Q_DATA));
}

WindowRef selfWindow(qel::Machine* machine) {
    return GetDialogWindow(selfDialog(machine));
}

ControlRef selfControl(qel::Machine* machine) {
    return controlOfHandle(machine, qel::fqGetField(machine, vessa::selfOf(machine), Q_DATA));
}

} // namespace editor
