// Helpers of the event tests: handlers and timers that run a lambda and are removed at the
// end of their scope, a record of the events a handler saw, and the headless set-up.
#pragma once

#include "../windows/window_support.h"

#include <toolbox/carbon_events.h>
#include <toolbox/display.h>
#include <toolbox/events.h>
#include <toolbox/input_script.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace test {

// A handler on a target for the listed types, running body; removed at the end of the scope.
class ScopedHandler {
  public:
    using Body = std::function<OSStatus(EventHandlerCallRef, EventRef)>;
    ScopedHandler(EventTargetRef target, std::vector<EventTypeSpec> types, Body body)
        : body(std::move(body)) {
        EXPECT_EQ(InstallEventHandler(target, &ScopedHandler::Run, static_cast<UInt32>(types.size()),
                                      types.data(), this, &reference),
                  noErr);
    }
    ~ScopedHandler() { RemoveEventHandler(reference); }
    ScopedHandler(const ScopedHandler&) = delete;
    ScopedHandler& operator=(const ScopedHandler&) = delete;
    EventHandlerRef get() const { return reference; }

  private:
    static OSStatus Run(EventHandlerCallRef call, EventRef event, void* self) {
        return static_cast<ScopedHandler*>(self)->body(call, event);
    }
    Body body;
    EventHandlerRef reference = nullptr;
};

// An event-loop timer running body; removed at the end of the scope.
class ScopedTimer {
  public:
    ScopedTimer(EventTimerInterval delay, EventTimerInterval interval, std::function<void()> body)
        : body(std::move(body)) {
        EXPECT_EQ(
            InstallEventLoopTimer(GetMainEventLoop(), delay, interval, &ScopedTimer::Fire, this, &timer),
            noErr);
    }
    ~ScopedTimer() { RemoveEventLoopTimer(timer); }
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;
    EventLoopTimerRef get() const { return timer; }

  private:
    static void Fire(EventLoopTimerRef, void* self) { static_cast<ScopedTimer*>(self)->body(); }
    std::function<void()> body;
    EventLoopTimerRef timer = nullptr;
};

// The class and kind of an event, for comparing what handlers saw.
struct Seen {
    EventClass eventClass;
    UInt32 kind;
    bool operator==(const Seen&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "('" << char(seen.eventClass >> 24) << char(seen.eventClass >> 16)
               << char(seen.eventClass >> 8) << char(seen.eventClass) << "', " << seen.kind << ")";
}
inline Seen SeenOf(EventRef event) {
    return Seen{GetEventClass(event), GetEventKind(event)};
}

// Window event types, for handlers that watch windows.
inline std::vector<EventTypeSpec> WindowKinds(std::initializer_list<UInt32> kinds) {
    std::vector<EventTypeSpec> types;
    for (UInt32 kind : kinds)
        types.push_back(EventTypeSpec{kEventClassWindow, kind});
    return types;
}

// The headless backend, an empty queue and no key held at the start of each test.
class EventTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(toolbox::display::UseBackend(toolbox::display::BackendKind::Headless), noErr);
        FlushEventQueue(GetMainEventQueue());
        toolbox::events::ClearKeyMap();
    }
    void TearDown() override { FlushEventQueue(GetMainEventQueue()); }
};

// Runs the application loop until the given time (virtual under an input script).
inline void RunUntil(double seconds) {
    ScopedTimer stop(seconds, 0, [] { QuitApplicationEventLoop(); });
    RunApplicationEventLoop();
}

// A point from its h and v (the order points are read in).
inline Point At(SInt16 h, SInt16 v) {
    return Point{v, h};
}

} // namespace test
