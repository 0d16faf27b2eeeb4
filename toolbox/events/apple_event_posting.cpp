// Making the toolbox's own Apple Events and sending them to this process.
#include "events/apple_event_posting.h"

#include <cstdio>

namespace toolbox::events {

namespace {

// Sends a made event to this process (queued) and disposes it; a failure to make it is answered.
OSStatus SendToSelf(OSErr made, AppleEvent& event) {
    if (made != noErr) return made;
    OSErr sent = AESend(&event, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    AEDisposeDesc(&event);
    return sent;
}

} // namespace

// Paths that name nothing are left out, each with a note on standard error.
OSStatus PostLaunchAppleEvent(std::span<const std::string> paths) {
    AppleEvent event;
    std::vector<toolbox::appleevents::RefusedPath> refused;
    OSErr made = toolbox::appleevents::MakeLaunchEvent(paths, &event, &refused);
    for (const auto& path : refused)
        std::fprintf(stderr, "ostrel: cannot open \"%s\" (%d)\n", path.path.c_str(), int(path.status));
    return SendToSelf(made, event);
}

OSStatus PostQuitApplicationEvent() {
    AppleEvent event;
    return SendToSelf(toolbox::appleevents::MakeQuitEvent(&event), event);
}

OSStatus PostDisplayConfigurationEvent(std::span<const toolbox::appleevents::DisplayChange> changes) {
    AppleEvent event;
    return SendToSelf(toolbox::appleevents::MakeDisplayConfigurationEvent(changes, &event), event);
}

} // namespace toolbox::events
