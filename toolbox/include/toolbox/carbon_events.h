// Carbon Event Manager: event objects with typed parameters, event targets with
// stacks of handlers, the application event loop, event-loop timers, commands and
// mouse tracking.
//
// Events. An EventRef is a reference-counted record of a class (four characters),
// a kind, a time and named parameters, each stored as a type code and its bytes.
// GetEventParameter answers a parameter of the type asked for (typeWildCard takes
// any type); integers convert between the widths when the value fits.
//
// Targets and dispatch. Targets form a tree: the application at the top, one target per
// window (GetWindowEventTarget) under it; targets inside windows (controls, views) are to
// hang under their window's the same way. Each has a stack of handlers, the newest first, and
// may have a standard handler at the bottom: the application always has one, a
// window has one when it was made with kWindowStandardHandlerAttribute. Sending an
// event runs the handlers that asked for its class and kind, in order: the window's,
// its standard handler, then the application's and the application's standard
// handler. A handler that answers eventNotHandledErr (-9874) passes the event on;
// any other answer ends the dispatch with it. CallNextEventHandler runs the rest of
// that chain at once and answers what it answered; the dispatch then ends with the
// calling handler's own answer.
//
// Handlers run on the thread that dispatches, with no toolbox lock held: they may
// call any toolbox function, run nested event loops (a second RunApplicationEventLoop,
// ModalDialog, mouse tracking) or throw; a C++ exception unwinds through the dispatch,
// which keeps nothing half-done (handlers removed meanwhile stay removed, the current
// event is restored).
//
// The loop. RunApplicationEventLoop takes events from the one queue (events.h) and
// sends each to the event dispatcher target, which routes it: mouse presses go
// through the application's standard handler to the window under the mouse (hit
// test 1003, then a click kind 32, 33, 34, 35, 36 or 37; the window's standard
// handler turns a content click 37 into 85, runs drags and resizes with 26/27,
// sends 72 (74 with Option held) or 75 when the close or zoom box is released inside;
// controls under a content click hear of it first, controls.h); window events go to
// their window. A key press or repeat is first matched against the menus' key
// equivalents (menus.h): a match becomes kEventCommandUpdateStatus and then, when the
// item is enabled after it, kEventCommandProcess, both with an HICommand of the item's
// command ID, menu and item, and the key goes no further; other keys go to the active
// window, then the application.
//
// Apple Events sent to this process (appleevents.h) wait in the Apple Event Manager's
// queue; the loop takes them after the events queued here, as kEventAppleEvent for the
// application, whose standard handler hands each to AEProcessAppleEvent (the classic
// calls answer them as kHighLevelEvent, and the caller calls AEProcessAppleEvent). Last
// come updates: a window with a non-empty update region gets kEventWindowUpdate, which
// its standard handler turns into 2 (draw content) between BeginUpdate and EndUpdate.
//
// Timers fire in every loop that waits, nested ones included, and a timer never
// fires again while its own callback runs. QuitApplicationEventLoop ends the
// innermost running loop; asked while no loop runs, it ends the next one at once.
#pragma once

#include <toolbox/appleevents.h>
#include <toolbox/events.h>
#include <toolbox/gworld.h>
#include <toolbox/regions.h>
#include <toolbox/types.h>

#include <cstddef>

struct WindowRecord;
struct EventObject;
struct EventTargetObject;
struct EventHandlerObject;
struct EventHandlerCallObject;
struct EventLoopObject;
struct EventLoopTimerObject;
struct EventQueueObject;
struct MenuRecord;

using EventRef = EventObject*;
using EventTargetRef = EventTargetObject*;
using EventHandlerRef = EventHandlerObject*;
using EventHandlerCallRef = EventHandlerCallObject*;
using EventLoopRef = EventLoopObject*;
using EventLoopTimerRef = EventLoopTimerObject*;
using EventQueueRef = EventQueueObject*;
using MenuRef = MenuRecord*; // menus.h
using MenuItemIndex = UInt16;
using MenuCommand = UInt32;

using EventClass = OSType;
using EventParamName = OSType;
using EventParamType = OSType;
using EventAttributes = UInt32;
using EventPriority = SInt16;
using OptionBits = UInt32;
using MouseTrackingResult = UInt16;
using EventMouseButton = UInt16;
using WindowPartCode = SInt16;
using WindowDefPartCode = SInt16;

