// What the views' natives share with the window list and the contextual menu: the view
// part, the messages to a control through the window list, and the view event handler.
#pragma once

#include <toolbox/carbon_events.h>
#include <toolbox/controls.h>

#include <initializer_list>

#include "qel/machine.h"
#include "qel/value.h"

namespace editor {

// The part every view answers a hit test with; cursor polling recognises views by it.
inline constexpr ControlPartCode kViewPart = 256;

// The control's bounds (port coordinates of its window).
Rect controlBounds(ControlRef control);
// The item number its reference constant holds.
int32_t itemOf(ControlRef control);

// gUIWindowList's DISPATCHCONTROL with the control's window's reference number, its item
// number, the message and its arguments; answers the result.
qel::Value dispatchToControl(qel::Machine* machine, ControlRef control, uint16_t message,
                             std::initializer_list<qel::Value> arguments);

// The handler every view's control gets: hit test, draw, activity and clicks.
OSStatus cUIViewEventHandler(EventHandlerCallRef call, EventRef event, void* userData);

// The click series and the saved drawing states back to none, for tests that start afresh.
void ResetViewState();

} // namespace editor
