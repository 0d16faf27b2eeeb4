// The authoring program's process-wide state, shared by its handlers and natives.
//
// Everything here lives on the main thread (the user interface runs only there), so it is
// held without locks, and all of it is zero (or empty) at start. The window list, the
// views, cursor polling and drag and drop write most of it; until their natives exist,
// tests set it. Controls and drags are the toolbox's opaque objects, kept here as
// addresses: the application handlers only test them against null and hand them back.
#pragma once

#include <toolbox/appleevents.h>
#include <toolbox/types.h>
#include <toolbox/windows.h>

#include <cstdint>

namespace editor {

// A drag's tracking handler, fed by the event-loop timer while a drag is over one of the
// program's windows (message kDragTrackingInWindow, the window, reference constant 0 and
// the drag).
using DragTrackingHandler = OSErr (*)(SInt16 message, WindowRef window, void* refcon, void* drag);
inline constexpr SInt16 kDragTrackingInWindow = 3;

extern void* gMouseControl;            // the control whose click is being dispatched, or null
extern int32_t gRunningModalWindow;    // modal windows open: keys are passed on while above 0
extern int32_t gRunningBlockCallBacks; // callbacks blocked: the timer sends nothing while above 0
extern void* gCursorControl;           // the control under the mouse at the last cursor poll
extern Point gCursorPoint;             // where the mouse was at the last cursor poll
extern void* gDragReference;           // the drag over one of the program's windows, or null
extern WindowRef gDragWindow;          // that window
extern DragTrackingHandler gDragTrackingHandlerUPP; // the drop support's tracking handler
extern AEDesc gFileDialogLocation; // where every file dialog starts: 'null' until a file is opened

// gFileDialogLocation := a file-reference descriptor of file (the old one disposed first).
OSErr ChangeLocation(const FSRef& file);

// Everything back to its state at start, for tests that start afresh.
void ResetEditorState();

} // namespace editor