// Times and durations in seconds; the toolbox clock (clock.h) counts them.
using EventTime = double;
using EventTimeout = double;
using EventTimerInterval = double;
inline constexpr EventTime kEventDurationSecond = 1.0;
inline constexpr EventTime kEventDurationMillisecond = 0.001;
inline constexpr EventTime kEventDurationNoWait = 0.0;
inline constexpr EventTime kEventDurationForever = -1.0;

// One class and kind a handler asks for.
struct EventTypeSpec {
    EventClass eventClass;
    UInt32 eventKind;
};

// Results.
enum : OSStatus {
    eventAlreadyPostedErr = -9860,
    eventTargetBusyErr = -9861,
    eventClassInvalidErr = -9862,
    eventClassIncorrectErr = -9864,
    eventHandlerAlreadyInstalledErr = -9866,
    eventInternalErr = -9868,
    eventKindIncorrectErr = -9869,
    eventParameterNotFoundErr = -9870,
    eventNotHandledErr = -9874,
    eventLoopTimedOutErr = -9875,
    eventLoopQuitErr = -9876,
    eventNotInQueueErr = -9877
};

// Event classes.
inline constexpr EventClass kEventClassMouse = MakeFourCharCode("mous");
inline constexpr EventClass kEventClassKeyboard = MakeFourCharCode("keyb");
inline constexpr EventClass kEventClassApplication = MakeFourCharCode("appl");
inline constexpr EventClass kEventClassAppleEvent = MakeFourCharCode("eppc");
inline constexpr EventClass kEventClassMenu = MakeFourCharCode("menu");
inline constexpr EventClass kEventClassWindow = MakeFourCharCode("wind");
inline constexpr EventClass kEventClassCommand = MakeFourCharCode("cmds");
inline constexpr EventClass kEventClassControl = MakeFourCharCode("cntl");

// Kinds of kEventClassMouse.
enum : UInt32 {
    kEventMouseDown = 1,
    kEventMouseUp = 2,
    kEventMouseMoved = 5,
    kEventMouseDragged = 6,
    kEventMouseWheelMoved = 10
};
// Kinds of kEventClassKeyboard.
enum : UInt32 {
    kEventRawKeyDown = 1,
    kEventRawKeyRepeat = 2,
    kEventRawKeyUp = 3,
    kEventRawKeyModifiersChanged = 4
};
// Kinds of kEventClassApplication.
enum : UInt32 { kEventAppActivated = 1, kEventAppDeactivated = 2, kEventAppQuit = 3 };
// Kind of kEventClassAppleEvent: an Apple Event waits (its class and ID are parameters).
enum : UInt32 { kEventAppleEvent = 1 };
// Kinds of kEventClassCommand.
enum : UInt32 { kEventCommandProcess = 1, kEventCommandUpdateStatus = 2 };
// Kinds of kEventClassWindow.
enum : UInt32 {
    kEventWindowUpdate = 1,
    kEventWindowDrawContent = 2,
    kEventWindowActivated = 5,
    kEventWindowDeactivated = 6,
    kEventWindowShown = 24,
    kEventWindowHidden = 25,
    kEventWindowBoundsChanging = 26,
    kEventWindowBoundsChanged = 27,
    kEventWindowClickDragRgn = 32,
    kEventWindowClickResizeRgn = 33,
    kEventWindowClickCollapseRgn = 34,
    kEventWindowClickCloseRgn = 35,
    kEventWindowClickZoomRgn = 36,
    kEventWindowClickContentRgn = 37,
    kEventWindowClose = 72,
    kEventWindowClosed = 73,
    kEventWindowCloseAll = 74, // the close box released with Option held
    kEventWindowZoom = 75,
    kEventWindowZoomed = 76,
    kEventWindowGetIdealSize = 80,
    kEventWindowGetMinimumSize = 81,
    kEventWindowGetMaximumSize = 82,
    kEventWindowConstrain = 83,
    kEventWindowHandleContentClick = 85,
    kEventWindowDrawFrame = 1000,
    kEventWindowDrawPart = 1001,
    kEventWindowGetRegion = 1002,
    kEventWindowHitTest = 1003,
    kEventWindowPaint = 1013
};

