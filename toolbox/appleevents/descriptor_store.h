// Apple Event Manager internals: the body behind every descriptor, the registry of live
// bodies, coercion, and the dispatch steps shared by sending and processing.
#pragma once

#include <toolbox/appleevents.h>

#include <optional>
#include <vector>

namespace toolbox::appleevents {

enum class Shape { Plain, List, Record, Event };

struct Entry;

// The attributes only an Apple Event has.
struct EventAttributes {
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    DescType addressType = typeNull;
    std::vector<unsigned char> address; // the target's plain data
    AEReturnID returnID = 0;
    AETransactionID transactionID = 0;
};

// A descriptor's value: its type and shape-dependent contents. Copying it copies all.
struct Descriptor {
    DescType type = typeNull;
    Shape shape = Shape::Plain;
    std::vector<unsigned char> bytes;     // Plain: the data
    std::vector<Entry> entries;           // List: items (keyword typeWildCard); Record, Event: by keyword
    std::optional<EventAttributes> event; // Event only
};

// One item of a list, record or event; read marks a parameter an event's handler got.
struct Entry {
    AEKeyword keyword = typeWildCard;
    Descriptor value;
    bool read = false;
};

// The value behind a descriptor: null for a null descriptor (typeNull without a body),
// errAENotAEDesc for a body that is not live, paramErr for a null pointer. The value's type
// is set from desc->descriptorType, which callers may have changed.
OSErr BodyOf(const AEDesc* desc, Descriptor*& body);
// A copy of the value behind a descriptor (a null descriptor gives a typeNull value).
OSErr ValueOf(const AEDesc* desc, Descriptor& value);
// The value behind a list, record or event that a call changes; errAEWrongDataType for
// a plain or null descriptor.
OSErr ContainerOf(const AEDesc* desc, Descriptor*& body);
// Makes result a new descriptor holding value.
OSErr Adopt(Descriptor value, AEDesc* result);
// The value coerced to toType, or the failure.
OSErr Coerce(const Descriptor& value, DescType toType, Descriptor& result);
// Coerces value to desiredType and copies its plain data out as the Ptr calls do: at most
// maxSize bytes to data, the whole size to actualSize, the type to typeCode (each optional).
OSErr CopyOut(const Descriptor& value, DescType desiredType, DescType* typeCode, void* data, Size maxSize,
              Size* actualSize);
// A plain value of type holding size bytes at data; paramErr for a negative size or
// missing data.
OSErr MakePlain(DescType type, const void* data, Size size, Descriptor& value);
// The entry of keyword in a record or event, or null.
Entry* FindKeyed(Descriptor& container, AEKeyword keyword);
// Puts value under keyword, replacing an entry of that keyword.
void PutKeyed(Descriptor& container, AEKeyword keyword, Descriptor value);
// Marks every parameter of an event unread, as its receiver gets it.
void MarkAllUnread(Descriptor& event);

// The process an event is addressed to; errAEUnknownAddressType for another address.
OSErr TargetOf(const Descriptor& event, processes::KnownProcess& target);

// Runs this process's handler for the event: its result, or errAEEventNotHandled.
OSErr DispatchToThisProcess(const AppleEvent* event, AppleEvent* reply);
// Runs the Finder stand-in's handler for the event.
OSErr DispatchToFinder(const AppleEvent* event, AppleEvent* reply);
// Queues a copy of the event for this process and calls the posted hook.
OSErr QueueForThisProcess(const Descriptor& event);

} // namespace toolbox::appleevents
