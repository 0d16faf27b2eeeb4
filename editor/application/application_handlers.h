// The authoring program's application event handler, its event-loop timer and its six
// Apple Event handlers, which cUIApplication's INITIALIZEDATA installs. Each enters qel
// through a callback frame (callback_scope.h).
#pragma once

#include <toolbox/appleevents.h>
#include <toolbox/carbon_events.h>

#include <cstdint>

#include "progress_event_kinds.h"

namespace editor {

// The 16 event kinds of the application handler, in the order they are installed.
inline constexpr EventTypeSpec kApplicationEventTypes[] = {
    {kEventClassApplication, kEventAppActivated},   {kEventClassApplication, kEventAppDeactivated},
    {kEventClassCommand, kEventCommandProcess},     {kEventClassCommand, kEventCommandUpdateStatus},
    {kEventClassKeyboard, kEventRawKeyDown},        {kEventClassKeyboard, kEventRawKeyRepeat},
    {kEventClassMouse, kEventMouseMoved},           {kEventClassMouse, kEventMouseWheelMoved},
    {kProgressEventClass, kProgressSetMax},         {kProgressEventClass, kProgressStep},
    {kProgressEventClass, kProgressMoveBy},         {kProgressEventClass, kProgressMoveTo},
    {kProgressEventClass, kProgressSetTitle},       {kProgressEventClass, kProgressSetHeader},
    {kProgressEventClass, kProgressSetDescription}, {kProgressEventClass, kProgressErrorAlert},
};

// Menu commands, keys, mouse moves, the wheel, activation and progress events.
OSStatus cUIApplicationEventHandler(EventHandlerCallRef call, EventRef event, void* userData);
// Every 1/60 s: a drag's tracking, or the window list's cursor poll and the application's
// IDLE and POLL.
void cUIApplicationEventLoopTimer(EventLoopTimerRef timer, void* userData);

// The Apple Events the program answers: 'aevt' 'ansr', 'oapp', 'odoc', 'pdoc', 'quit' and
// 'cnfg'.
OSErr HandleAEAnswer(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleAEOpenApplication(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleAEOpenDocuments(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleAEPrintDocuments(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleAEQuitApplication(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleAEDisplayUpdate(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);

// Takes down what INITIALIZEDATA installed and TERMINATEDATA did not remove, once the
// kernel's run is over (also after a main program that failed before TERMINATEDATA).
void RemoveApplicationHandlers();

// The pending dead key of the keyboard handler (0: none), for tests that start afresh.
void ResetKeyState();

// Whether RUN is inside the event loop.
bool IsRunning();

} // namespace editor