// Parameter names.
inline constexpr EventParamName kEventParamDirectObject = MakeFourCharCode("----");
inline constexpr EventParamName kEventParamWindowRef = MakeFourCharCode("wind");
inline constexpr EventParamName kEventParamMouseLocation = MakeFourCharCode("mloc");
inline constexpr EventParamName kEventParamWindowMouseLocation = MakeFourCharCode("wmou");
inline constexpr EventParamName kEventParamMouseButton = MakeFourCharCode("mbtn");
inline constexpr EventParamName kEventParamClickCount = MakeFourCharCode("ccnt");
inline constexpr EventParamName kEventParamMouseChord = MakeFourCharCode("chor");
inline constexpr EventParamName kEventParamKeyModifiers = MakeFourCharCode("kmod");
inline constexpr EventParamName kEventParamKeyCode = MakeFourCharCode("kcod");
inline constexpr EventParamName kEventParamKeyMacCharCodes = MakeFourCharCode("kchr");
inline constexpr EventParamName kEventParamDimensions = MakeFourCharCode("dims");
inline constexpr EventParamName kEventParamRgnHandle = MakeFourCharCode("rgnh");
inline constexpr EventParamName kEventParamWindowRegionCode = MakeFourCharCode("wshp");
inline constexpr EventParamName kEventParamWindowDefPart = MakeFourCharCode("wdpc");
inline constexpr EventParamName kEventParamWindowPartCode = MakeFourCharCode("wpar");
inline constexpr EventParamName kEventParamOriginalBounds = MakeFourCharCode("orct");
inline constexpr EventParamName kEventParamPreviousBounds = MakeFourCharCode("prct");
inline constexpr EventParamName kEventParamCurrentBounds = MakeFourCharCode("crct");
inline constexpr EventParamName kEventParamAttributes = MakeFourCharCode("attr");
inline constexpr EventParamName kEventParamAEEventClass = MakeFourCharCode("eval");
inline constexpr EventParamName kEventParamAEEventID = MakeFourCharCode("evti");
// Of kEventMouseWheelMoved: the axis (typeMouseWheelAxis) and the delta (typeSInt32, positive
// when the wheel turns away from the user, or to the right); 'wind' is the window under the
// mouse (absent over no window), 'mloc' the global point.
inline constexpr EventParamName kEventParamMouseWheelAxis = MakeFourCharCode("mwax");
inline constexpr EventParamName kEventParamMouseWheelDelta = MakeFourCharCode("mwdl");

// Parameter types (typeWildCard, typeType, typeSInt16, typeSInt32 and typeQDRectangle are the
// Apple Event Manager's, appleevents.h).
inline constexpr EventParamType typeQDPoint = MakeFourCharCode("QDpt");
inline constexpr EventParamType typeQDRgnHandle = MakeFourCharCode("rgnh");
inline constexpr EventParamType typeUInt32 = MakeFourCharCode("magn");
inline constexpr EventParamType typeUInt16 = MakeFourCharCode("ushr");
inline constexpr EventParamType typeChar = MakeFourCharCode("TEXT");
inline constexpr EventParamType typeBoolean = MakeFourCharCode("bool");
inline constexpr EventParamType typeMouseButton = MakeFourCharCode("mbtn");
inline constexpr EventParamType typeWindowRef = MakeFourCharCode("wind");
inline constexpr EventParamType typeWindowRegionCode = MakeFourCharCode("wshp");
inline constexpr EventParamType typeWindowDefPartCode = MakeFourCharCode("wdpt");
inline constexpr EventParamType typeWindowPartCode = MakeFourCharCode("wpar");
inline constexpr EventParamType typeHICommand = MakeFourCharCode("hcmd");
inline constexpr EventParamType typeMouseWheelAxis = MakeFourCharCode("mwax");

// Wheel axes (a 16-bit value of typeMouseWheelAxis).
enum : UInt16 { kEventMouseWheelAxisX = 0, kEventMouseWheelAxisY = 1 };

// Mouse buttons.
enum : EventMouseButton { kEventMouseButtonPrimary = 1, kEventMouseButtonSecondary = 2 };

// Attributes of a bounds change (kEventParamAttributes of 26 and 27).
enum : UInt32 {
    kWindowBoundsChangeUserDrag = 1 << 0,
    kWindowBoundsChangeUserResize = 1 << 1,
    kWindowBoundsChangeSizeChanged = 1 << 2,
    kWindowBoundsChangeOriginChanged = 1 << 3,
    kWindowBoundsChangeZoom = 1 << 4
};

