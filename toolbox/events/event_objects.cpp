// Event objects: making, retaining and releasing them, and their typed parameters
// with the integer conversions that GetEventParameter allows.
#include "events/event_object.h"

#include <toolbox/clock.h>
#include <toolbox/controls.h>

#include <limits>
#include <optional>

namespace {

// Integer parameter types and whether they are signed, with their byte width.
struct IntegerType {
    EventParamType type;
    std::size_t size;
    bool isSigned;
};

constexpr IntegerType kIntegerTypes[] = {{typeUInt32, 4, false},           {typeSInt32, 4, true},
                                         {typeUInt16, 2, false},           {typeSInt16, 2, true},
                                         {typeMouseButton, 2, false},      {typeWindowRegionCode, 2, false},
                                         {typeWindowDefPartCode, 2, true}, {typeWindowPartCode, 2, true},
                                         {typeControlPartCode, 2, true}};

const IntegerType* FindIntegerType(EventParamType type) {
    for (const IntegerType& entry : kIntegerTypes)
        if (entry.type == type) return &entry;
    return nullptr;
}

// The value stored in an integer parameter, widened; nothing for a malformed one.
std::optional<SInt64> ReadInteger(const IntegerType& type, const std::vector<unsigned char>& bytes) {
    if (bytes.size() != type.size) return std::nullopt;
    if (type.size == 4) {
        UInt32 value;
        std::memcpy(&value, bytes.data(), 4);
        return type.isSigned ? SInt64(SInt32(value)) : SInt64(value);
    }
    UInt16 value;
    std::memcpy(&value, bytes.data(), 2);
    return type.isSigned ? SInt64(SInt16(value)) : SInt64(value);
}

// Writes value as the integer type into out; false when it does not fit.
bool WriteInteger(const IntegerType& type, SInt64 value, std::vector<unsigned char>& out) {
    SInt64 low = type.isSigned ? -(SInt64(1) << (type.size * 8 - 1)) : 0;
    SInt64 high = type.isSigned ? (SInt64(1) << (type.size * 8 - 1)) - 1 : (SInt64(1) << (type.size * 8)) - 1;
    if (value < low || value > high) return false;
    out.resize(type.size);
    if (type.size == 4) {
        UInt32 narrow = static_cast<UInt32>(value);
        std::memcpy(out.data(), &narrow, 4);
    } else {
        UInt16 narrow = static_cast<UInt16>(value);
        std::memcpy(out.data(), &narrow, 2);
    }
    return true;
}

} // namespace

namespace toolbox::events {

// A new event stamped with the current time.
EventHolder MakeEvent(EventClass eventClass, UInt32 kind) {
    EventRef event = nullptr;
    CreateEvent(nullptr, eventClass, kind, 0, 0, &event);
    return EventHolder(event);
}

} // namespace toolbox::events

// Makes an event with one reference.
OSStatus CreateEvent(const void*, EventClass eventClass, UInt32 kind, EventTime when, EventAttributes,
                     EventRef* event) {
    if (event == nullptr) return paramErr;
    EventRef made = new EventObject;
    made->eventClass = eventClass;
    made->kind = kind;
    made->time = when != 0 ? when : GetCurrentEventTime();
    *event = made;
    return noErr;
}

// One more reference.
EventRef RetainEvent(EventRef event) {
    if (event != nullptr) event->references.fetch_add(1, std::memory_order_relaxed);
    return event;
}

// One reference fewer; the last frees the event.
void ReleaseEvent(EventRef event) {
    if (event != nullptr && event->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete event;
}

UInt32 GetEventRetainCount(EventRef event) {
    return event == nullptr ? 0 : event->references.load(std::memory_order_relaxed);
}

EventClass GetEventClass(EventRef event) {
    return event == nullptr ? 0 : event->eventClass;
}

UInt32 GetEventKind(EventRef event) {
    return event == nullptr ? 0 : event->kind;
}

EventTime GetEventTime(EventRef event) {
    return event == nullptr ? 0 : event->time;
}

// Seconds on the toolbox clock.
EventTime GetCurrentEventTime() {
    return static_cast<double>(MicrosecondsNow()) / 1e6;
}

// Stores a copy of the bytes under the name.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, std::size_t size,
                           const void* data) {
    if (event == nullptr || (data == nullptr && size != 0)) return paramErr;
    EventObject::Parameter& parameter = event->parameters[name];
    parameter.type = type;
    const auto* first = static_cast<const unsigned char*>(data);
    parameter.bytes.assign(first, first + size);
    return noErr;
}

// Copies the parameter out as desiredType, converting between integer widths when the value fits.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* actualType, std::size_t bufferSize, std::size_t* actualSize,
                           void* data) {
    if (event == nullptr) return paramErr;
    auto found = event->parameters.find(name);
    if (found == event->parameters.end()) return eventParameterNotFoundErr;
    const EventObject::Parameter& parameter = found->second;
    std::vector<unsigned char> converted;
    const std::vector<unsigned char>* bytes = &parameter.bytes;
    EventParamType type = parameter.type;
    if (desiredType != typeWildCard && desiredType != parameter.type) {
        const IntegerType* from = FindIntegerType(parameter.type);
        const IntegerType* to = FindIntegerType(desiredType);
        if (from == nullptr || to == nullptr) return errAECoercionFail;
        std::optional<SInt64> value = ReadInteger(*from, parameter.bytes);
        if (!value || !WriteInteger(*to, *value, converted)) return errAECoercionFail;
        bytes = &converted;
        type = desiredType;
    }
    if (actualType != nullptr) *actualType = type;
    if (actualSize != nullptr) *actualSize = bytes->size();
    if (data != nullptr) std::memcpy(data, bytes->data(), std::min(bufferSize, bytes->size()));
    return noErr;
}
