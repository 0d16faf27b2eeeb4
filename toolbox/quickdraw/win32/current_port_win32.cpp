// QuickDraw, Windows form: only the current port and device of each thread, which the
// sound engine saves, sets and restores around its Movie Toolbox calls. No drawing.
#include <toolbox/gworld.h>

namespace {

thread_local CGrafPtr gCurrentPort = nullptr;
thread_local GDHandle gCurrentDevice = nullptr;

} // namespace

void GetGWorld(CGrafPtr* port, GDHandle* device) {
    if (port != nullptr) *port = gCurrentPort;
    if (device != nullptr) *device = gCurrentDevice;
}

void SetGWorld(CGrafPtr port, GDHandle device) {
    gCurrentPort = port;
    gCurrentDevice = device;
}
