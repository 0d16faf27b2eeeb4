// The Apple Events this process sends itself: the launch event of its command line, the
// quit event, and the display configuration notice.
#include <toolbox/owned.h>

#include "appleevents/descriptor_store.h"

#include <memory>

namespace toolbox::appleevents {

namespace {

// An event of the core class addressed to this process.
OSErr MakeEventToSelf(AEEventID eventID, AppleEvent* event) {
    ProcessSerialNumber self{0, kCurrentProcess};
    OwnedAEDesc address;
    if (OSErr status = AECreateDesc(typeProcessSerialNumber, &self, sizeof self, address.get());
        status != noErr)
        return status;
    return AECreateAppleEvent(kCoreEventClass, eventID, address.get(), kAutoGenerateReturnID,
                              kAnyTransactionID, event);
}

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
    return AEPutDesc(list, 0, record.get());
}

// Keeps event only when status is noErr; disposes it otherwise.
OSErr KeepOnSuccess(OSErr status, AppleEvent* event) {
    if (status != noErr) AEDisposeDesc(event);
    return status;
}

} // namespace

// 'odoc' with the references of the paths that name items, or 'oapp'.
OSErr MakeLaunchEvent(std::span<const std::string> paths, AppleEvent* event,
                      std::vector<RefusedPath>* refused) {
    if (event == nullptr) return paramErr;
    AEInitializeDesc(event);
    OwnedAEDesc documents;
    if (OSErr status = AECreateList(nullptr, 0, false, documents.get()); status != noErr) return status;
    long count = 0;
    for (const std::string& path : paths) {
        FSRef ref;
        if (OSStatus status = files::MakeRefFromPath(path, ref); status != noErr) {
            if (refused) refused->push_back(RefusedPath{path, status});
            continue;
        }
        if (OSErr status = AEPutPtr(documents.get(), 0, typeFSRef, &ref, sizeof ref); status != noErr)
            return status;
        ++count;
    }
    if (count == 0) return MakeEventToSelf(kAEOpenApplication, event);
    if (OSErr status = MakeEventToSelf(kAEOpenDocuments, event); status != noErr) return status;
    return KeepOnSuccess(AEPutParamDesc(event, keyDirectObject, documents.get()), event);
}

// 'quit' to this process.
OSErr MakeQuitEvent(AppleEvent* event) {
    if (event == nullptr) return paramErr;
    return MakeEventToSelf(kAEQuitApplication, event);
}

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
    if (OSErr status = MakeEventToSelf(kAEDisplayConfigurationNotice, event); status != noErr) return status;
    return KeepOnSuccess(AEPutParamDesc(event, keyDisplayList, displays.get()), event);
}

} // namespace toolbox::appleevents
