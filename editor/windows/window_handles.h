// Dialogs, controls and saved ports as qel sees them: ids of libqel's handle table under
// the kinds of <vessa/host_kinds.h> (object_ids.h). A window's DATA is its dialog's
// POINTER, a control's DATA its control's HANDLE, a view's VIEWCONTEXT a saved port's
// POINTER. A dialog's id and those of its controls go when the dialog is disposed of.
#pragma once

#include <toolbox/controls.h>
#include <toolbox/dialogs.h>
#include <toolbox/gworld.h>

#include "qel/machine.h"
#include "qel/value.h"

namespace editor {

qel::Value dialogPointer(qel::Machine* machine, DialogRef dialog);
DialogRef dialogOfPointer(qel::Machine* machine, qel::Value pointer);
// Releases the ids of dialog and of its controls; then disposes of the dialog.
void disposeDialog(qel::Machine* machine, DialogRef dialog);

qel::Value controlHandle(qel::Machine* machine, ControlRef control);
// The control of a HANDLE; a control no longer live raises kRuntimeFailure as well.
ControlRef controlOfHandle(qel::Machine* machine, qel::Value handle);

// The POINTER of port, held once more by the scope that saves it.
qel::Value savedPortPointer(qel::Machine* machine, GrafPtr port);
// The port of a saved POINTER, let go by the scope that ends with it.
GrafPtr takeSavedPort(qel::Machine* machine, qel::Value pointer);

// Self's DATA as a dialog (POINTER), or kRuntimeFailure; its window.
DialogRef selfDialog(qel::Machine* machine);
WindowRef selfWindow(qel::Machine* machine);
// Self's DATA as a control (HANDLE), or kRuntimeFailure.
ControlRef selfControl(qel::Machine* machine);

} // namespace editor
