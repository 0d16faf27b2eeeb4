// The authoring program's process-wide state (editor_state.h).
#include "editor_state.h"

#include <toolbox/files.h>

namespace editor {

void* gMouseControl = nullptr;
int32_t gRunningModalWindow = 0;
int32_t gRunningBlockCallBacks = 0;
void* gCursorControl = nullptr;
Point gCursorPoint{0, 0};
void* gDragReference = nullptr;
WindowRef gDragWindow = nullptr;
DragTrackingHandler gDragTrackingHandlerUPP = nullptr;
AEDesc gFileDialogLocation{typeNull, nullptr};

OSErr ChangeLocation(const FSRef& file) {
    AEDesc location{typeNull, nullptr};
    // Built in a local first, so that a failure returns with the previous location still in place.
    const OSErr status = AECreateDesc(typeFSRef, &file, sizeof file, &location);
    if (status != noErr) return status;
    AEDisposeDesc(&gFileDialogLocation);
    // A plain struct copy: the global now owns the descriptor's data, so location must not be
    // disposed here.
    gFileDialogLocation = location;
    return noErr;
}

void ResetEditorState() {
    gMouseControl = nullptr;
    gRunningModalWindow = 0;
    gRunningBlockCallBacks = 0;
    gCursorControl = nullptr;
    gCursorPoint = Point{0, 0};
    gDragReference = nullptr;
    gDragWindow = nullptr;
    gDragTrackingHandlerUPP = nullptr;
    // Disposed before the global is overwritten, which would lose the handle to its data. The
    // pointers above are merely dropped.
    AEDisposeDesc(&gFileDialogLocation);
    gFileDialogLocation = AEDesc{typeNull, nullptr};
}

} // namespace editor
