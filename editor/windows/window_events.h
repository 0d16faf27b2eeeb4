// What the window natives share with the rest of the authoring program: the window event
// handler and the reference numbers it names windows by.
#pragma once

#include <toolbox/carbon_events.h>
#include <toolbox/windows.h>

namespace editor {

// The reference number a window's reference constant holds (signed 16 bits).
SInt16 referenceOf(WindowRef window);

// The handler every window of a cUIWindow gets: activation, close, resize, drag snapping
// and the size questions, as messages of the window object.
OSStatus cUIWindowEventHandler(EventHandlerCallRef call, EventRef event, void* userData);

// The handler's drag and resize state back to none, for tests that start afresh.
void ResetWindowTracking();

} // namespace editor
