// The player's Carbon event handler, its event-loop timer and its Apple Event handlers,
// which cRunApplication's INITIALIZEDATA installs. Each enters qel through a callback frame
// (player_callbacks.h).
#pragma once

#include <toolbox/appleevents.h>
#include <toolbox/carbon_events.h>

#include <cstdint>

namespace player {

// The seven event kinds of the application handler.
inline constexpr EventTypeSpec kApplicationEventTypes[] = {
    {kEventClassApplication, kEventAppActivated}, {kEventClassApplication, kEventAppDeactivated},
    {kEventClassCommand, kEventCommandProcess},   {kEventClassCommand, kEventCommandUpdateStatus},
    {kEventClassKeyboard, kEventRawKeyDown},      {kEventClassKeyboard, kEventRawKeyRepeat},
    {kEventClassMouse, kEventMouseMoved},
};

// Menu commands, activation, keys and mouse moves, carried to gApplication.
OSStatus cRunApplicationEventHandler(EventHandlerCallRef call, EventRef event, void* userData);
// Every 1/60 s: gApplication IDLE.
void cRunApplicationEventLoopTimer(EventLoopTimerRef timer, void* userData);

// The Apple Events the player answers: 'aevt' 'oapp', 'odoc', 'pdoc', 'quit' and 'cnfg'.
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

} // namespace player
