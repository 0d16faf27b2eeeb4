// The native of the authoring tests' recording application object
// (tests/vessa/harness/edit/editor.q).

#include <toolbox/quickdraw.h>

#include "edit_recorder.h"
#include "host_stub.h"
#include "native_support.h"
#include "note_text.h"
#include "qel/native.h"

namespace harness {

std::vector<std::string>& editNotes() {
    static std::vector<std::string> notes;
    return notes;
}

} // namespace harness

// NOTE(message, arguments...): notes them as one line.
QEL_NATIVE(cRecordingEditApplicationNote) {
    harness::editNotes().push_back(harness::noteOfArguments(machine));
}

// PAINTRECT(x, y, width, height): that rectangle of the current port painted black.
QEL_NATIVE(oEditTestDrawingPaintRect) {
    const Rect r = vessa::rectangleArguments(machine, 1);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    PaintRect(&r);
}
