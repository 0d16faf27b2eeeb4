// Carbon events: typed parameters, the handler chain from a window to the application and
// its standard handlers, CallNextEventHandler, removal and exceptions during dispatch,
// nested loops and quitting, synchronous commands and key routing.
#include "event_support.h"

#include <toolbox/clock.h>

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <stdexcept>
#include <string>

using namespace test;
using toolbox::events::InputScript;

namespace {

// Checks dispatch by letting small lambda handlers record their calls, mostly as letters in a
// string, and comparing the record with the expected order. Events enter in two ways: some tests
// build one and send it straight to a target, with no loop running, while others let an
// InputScript and ScopedTimers feed a running loop. Time in the loop tests is the script's own, so
// Now() tells exactly when a loop returned. Handlers and timers capture locals by reference, so
// those locals are declared first and outlive them.
class CarbonEvents : public EventTest {};

constexpr EventClass kTestClass = MakeFourCharCode("test");

// A new event of the test class; released at the end of the scope.
struct TestEvent {
    EventRef event = nullptr;
    // The default kind 1 is the one kTestKind lists, so a plain TestEvent reaches the handlers
    // installed with it.
    explicit TestEvent(UInt32 kind = 1) { CreateEvent(nullptr, kTestClass, kind, 0, 0, &event); }
    ~TestEvent() { ReleaseEvent(event); }
};

const std::vector<EventTypeSpec> kTestKind{{kTestClass, 1}};

} // namespace

// Parameters come back as stored, or converted between integer widths when the value fits.
TEST_F(CarbonEvents, ParametersConvertOnlyWhatFits) {
    TestEvent test;
    // The two values straddle the SInt16 limit of 32767: 5 survives the narrowing, 70000 must be
    // refused rather than cut short.
    UInt32 small = 5, large = 70000;
    ASSERT_EQ(SetEventParameter(test.event, MakeFourCharCode("smal"), typeUInt32, sizeof small, &small),
              noErr);
    ASSERT_EQ(SetEventParameter(test.event, MakeFourCharCode("larg"), typeUInt32, sizeof large, &large),
              noErr);
    SInt16 narrow = 0;
    EXPECT_EQ(GetEventParameter(test.event, MakeFourCharCode("smal"), typeSInt16, nullptr, sizeof narrow,
                                nullptr, &narrow),
              noErr);
    EXPECT_EQ(narrow, 5);
    EXPECT_EQ(GetEventParameter(test.event, MakeFourCharCode("larg"), typeSInt16, nullptr, sizeof narrow,
                                nullptr, &narrow),
              errAECoercionFail);
    // A missing parameter has its own error, so a caller can tell it from one that is present but
    // cannot be converted.
    EXPECT_EQ(
        GetEventParameter(test.event, MakeFourCharCode("none"), typeUInt32, nullptr, 4, nullptr, &small),
        eventParameterNotFoundErr);
    // Point stores v before h, so this is v 3 and h 4, and read.h below must be 4.
    Point point{3, 4};
    SetEventParameter(test.event, kEventParamMouseLocation, typeQDPoint, sizeof point, &point);
    EventParamType actual = 0;
    std::size_t size = 0;
    Point read;
    // The wildcard accepts whatever type is stored; actual and size then tell the caller what it
    // received.
    EXPECT_EQ(GetEventParameter(test.event, kEventParamMouseLocation, typeWildCard, &actual, sizeof read,
                                &size, &read),
              noErr);
    EXPECT_EQ(actual, typeQDPoint);
    EXPECT_EQ(size, sizeof(Point));
    EXPECT_EQ(read.h, 4);
    // A Point is as wide as a UInt32, yet the request fails: the stored type decides what
    // converts, not the byte count.
    EXPECT_EQ(
        GetEventParameter(test.event, kEventParamMouseLocation, typeUInt32, nullptr, 4, nullptr, &small),
        errAECoercionFail);
    // Creation gave the first reference and this adds a second, which the next line gives back so
    // that TestEvent's destructor releases the last one.
    EXPECT_EQ(GetEventRetainCount(RetainEvent(test.event)), 2u);
    ReleaseEvent(test.event);
}