// Queue priorities; high goes in front of what is queued.
enum : EventPriority { kEventPriorityLow = 0, kEventPriorityStandard = 1, kEventPriorityHigh = 2 };

// ---- Event objects ----

// Makes an event (time 0 means now) with one reference; the allocator is ignored.
TOOLBOX_API OSStatus CreateEvent(const void* allocator, EventClass eventClass, UInt32 kind, EventTime when,
                                 EventAttributes attributes, EventRef* event);
TOOLBOX_API EventRef RetainEvent(EventRef event);
TOOLBOX_API void ReleaseEvent(EventRef event);
TOOLBOX_API UInt32 GetEventRetainCount(EventRef event);
TOOLBOX_API EventClass GetEventClass(EventRef event);
TOOLBOX_API UInt32 GetEventKind(EventRef event);
TOOLBOX_API EventTime GetEventTime(EventRef event);
// Stores a copy of size bytes at data as the parameter name of the type.
TOOLBOX_API OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type,
                                       std::size_t size, const void* data);
// Copies a parameter into data (at most bufferSize bytes); eventParameterNotFoundErr when the
// event has none of that name, errAECoercionFail when it cannot be had as desiredType.
TOOLBOX_API OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                                       EventParamType* actualType, std::size_t bufferSize,
                                       std::size_t* actualSize, void* data);
// The current time on the toolbox clock, in seconds.
TOOLBOX_API EventTime GetCurrentEventTime();

// ---- The queue ----

TOOLBOX_API EventQueueRef GetMainEventQueue();
TOOLBOX_API EventQueueRef GetCurrentEventQueue();
// Queues the event (retaining it) and wakes a waiting loop; safe from any thread.
TOOLBOX_API OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority);
TOOLBOX_API OSStatus FlushEventQueue(EventQueueRef queue);
// Removes the queued events of the listed classes and kinds.
TOOLBOX_API OSStatus FlushEventsMatchingListFromQueue(EventQueueRef queue, UInt32 count,
                                                      const EventTypeSpec* list);
TOOLBOX_API UInt32 GetNumEventsInQueue(EventQueueRef queue);
// Takes the event out of the queue (releasing the queue's reference).
TOOLBOX_API OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event);

// ---- Targets and handlers ----

using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef callRef, EventRef event, void* userData);
using EventHandlerUPP = EventHandlerProcPtr;
inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr procedure) {
    return procedure;
}
inline void DisposeEventHandlerUPP(EventHandlerUPP) {}

TOOLBOX_API EventTargetRef GetApplicationEventTarget();
// The window's target (null for a reference that is not a live window).
TOOLBOX_API EventTargetRef GetWindowEventTarget(WindowRecord* window);
// Where the loop sends the events it takes from the queue: it routes them (see above).
TOOLBOX_API EventTargetRef GetEventDispatcherTarget();
// The target of the active window, else the application's.
TOOLBOX_API EventTargetRef GetUserFocusEventTarget();

// Puts a handler on top of the target's stack for the listed classes and kinds.
TOOLBOX_API OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 count,
                                         const EventTypeSpec* list, void* userData,
                                         EventHandlerRef* handlerRef);
TOOLBOX_API OSStatus InstallApplicationEventHandler(EventHandlerUPP handler, UInt32 count,
                                                    const EventTypeSpec* list, void* userData,
                                                    EventHandlerRef* handlerRef);
TOOLBOX_API OSStatus InstallWindowEventHandler(WindowRecord* window, EventHandlerUPP handler, UInt32 count,
                                               const EventTypeSpec* list, void* userData,
                                               EventHandlerRef* handlerRef);
// Takes a handler off its target; a dispatch in progress no longer calls it.
TOOLBOX_API OSStatus RemoveEventHandler(EventHandlerRef handlerRef);
TOOLBOX_API OSStatus AddEventTypesToHandler(EventHandlerRef handlerRef, UInt32 count,
                                            const EventTypeSpec* list);
// Gives the target its standard handler (windows made with kWindowStandardHandlerAttribute have it).
TOOLBOX_API OSStatus InstallStandardEventHandler(EventTargetRef target);
// Runs the handlers after the calling one (see above).
TOOLBOX_API OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event);
// Dispatches the event to the target's handlers now and answers the result.
TOOLBOX_API OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);

