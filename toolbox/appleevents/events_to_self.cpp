// Making and sending the Apple Events this process sends itself, and the display
// configuration notice (the launch and quit events: launch_and_quit_events.cpp).
#include "appleevents/events_to_self.h"

#include <toolbox/owned.h>

#include "appleevents/descriptor_store.h"

namespace toolbox::appleevents {

// Builds Apple Events addressed to the current process and sends them. The makers answer a status
// and fill an event that the caller owns; SendToSelf takes both, sends the event if it was made
// and then disposes of it. The display notice adds its parameter through KeepOnSuccess, so a
// failure there hands back no live event.
OSErr MakeEventToSelf(AEEventID eventID, AppleEvent* event) {
    ProcessSerialNumber self{0, kCurrentProcess};
    OwnedAEDesc address;
    if (OSErr status = AECreateDesc(typeProcessSerialNumber, &self, sizeof self, address.get());
        status != noErr)
        return status;
    return AECreateAppleEvent(kCoreEventClass, eventID, address.get(), kAutoGenerateReturnID,
                              kAnyTransactionID, event);
}

OSErr KeepOnSuccess(OSErr status, AppleEvent* event) {
    if (status != noErr) AEDisposeDesc(event);
    return status;
}

OSStatus SendToSelf(OSErr made, AppleEvent& event) {
    // Relies on a failed maker having left no body in event, since nothing is disposed on this
    // path.
    if (made != noErr) return made;
    OSErr sent = AESend(&event, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    // Disposed whether or not the send worked; the status answered is the send's.
    AEDisposeDesc(&event);
    return sent;
}

namespace {

// A record of one display's rectangle and flags.
OSErr PutDisplayState(AEDescList* list, const DisplayState& state) {
    OwnedAEDesc record;
    if (OSErr status = AECreateList(nullptr, 0, true, record.get()); status != noErr) return status;
    SInt16 flags = state.mainScreen ? kDeviceFlagMainScreen : 0;
    if (OSErr status =
            AEPutKeyPtr(record.get(), keyDeviceRect, typeQDRectangle, &state.bounds, sizeof state.bounds);
        status != noErr)
        return status;
    if (OSErr status = AEPutKeyPtr(record.get(), keyDeviceFlags, typeSInt16, &flags, sizeof flags);
        status != noErr)
        return status;
    // Index 0 appends, so call order fixes the positions: before becomes item 1 of the pair and
    // after item 2.
    return AEPutDesc(list, 0, record.get());
}

} // namespace

// 'cnfg' with a 'dspl' list: per change, a list of the record before and the record after.
OSErr MakeDisplayConfigurationEvent(std::span<const DisplayChange> changes, AppleEvent* event) {
    if (event == nullptr) return paramErr;
    AEInitializeDesc(event);
    OwnedAEDesc displays;
    if (OSErr status = AECreateList(nullptr, 0, false, displays.get()); status != noErr) return status;
    for (const DisplayChange& change : changes) {
        OwnedAEDesc pair;
        if (OSErr status = AECreateList(nullptr, 0, false, pair.get()); status != noErr) return status;
        if (OSErr status = PutDisplayState(pair.get(), change.before); status != noErr) return status;
        if (OSErr status = PutDisplayState(pair.get(), change.after); status != noErr) return status;
        if (OSErr status = AEPutDesc(displays.get(), 0, pair.get()); status != noErr) return status;
    }
    // Made only once the list is complete, so the early returns above leave event null. No changes
    // still give an event, with an empty list.
    if (OSErr status = MakeEventToSelf(kAEDisplayConfigurationNotice, event); status != noErr) return status;
    return KeepOnSuccess(AEPutParamDesc(event, keyDisplayList, displays.get()), event);
}

OSStatus PostDisplayConfigurationEvent(std::span<const DisplayChange> changes) {
    AppleEvent event;
    // The maker runs as an argument, before SendToSelf's body, so the event passed by reference is
    // already filled in.
    return SendToSelf(MakeDisplayConfigurationEvent(changes, &event), event);
}

} // namespace toolbox::appleevents