// Handlers run newest first, the window's before the application's; eventNotHandledErr passes on.
TEST_F(CarbonEvents, ChainFromWindowToApplication) {
    struct Case {
        const char* name;
        // What each of the three handlers answers; calls and result are what the dispatch must
        // then show.
        OSStatus older, newer, application;
        std::string calls;
        OSStatus result;
    };
    // Any answer but eventNotHandledErr ends the chain, error codes included. In "older handles" N
    // passes, O answers 7, A is never reached, so the calls are "NO" and the sender gets 7.
    const Case cases[] = {
        {"all pass", eventNotHandledErr, eventNotHandledErr, eventNotHandledErr, "NOA", eventNotHandledErr},
        {"newest handles", eventNotHandledErr, noErr, noErr, "N", noErr},
        {"older handles", 7, eventNotHandledErr, noErr, "NO", 7},
        {"application handles", eventNotHandledErr, eventNotHandledErr, 9, "NOA", 9},
    };
    OwnedWindow window = MakeWindow(Rect{50, 50, 100, 100});
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::string calls;
        // Installation order matters here: older must go in before newer for N to run first. The
        // application's handler is installed before both and still runs last, because its target
        // comes after the window's.
        ScopedHandler application(GetApplicationEventTarget(), kTestKind, [&](auto, auto) {
            calls += 'A';
            return entry.application;
        });
        ScopedHandler older(GetWindowEventTarget(window.get()), kTestKind, [&](auto, auto) {
            calls += 'O';
            return entry.older;
        });
        ScopedHandler newer(GetWindowEventTarget(window.get()), kTestKind, [&](auto, auto) {
            calls += 'N';
            return entry.newer;
        });
        TestEvent test;
        EXPECT_EQ(SendEventToEventTarget(test.event, GetWindowEventTarget(window.get())), entry.result);
        EXPECT_EQ(calls, entry.calls);
    }
}

// CallNextEventHandler runs the rest at once; the dispatch then ends with the caller's answer.
TEST_F(CarbonEvents, CallNextEventHandlerRunsTheRest) {
    OwnedWindow window = MakeWindow(Rect{50, 50, 100, 100});
    std::string calls;
    OSStatus restAnswered = 0;
    // 11 is an answer nothing else in this test gives, so finding it in restAnswered proves where
    // it came from.
    ScopedHandler application(GetApplicationEventTarget(), kTestKind, [&](auto, auto) {
        calls += 'A';
        return 11;
    });
    ScopedHandler first(GetWindowEventTarget(window.get()), kTestKind,
                        [&](EventHandlerCallRef call, EventRef event) {
                            calls += '<';
                            restAnswered = CallNextEventHandler(call, event);
                            calls += '>';
                            // The rest of the chain has already run inside the call, so passing on
                            // here must not run A again. The 11 is dropped and the sender gets
                            // eventNotHandledErr.
                            return eventNotHandledErr;
                        });
    TestEvent test;
    EXPECT_EQ(SendEventToEventTarget(test.event, GetWindowEventTarget(window.get())), eventNotHandledErr);
    EXPECT_EQ(calls, "<A>") << "the application's handler runs once, inside the call";
    EXPECT_EQ(restAnswered, 11);
}

// The chain ends in the window's standard handler, which answers a hit test from the frame.
TEST_F(CarbonEvents, ChainEndsInTheStandardHandler) {
    // The standard handler attribute puts the toolbox's own handler at the end of the chain, and
    // the close box attribute gives the frame the part that is hit below.
    OwnedWindow window = MakeWindow(Rect{100, 100, 200, 300}, kDocumentWindowClass,
                                    kWindowStandardHandlerAttribute | kWindowCloseBoxAttribute);
    OSStatus passedOn = 0;
    ScopedHandler handler(GetWindowEventTarget(window.get()), WindowKinds({kEventWindowHitTest}),
                          [&](EventHandlerCallRef call, EventRef event) {
                              passedOn = CallNextEventHandler(call, event);
                              // Returning the inner answer makes the standard handler's noErr the
                              // result of the whole dispatch.
                              return passedOn;
                          });
    EventRef hitTest = nullptr;
    CreateEvent(nullptr, kEventClassWindow, kEventWindowHitTest, 0, 0, &hitTest);
    Point inCloseBox = At(110, 85); // the close box: h 108 to 122, v 82 to 96
    // The event carries data both ways: the location goes in as a parameter, and the handler
    // writes the part it found back into the same event.
    SetEventParameter(hitTest, kEventParamMouseLocation, typeQDPoint, sizeof inCloseBox, &inCloseBox);
    EXPECT_EQ(SendEventToEventTarget(hitTest, GetWindowEventTarget(window.get())), noErr);
    EXPECT_EQ(passedOn, noErr);
    // Starting from wNoHit makes the check fail if no part was written.
    WindowDefPartCode part = wNoHit;
    GetEventParameter(hitTest, kEventParamWindowDefPart, typeWindowDefPartCode, nullptr, sizeof part, nullptr,
                      &part);
    EXPECT_EQ(part, wInGoAway);
    ReleaseEvent(hitTest);
}

