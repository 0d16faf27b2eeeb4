// cUIControl's binding: a qel control object holds the control of one item of its window's
// dialog, whose reference constant is the item number.

#include <toolbox/controls.h>

#include "../shared/editor_state.h"
#include "../windows/window_handles.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"

// INITIALIZEDATA(item): DATA becomes the control of item of WINDOW's dialog. An item the
// dialog has no control for raises kRuntimeFailure and leaves DATA as it was.
QEL_NATIVE(cUIControlInitializeData) {
    const qel::Value window = qel::fqGetField(machine, vessa::selfOf(machine), Q_WINDOW);
    DialogRef dialog = editor::dialogOfPointer(machine, qel::fqGetField(machine, window, Q_DATA));
    const int32_t item = vessa::integerArgument(machine, 1);
    ControlRef control = nullptr;
    if (GetDialogItemAsControl(dialog, static_cast<SInt16>(item), &control) != noErr || control == nullptr)
        fqJump(machine, qel::kRuntimeFailure);
    SetControlReference(control, reinterpret_cast<SRefCon>(static_cast<intptr_t>(item)));
    qel::fqPutField(machine, vessa::selfOf(machine), Q_DATA, editor::controlHandle(machine, control));
}

// TERMINATEDATA: DATA becomes NONE; the cursor's and the click's control forget it. The
// control stays its dialog's.
QEL_NATIVE(cUIControlTerminateData) {
    ControlRef control = editor::selfControl(machine);
    qel::fqPutField(machine, vessa::selfOf(machine), Q_DATA, gqVoid);
    if (editor::gCursorControl == control) editor::gCursorControl = nullptr;
    if (editor::gMouseControl == control) editor::gMouseControl = nullptr;
}