// ---- The loop ----

TOOLBOX_API EventLoopRef GetMainEventLoop();
TOOLBOX_API EventLoopRef GetCurrentEventLoop();
// Takes and dispatches events until QuitApplicationEventLoop.
TOOLBOX_API void RunApplicationEventLoop();
// Ends the innermost RunApplicationEventLoop, or the next one when none runs.
TOOLBOX_API void QuitApplicationEventLoop();
// Takes events as RunApplicationEventLoop does until timeout passes or QuitEventLoop ends it:
// eventLoopTimedOutErr or eventLoopQuitErr.
TOOLBOX_API OSStatus RunCurrentEventLoop(EventTimeout timeout);
TOOLBOX_API OSStatus QuitEventLoop(EventLoopRef loop);
// Waits up to timeout for an event of the listed types (all when count is 0) and answers it,
// taken out of the queue when pull (the caller releases it). eventLoopTimedOutErr when none came.
TOOLBOX_API OSStatus ReceiveNextEvent(UInt32 count, const EventTypeSpec* list, EventTimeout timeout,
                                      Boolean pull, EventRef* event);
// The event being dispatched (the innermost), or null.
TOOLBOX_API EventRef GetCurrentEvent();
// Mouse buttons held as of the event a loop took last: bit 0 the primary button, bit 1 the
// secondary one.
TOOLBOX_API UInt32 GetCurrentEventButtonState();
// Modifiers as of the event a loop took last.
TOOLBOX_API UInt32 GetCurrentEventKeyModifiers();

// ---- Timers ----

using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef timer, void* userData);
using EventLoopTimerUPP = EventLoopTimerProcPtr;
inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr procedure) {
    return procedure;
}
inline void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}

// Fires the procedure after fireDelay, then every interval (0: once).
TOOLBOX_API OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay,
                                           EventTimerInterval interval, EventLoopTimerUPP procedure,
                                           void* userData, EventLoopTimerRef* timer);
TOOLBOX_API OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
// Next firing after this many seconds from now; the interval goes on from there.
TOOLBOX_API OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire);

// ---- Commands ----

// A command: its ID and where it came from (menu and item, when a menu carried it).
struct HICommand {
    UInt32 attributes = 0;
    UInt32 commandID = 0;
    struct {
        MenuRef menuRef = nullptr;
        MenuItemIndex menuItemIndex = 0;
    } menu;
};
enum : UInt32 { kHICommandFromMenu = 1 };
// Delivers a kEventCommandProcess event for the command to the focus now; answers its result.
TOOLBOX_API OSStatus ProcessHICommand(const HICommand* command);

// ---- Mouse tracking ----

// True while the mouse button is held. Each call first takes the mouse events that came
// (waiting up to one tick for them, so a headless input script moves on by a tick): a
// release among them answers false and is taken out of the queue. A script that runs out
// while the button is held stops the program with a message, as every wait does.
TOOLBOX_API Boolean WaitMouseUp();
// Waits until the mouse moves more than 2 pixels on either axis away from initialGlobal
// (true) or the button is released (false, the release taken out of the queue).
TOOLBOX_API Boolean WaitMouseMoved(Point initialGlobal);

enum : MouseTrackingResult {
    kMouseTrackingMouseDown = 1,
    kMouseTrackingMouseUp = 2,
    kMouseTrackingMouseExited = 3,
    kMouseTrackingMouseEntered = 4,
    kMouseTrackingMouseDragged = 5,
    kMouseTrackingKeyModifiersChanged = 6,
    kMouseTrackingUserCancelled = 7,
    kMouseTrackingTimedOut = 8,
    kMouseTrackingMouseMoved = 9
};
// Waits up to timeout for the mouse to move, be released or pressed (timers fire meanwhile):
// 5 dragged (or 9 moved with the button up), 2 released, 1 pressed, 8 when the time ran out.
// The point is in the port's local coordinates (the current port when port is null).
TOOLBOX_API OSStatus TrackMouseLocationWithOptions(GrafPtr port, OptionBits options, EventTimeout timeout,
                                                   Point* where, UInt32* modifiers,
                                                   MouseTrackingResult* result);
// The same without a time-out.
TOOLBOX_API OSStatus TrackMouseLocation(GrafPtr port, Point* where, MouseTrackingResult* result);