// A handler removed by an earlier one in the same dispatch is not called.
TEST_F(CarbonEvents, RemovalDuringDispatch) {
    std::string calls;
    // Held by pointer so that the other handler can destroy it in mid-dispatch. It has to be
    // installed first, since the newest handler runs first and the remover must come before its
    // victim.
    auto later = std::make_unique<ScopedHandler>(GetApplicationEventTarget(), kTestKind, [&](auto, auto) {
        calls += 'L';
        return noErr;
    });
    ScopedHandler earlier(GetApplicationEventTarget(), kTestKind, [&](auto, auto) {
        calls += 'E';
        later.reset();
        // Passing on makes the dispatch look for another handler, which is the moment a stale
        // entry for L would be called.
        return eventNotHandledErr;
    });
    TestEvent test;
    EXPECT_EQ(SendEventToEventTarget(test.event, GetApplicationEventTarget()), eventNotHandledErr);
    EXPECT_EQ(calls, "E");
}

// An exception from a handler unwinds through the dispatch, which is whole again afterwards.
TEST_F(CarbonEvents, ExceptionsUnwindThroughDispatch) {
    int calls = 0;
    // Throws on the first call only, so the same handler can show that a second dispatch works.
    ScopedHandler thrower(GetApplicationEventTarget(), kTestKind, [&](auto, EventRef event) -> OSStatus {
        ++calls;
        EXPECT_EQ(GetCurrentEvent(), event);
        if (calls == 1) throw std::runtime_error("from a handler");
        return noErr;
    });
    TestEvent test;
    EXPECT_THROW(SendEventToEventTarget(test.event, GetApplicationEventTarget()), std::runtime_error);
    // The current event must be reset while the exception unwinds, not just on a normal return.
    EXPECT_EQ(GetCurrentEvent(), nullptr);
    EXPECT_EQ(SendEventToEventTarget(test.event, GetApplicationEventTarget()), noErr);
    EXPECT_EQ(calls, 2);
}

// Quit ends the innermost loop; a quit asked while no loop runs ends the next one at once.
TEST_F(CarbonEvents, NestedLoopsAndQuit) {
    InputScript script;
    script.EndAt(1);
    std::string order;
    // Timeline: at 0.1 nest opens the inner loop, at 0.2 quitInner fires inside it and ends it,
    // nest then adds ")", and at 0.3 quitOuter ends the outer loop. Timers set outside the inner
    // loop must therefore still fire within it.
    ScopedTimer quitInner(0.2, 0, [&] {
        order += "q";
        QuitApplicationEventLoop();
    });
    ScopedTimer quitOuter(0.3, 0, [&] {
        order += "Q";
        QuitApplicationEventLoop();
    });
    ScopedTimer nest(0.1, 0, [&] {
        order += "(";
        RunApplicationEventLoop();
        order += ")";
    });
    RunApplicationEventLoop();
    EXPECT_EQ(order, "(q)Q");
    EXPECT_DOUBLE_EQ(script.Now(), 0.3);

    QuitApplicationEventLoop();
    RunApplicationEventLoop(); // returns at once: waiting would pass the script's end
    EXPECT_DOUBLE_EQ(script.Now(), 0.3);
    // The pending quit was used up by the loop before, so this one runs its full 0.2 seconds, from
    // 0.3 to 0.5, and reports a timeout.
    EXPECT_EQ(RunCurrentEventLoop(0.2), eventLoopTimedOutErr);
    EXPECT_DOUBLE_EQ(script.Now(), 0.5);
}

