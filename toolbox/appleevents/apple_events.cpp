// Apple Events: making them, their attributes, the missed-keyword check and the target.
#include "appleevents/descriptor_store.h"

#include <atomic>
#include <cstring>

namespace toolbox::appleevents {

namespace {

// Return IDs handed out for kAutoGenerateReturnID: 1 to 32767, then again from 1.
std::atomic<UInt32> returnIDCount{0};

// The remainder runs from 0 to 32766, so adding 1 keeps 0 and negatives out: a count of 32766
// gives 32767 and the next count, 32767, gives 1. The atomic add gives concurrent callers
// different counts.
AEReturnID NextReturnID() {
    return static_cast<AEReturnID>(returnIDCount.fetch_add(1) % 32767 + 1);
}

// The value of an attribute of an event, or errAEDescNotFound.
OSErr AttributeValue(const Descriptor& event, AEKeyword keyword, Descriptor& value) {
    // The optional is dereferenced unchecked, so event must have Shape::Event; EventAttribute
    // tests that before calling.
    const EventAttributes& attributes = *event.event;
    switch (keyword) {
    case keyEventClassAttr:
        return MakePlain(typeType, &attributes.eventClass, sizeof attributes.eventClass, value);
    case keyEventIDAttr:
        return MakePlain(typeType, &attributes.eventID, sizeof attributes.eventID, value);
    case keyAddressAttr:
        // The address keeps the type of the target it was copied from, so this attribute's type
        // can differ between events.
        return MakePlain(attributes.addressType, attributes.address.data(),
                         static_cast<Size>(attributes.address.size()), value);
    case keyReturnIDAttr:
        return MakePlain(typeSInt16, &attributes.returnID, sizeof attributes.returnID, value);
    case keyTransactionIDAttr:
        return MakePlain(typeSInt32, &attributes.transactionID, sizeof attributes.transactionID, value);
    case keyMissedKeywordAttr:
        // Worked out at each request, not stored: the first entry still unread, in entry order.
        // With A read and B and C unread, the value is B's keyword; with all read, there is no
        // such attribute.
        for (const Entry& entry : event.entries)
            if (!entry.read) return MakePlain(typeKeyword, &entry.keyword, sizeof entry.keyword, value);
        return errAEDescNotFound;
    default:
        return errAEDescNotFound;
    }
}

// The value of an attribute of a descriptor that must be an Apple Event.
OSErr EventAttribute(const AppleEvent* event, AEKeyword keyword, Descriptor& value) {
    Descriptor* body = nullptr;
    if (OSErr status = BodyOf(event, body); status != noErr) return status;
    // A null descriptor gives noErr with a null body, so the pointer needs its own test before the
    // shape is read.
    if (body == nullptr || body->shape != Shape::Event) return errAENotAppleEvent;
    return AttributeValue(*body, keyword, value);
}

} // namespace

// The process an event's 'psn ' address names.
OSErr TargetOf(const Descriptor& event, processes::KnownProcess& target) {
    // The size is checked with the type because the memcpy below reads exactly sizeof process
    // bytes. An event made with a null descriptor as target has a typeNull address and is refused
    // here.
    const EventAttributes& attributes = *event.event;
    ProcessSerialNumber process;
    if (attributes.addressType != typeProcessSerialNumber || attributes.address.size() != sizeof process)
        return errAEUnknownAddressType;
    std::memcpy(&process, attributes.address.data(), sizeof process);
    target = processes::Identify(process);
    return noErr;
}

} // namespace toolbox::appleevents

using namespace toolbox::appleevents;

AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr handler) {
    return handler;
}

void DisposeAEEventHandlerUPP(AEEventHandlerUPP) {}

// An Apple Event with no parameters, addressed to a copy of target.
OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result) {
    if (result == nullptr) return paramErr;
    AEInitializeDesc(result);
    Descriptor address;
    if (OSErr status = ValueOf(target, address); status != noErr) return status;
    // A list, record or event cannot serve as an address; a null descriptor passes, as a Plain
    // value of typeNull with no data.
    if (address.shape != Shape::Plain) return errAEWrongDataType;
    Descriptor event;
    event.type = typeAppleEvent;
    event.shape = Shape::Event;
    // The bytes can be moved because ValueOf made a private copy; target stays the caller's to
    // dispose.
    event.event = EventAttributes{eventClass,
                                  eventID,
                                  address.type,
                                  std::move(address.bytes),
                                  returnID == kAutoGenerateReturnID ? NextReturnID() : returnID,
                                  transactionID};
    return Adopt(std::move(event), result);
}

// An attribute's data.
OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* typeCode,
                        void* data, Size maxSize, Size* actualSize) {
    Descriptor value;
    if (OSErr status = EventAttribute(event, keyword, value); status != noErr) return status;
    return CopyOut(value, desiredType, typeCode, data, maxSize, actualSize);
}

// An attribute as a new descriptor.
OSErr AEGetAttributeDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result) {
    if (result == nullptr) return paramErr;
    // Nulled first, so that a failure in either step below leaves result with no body to dispose.
    AEInitializeDesc(result);
    Descriptor value, coerced;
    if (OSErr status = EventAttribute(event, keyword, value); status != noErr) return status;
    if (OSErr status = Coerce(value, desiredType, coerced); status != noErr) return status;
    return Adopt(std::move(coerced), result);
}
