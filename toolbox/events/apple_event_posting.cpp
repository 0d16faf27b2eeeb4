// Posting the toolbox's own Apple Events.
//
// Not wired yet: the Apple Event Manager (descriptors, lists, records and the queue of
// events sent to self) is being built beside this code. Until it lands every poster
// answers unimpErr and notes on standard error what it would have sent.
#include "events/apple_event_posting.h"

#include <cstdio>

namespace toolbox::events {

namespace {

constexpr OSStatus kNotWired = -4; // unimpErr

OSStatus NotWired(const char* what) {
    std::fprintf(stderr, "ostrel: no Apple Event Manager to post %s\n", what);
    return kNotWired;
}

} // namespace

OSStatus PostOpenApplicationEvent() {
    return NotWired("'oapp'");
}

OSStatus PostOpenDocumentsEvent(const std::vector<std::string>&) {
    return NotWired("'odoc'");
}

OSStatus PostQuitApplicationEvent() {
    return NotWired("'quit'");
}

OSStatus PostDisplayConfigurationEvent(const std::vector<DisplayState>&, const std::vector<DisplayState>&) {
    return NotWired("'cnfg'");
}

} // namespace toolbox::events