// ProcessHICommand delivers the command to the application's handlers before it returns; the
// standard handler ends the loop on 'quit'.
TEST_F(CarbonEvents, CommandsAreSynchronous) {
    InputScript script;
    script.EndAt(1);
    HICommand seen;
    bool handled = false;
    ScopedHandler commands(GetApplicationEventTarget(), {{kEventClassCommand, kEventCommandProcess}},
                           [&](auto, EventRef event) -> OSStatus {
                               GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr,
                                                 sizeof seen, nullptr, &seen);
                               // Quit is passed on so that the standard handler can end the loop;
                               // answering noErr here would keep it running.
                               if (seen.commandID == MakeFourCharCode("quit")) return eventNotHandledErr;
                               handled = true;
                               return noErr;
                           });
    HICommand open;
    open.commandID = MakeFourCharCode("open");
    // A made-up pointer is enough, as the test only compares its value to see that the menu fields
    // travel with the command.
    open.menu.menuRef = reinterpret_cast<MenuRef>(0x1234);
    open.menu.menuItemIndex = 3;
    EXPECT_EQ(ProcessHICommand(&open), noErr);
    // No loop has run yet, so the handler can only have been called from within ProcessHICommand.
    EXPECT_TRUE(handled);
    EXPECT_EQ(seen.commandID, open.commandID);
    EXPECT_EQ(seen.menu.menuRef, open.menu.menuRef);
    EXPECT_EQ(seen.menu.menuItemIndex, 3);

    ScopedTimer quit(0.25, 0, [] {
        HICommand command;
        command.commandID = MakeFourCharCode("quit");
        ProcessHICommand(&command);
    });
    RunApplicationEventLoop();
    EXPECT_DOUBLE_EQ(script.Now(), 0.25);
}

// Keys go to the active window, then the application, with their Mac key code and modifiers.
TEST_F(CarbonEvents, KeysReachTheFocusMapped) {
    InputScript script;
    script.TypeKey(0.1, SDL_SCANCODE_K, KMOD_LCTRL).EndAt(1);
    OwnedWindow window = MakeWindow(Rect{50, 50, 100, 100});
    // Showing the window makes it active, which is what puts it first on the route of the key.
    ShowWindow(window.get());
    std::string route;
    UInt32 modifiers = 0, keyCode = 0;
    ScopedHandler windowKeys(GetWindowEventTarget(window.get()), {{kEventClassKeyboard, kEventRawKeyDown}},
                             [&](auto, auto) {
                                 route += 'W';
                                 return eventNotHandledErr;
                             });
    ScopedHandler applicationKeys(
        GetApplicationEventTarget(), {{kEventClassKeyboard, kEventRawKeyDown}},
        [&](auto, EventRef event) -> OSStatus {
            route += 'A';
            GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, 4, nullptr, &modifiers);
            GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, 4, nullptr, &keyCode);
            return noErr;
        });
    ScopedTimer stop(0.5, 0, [] { QuitApplicationEventLoop(); });
    RunApplicationEventLoop();
    EXPECT_EQ(route, "WA") << "Ctrl+K once, through the window to the application";
    // Compared whole, not masked: Ctrl must arrive as the Command bit alone, with no control bit
    // beside it.
    EXPECT_EQ(modifiers, UInt32(cmdKey));
    // This is the Mac virtual key code of K, which differs from the SDL scancode the script was
    // given.
    EXPECT_EQ(keyCode, 0x28u);
}

// ReceiveNextEvent waits for the types asked for and leaves the others queued.
TEST_F(CarbonEvents, ReceiveNextEventTakesWhatItAsksFor) {
    InputScript script;
    script.TypeKey(0.1, SDL_SCANCODE_A).PressMouse(0.2, At(9, 9)).EndAt(1);
    const EventTypeSpec press{kEventClassMouse, kEventMouseDown};
    EventRef event = nullptr;
    // The flag true takes the event off the queue and leaves the caller a reference to release.
    // The key at 0.1 does not end the wait, so the clock stands at 0.2 afterwards.
    ASSERT_EQ(ReceiveNextEvent(1, &press, 1.0, true, &event), noErr);
    EXPECT_DOUBLE_EQ(script.Now(), 0.2);
    EXPECT_EQ(GetEventKind(event), kEventMouseDown);
    UInt32 clicks = 0;
    GetEventParameter(event, kEventParamClickCount, typeUInt32, nullptr, 4, nullptr, &clicks);
    EXPECT_EQ(clicks, 1u);
    ReleaseEvent(event);
    const EventTypeSpec key{kEventClassKeyboard, kEventRawKeyDown};
    // With a timeout of 0 this succeeds only if the key down is already queued.
    ASSERT_EQ(ReceiveNextEvent(1, &key, 0, true, &event), noErr) << "the key stayed queued";
    ReleaseEvent(event);
    // The single press is gone, so the wait runs out: 0.2 plus 0.1 gives 0.3, the zero timeout
    // before having added nothing.
    EXPECT_EQ(ReceiveNextEvent(1, &press, 0.1, true, &event), eventLoopTimedOutErr);
    EXPECT_NEAR(script.Now(), 0.3, 1e-9);
}
