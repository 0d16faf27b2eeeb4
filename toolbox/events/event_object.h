// The record behind an EventRef and typed helpers to read and write its parameters.
#pragma once

#include <toolbox/carbon_events.h>

#include <atomic>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

// One Carbon event: class, kind, time and its parameters (type code and bytes each).
struct EventObject {
    struct Parameter {
        EventParamType type = 0;
        std::vector<unsigned char> bytes; // the value in the machine's byte order
    };

    std::atomic<UInt32> references{1}; // RetainEvent/ReleaseEvent; freed at 0
    EventClass eventClass = 0;
    UInt32 kind = 0;
    EventTime time = 0;                             // seconds on the toolbox clock
    WindowRecord* target = nullptr;                 // window events: the window they go to, else null
    std::map<EventParamName, Parameter> parameters; // only touched by the thread holding the event
};

namespace toolbox::events {

// Owns one reference to an event; releases it at the end of the scope.
class EventHolder {
  public:
    EventHolder() = default;
    explicit EventHolder(EventRef event) : event(event) {}
    ~EventHolder() { ReleaseEvent(event); }
    EventHolder(EventHolder&& other) noexcept : event(other.event) { other.event = nullptr; }
    EventHolder& operator=(EventHolder&& other) noexcept {
        std::swap(event, other.event);
        return *this;
    }
    EventHolder(const EventHolder&) = delete;
    EventHolder& operator=(const EventHolder&) = delete;
    EventRef get() const { return event; }
    EventRef release() { return std::exchange(event, nullptr); }
    explicit operator bool() const { return event != nullptr; }

  private:
    EventRef event = nullptr;
};

// A new event of class and kind at the current time (never fails short of memory exhaustion).
EventHolder MakeEvent(EventClass eventClass, UInt32 kind);

// Stores a value of trivially copyable type as the parameter.
template <typename Value>
void SetParameter(EventRef event, EventParamName name, EventParamType type, const Value& value) {
    SetEventParameter(event, name, type, sizeof(Value), &value);
}

// Reads a parameter as the type into value; false (value untouched) when it cannot.
template <typename Value>
bool GetParameter(EventRef event, EventParamName name, EventParamType type, Value& value) {
    return GetEventParameter(event, name, type, nullptr, sizeof(Value), nullptr, &value) == noErr;
}

// True when the event is of the class and kind.
inline bool IsEvent(EventRef event, EventClass eventClass, UInt32 kind) {
    return event != nullptr && event->eventClass == eventClass && event->kind == kind;
}

} // namespace toolbox::events
